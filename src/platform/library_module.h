#pragma once
// The runtime's modules: shared libraries of our own, each wrapping one set
// of large system libraries (the window and audio, the text renderer, the
// sound codecs, the image formats) behind one entry function. The executable
// links none of those libraries, so a program pays for each only when it
// first needs it: a headless program that prints a line maps the C library
// and little else.
//
// A module is loaded from code no program and no stranger can change. It is
// taken, in this order, from:
//  - the executable's own payload (module_payload.h), for an executable made
//    by `kovra pack`; a packed executable whose payload is damaged does not
//    run at all (check_own_payload);
//  - the build's own folder, only when the running executable lies inside it
//    (a build run in place: the tests) and only in builds made with
//    KOVRA_MODULES_FROM_BUILD (never a release);
//  - the installed module folder (KOVRA_MODULE_INSTALL_DIR, such as
//    /usr/local/lib/kovra).
// Never from the executable's own folder or the current one. A folder (and
// a module file) is used only when it belongs to this user or to root and
// no one else may write it, and never when it lies inside the sandbox of a
// boxed run (keep_modules_out_of): a boxed program could write it.
//
// A module is loaded once and stays loaded until the process ends. Its code
// calls back into the executable's own functions and its memory manager
// (the executable exports them), so a module is only ever loaded by the
// build that made it: its entry function checks the interface version it is
// asked for. Callers reach a module only through load_module, so a build
// that links the modules in statically replaces this file's lookup alone.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kv {

// Every module of the runtime, in the order the build declares them
// (generated from the build's list of modules: a new module is packed too).
std::span<const std::string_view> module_names();

// The file name of a module: "desktop" -> "kovra-desktop.so".
std::string module_file_name(std::string_view name);

// The entry function `entry` of module `name`, loading the module on first
// use; fails with one line (where it looked and why it failed).
Result<void*> module_entry(std::string_view name, const char* entry);

// The table of module `name`: its entry function `entry` asked for interface
// `version`. Fails when the module cannot be loaded or was built for another
// version.
template <class Table>
Result<const Table*> load_module(std::string_view name, const char* entry, uint32_t version) {
    Result<void*> found = module_entry(name, entry);
    if (!found) return found.failure();
    using Entry = const Table* (*)(uint32_t);
    const Table* table = reinterpret_cast<Entry>(*found)(version);
    if (!table) return failure(module_file_name(name) + " belongs to another version of kovra");
    return table;
}

// Whether module `name` has been loaded by this process.
bool module_loaded(std::string_view name);

// The bytes of module `name` as this process would load it, for `kovra pack`.
Result<std::string> read_module(std::string_view name);

// A boxed run: no module is taken from a folder inside `folder` (nor from
// the folder itself). Called before the program starts.
void keep_modules_out_of(const std::string& folder);

// A packed executable, before its program runs: its payload must be whole
// and begin at `modules_start` (right behind the program image). From then
// on modules come from the payload or the installed folder only.
Result<void> check_own_payload(uint64_t modules_start);

}  // namespace kv
