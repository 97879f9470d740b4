/*
 * Resolves the mixers behind each SystemMixers call, trying the module once and keeping the
 * outcome in the object.
 */
#include "platform/system_mixers.h"

#include "platform/library_module.h"
#include "platform/problem_report.h"

namespace kv {

MixerDevices& SystemMixers::mixers() {
    if (!tried_) {
        // Set before the load, so a failure is reported once and not retried.
        tried_ = true;
        Result<const MixerModule*> module =
            load_module<MixerModule>("alsa", "kovra_alsa_module", kMixerModuleVersion);
        if (module)
            loaded_ = (*module)->make_mixers();
        else
            report_problem("kovra: the mixer module " + module_file_name("alsa") +
                           " could not be loaded: " + module.error() +
                           "; the program sees no mixer (reinstall kovra)");
    }
    // A null from make_mixers also ends at none_, without a report.
    return loaded_ ? *loaded_ : static_cast<MixerDevices&>(none_);
}

}  // namespace kv
