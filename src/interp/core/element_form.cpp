/*
 * Keeps one shared CompileServices, built on first use and returned by reference.
 */
#include "interp/core/element_form.h"

namespace kv {

CompileServices& compile_services() {
    static CompileServices services;
    return services;
}

}  // namespace kv
