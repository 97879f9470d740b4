#include "library/library_elements.h"

namespace kv {

void register_number_elements() {}

}  // namespace kv
