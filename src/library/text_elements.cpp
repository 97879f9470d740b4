#include "library/library_elements.h"

namespace kv {

void register_text_elements() {}

}  // namespace kv
