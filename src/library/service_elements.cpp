#include "library/library_elements.h"

namespace kv {

void register_service_elements() {}

}  // namespace kv
