/*
 * Holds the registered blocks in a static array that is searched from its start by type and
 * number. Registering, forgetting and finding all go through find_entry, so a pair of type and
 * number takes up one slot at most. Only the span is stored: the bytes stay with whoever
 * registered them.
 */
#include "process/resources.h"

#include <string>

namespace kv {

namespace {

struct Resource {
    std::string_view type;
    uint32_t number = 0;
    std::span<const uint8_t> bytes;
    bool used = false;
};

// A fixed table: registration happens before the memory manager starts.
Resource resources[kMaxResources];

Resource* find_entry(std::string_view type, uint32_t number) {
    for (Resource& r : resources)
        if (r.used && r.number == number && r.type == type) return &r;
    return nullptr;
}

}  // namespace

Result<void> register_resource(std::string_view type, uint32_t number,
                               std::span<const uint8_t> bytes) {
    Resource* entry = find_entry(type, number);
    // A known pair is overwritten in its own slot; a new one takes the first unused slot, which
    // may be one that was forgotten.
    for (Resource& r : resources) {
        if (entry) break;
        if (!r.used) entry = &r;
    }
    // Only the executable registers resources, a fixed few of them.
    if (!entry) return failure("more than " + std::to_string(kMaxResources) + " resources registered");
    *entry = {type, number, bytes, true};
    return {};
}

void forget_resource(std::string_view type, uint32_t number) {
    if (Resource* entry = find_entry(type, number)) *entry = {};
}

std::optional<std::span<const uint8_t>> find_resource(std::string_view type, uint32_t number) {
    if (const Resource* entry = find_entry(type, number)) return entry->bytes;
    return std::nullopt;
}

}  // namespace kv
