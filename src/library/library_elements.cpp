/*
 * Runs the registration of six element groups in turn; the media comparisons are not among them.
 */
#include "library/library_elements.h"

namespace kv {

void register_library_elements() {
    register_text_elements();
    register_number_elements();
    register_logic_elements();
    register_system_elements();
    register_file_elements();
    register_service_elements();
}

}  // namespace kv
