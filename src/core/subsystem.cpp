/*
 * Walks the table from first to last in each phase, skipping functions a record leaves null.
 */
#include "core/subsystem.h"

namespace kv {

void no_elements_yet() {}

void register_subsystems(std::span<const SubsystemRecord> table) {
    for (const SubsystemRecord& s : table) {
        if (s.register_elements) s.register_elements();
        // kNoTickStep must not reach set_tick_step: as an index it lies one past the step array.
        if (s.tick_step != kNoTickStep) set_tick_step(s.tick_step, s.tick);
    }
}

void start_subsystems(std::span<const SubsystemRecord> table) {
    for (const SubsystemRecord& s : table)
        if (s.start) s.start();
}

void stop_subsystems(std::span<const SubsystemRecord> table) {
    for (const SubsystemRecord& s : table)
        if (s.stop) s.stop();
}

}  // namespace kv
