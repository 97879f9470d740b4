// Sources of the language: any text builds or gives errors, never a crash;
// what builds is an image that the reader accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "image/image_writer.h"
#include "image/program_image.h"
#include "tools/source/builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::map<std::string, std::string> no_files;
    kv::BuildOptions options;
    options.files = &no_files;
    kv::BuildResult r =
        kv::build_source(std::string(reinterpret_cast<const char*>(data), size), options);
    if (!r.ok()) {
        if (kv::format_errors("f", r.errors).empty()) std::abort();
        return 0;
    }
    const std::string image = kv::write_image(r.model);
    if (!kv::ProgramImage::read({reinterpret_cast<const uint8_t*>(image.data()), image.size()})
             .ok())
        std::abort();
    return 0;
}
