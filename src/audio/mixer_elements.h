#pragma once
// The mixer controls as the subsystem table (core/subsystem.h) names them.
namespace kv {

// Registers the compile forms of the mixer cursor's commands and queries.
void register_mixer_elements();
// Shutdown: the open mixer device closed.
void stop_mixer();

}  // namespace kv
