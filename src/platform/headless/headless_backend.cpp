#include "platform/headless/headless_backend.h"

namespace kv {

HeadlessBackend::HeadlessBackend(const HeadlessBackendOptions& options)
    : clock_(options.time_and_events),
      messages_(clock_, options.time_and_events),
      system_programs_(files_),
      host_{clock_,
            messages_,
            environment_,
            console_,
            files_,
            options.refuse_programs ? static_cast<ProgramRunner&>(refused_programs_)
                                    : system_programs_,
            options.wave_out ? *options.wave_out : static_cast<WaveOut&>(wave_out_),
            system_text_renderer()} {}

}  // namespace kv
