#include "library/library_elements.h"

namespace kv {

void register_file_elements() {}

}  // namespace kv
