// Program images as sources: every image that the reader accepts dumps to a
// source that builds to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "image/image_writer.h"
#include "image/program_image.h"
#include "tools/source/builder.h"
#include "tools/source/dumper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv::Result<kv::ProgramImage> read = kv::ProgramImage::read({data, size});
    if (!read.ok()) return 0;
    const kv::Result<kv::DumpedSource> dumped = kv::dump_image(*read);
    if (!dumped) return 0;  // nested deeper than a source holds
    const kv::DumpedSource& dump = *dumped;
    std::map<std::string, std::string> files(dump.files.begin(), dump.files.end());
    kv::BuildOptions options;
    options.files = &files;
    kv::BuildResult built = kv::build_source(dump.source, options);
    if (!built.ok()) std::abort();
    // Byte for byte when the block is laid out as a writer lays it out: the
    // standard header size and directory, nothing after the last chunk.
    const auto& last = read->chunk(kv::kChunkPalette);
    const bool standard_layout = size == uint64_t{last.offset} + last.size &&
                                 read->chunk(0).offset == kv::kImageDataOffset &&
                                 data[12] == kv::kChunkCount && data[13] == 0 && data[14] == 0 &&
                                 data[15] == 0;
    if (standard_layout &&
        kv::write_image(built.model) != std::string(reinterpret_cast<const char*>(data), size))
        std::abort();
    return 0;
}
