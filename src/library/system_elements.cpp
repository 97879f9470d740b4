#include "library/library_elements.h"

namespace kv {

void register_system_elements() {}

}  // namespace kv
