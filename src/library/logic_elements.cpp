#include "library/library_elements.h"

namespace kv {

void register_logic_elements() {}

}  // namespace kv
