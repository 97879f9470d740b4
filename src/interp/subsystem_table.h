#pragma once
// The subsystem table of the runtime (core/subsystem.h), in its documented
// order, and the services its subsystems fill (core/services.h).
#include <span>

#include "core/services.h"
#include "core/subsystem.h"

namespace kv {

std::span<const SubsystemRecord> subsystem_table();
// Every entry of core/services.h, filled by its owner.
const Services& filled_services();

}  // namespace kv
