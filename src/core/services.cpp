/*
 * Keeps one shared table of calls, the defaults until install_services replaces it whole.
 */
#include "core/services.h"

namespace kv {

namespace {

Services installed;

}  // namespace

const Services& services() {
    return installed;
}

void install_services(const Services& filled) {
    installed = filled;
}

}  // namespace kv
