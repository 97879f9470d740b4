// Program images all the way to threaded code: an accepted image is loaded
// into the value tables and its tree compiled, whatever its tree holds.
#include <cstddef>
#include <cstdint>

#include "image/image_file.h"
#include "image/loader.h"
#include "image/program_image.h"
#include "interp/compiler.h"
#include "core/exec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv::Result<kv::LocatedImage> found = kv::locate_image({data, size});
    if (!found.ok()) return 0;
    kv::Result<kv::ProgramImage> r = kv::ProgramImage::read(found->block);
    if (!r.ok()) return 0;
    kv::unload_program();
    kv::load_program(*r);
    kv::compile_program();
    const int32_t items = kv::exec_count();
    kv::reset_exec();
    kv::unload_program();
    return items < 0 ? -1 : 0;
}
