#pragma once
// The resources the executable carries (the packed colour lookup table; any
// further block, a dialog template, an icon or a cursor, is registered
// alike), each named by a type and a number. The executable registers its blocks before start-up; the runtime
// asks for them by name. A program that registers nothing, a test for one,
// has no resources, so a missing resource is an ordinary, testable case.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/result.h"

namespace kv {

// Registers (or replaces) a resource. The bytes must outlive the run; the
// type must be a string with static storage (a literal). At most
// kMaxResources different resources: one more fails.
inline constexpr int kMaxResources = 16;
Result<void> register_resource(std::string_view type, uint32_t number,
                               std::span<const uint8_t> bytes);

// Removes a resource, so that it is missing again.
void forget_resource(std::string_view type, uint32_t number);

// The bytes of a registered resource, or nothing.
std::optional<std::span<const uint8_t>> find_resource(std::string_view type, uint32_t number);

}  // namespace kv
