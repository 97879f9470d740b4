// Program images: the structure check, then every record it accepted.
#include <cstddef>
#include <cstdint>
#include <span>

#include "image/image_file.h"
#include "image/program_image.h"

// Input that holds no image, or whose block fails the structure check, ends the run early with 0.
// After that, each loop takes its bound from the image's own counts, so a wrong count that passed
// the check leads to a bad read here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv::Result<kv::LocatedImage> found = kv::locate_image({data, size});
    if (!found.ok()) return 0;
    kv::Result<kv::ProgramImage> r = kv::ProgramImage::read(found->block);
    if (!r.ok()) return 0;
    const kv::ProgramImage& img = *r;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < img.count(kv::kChunkImport); ++i)
        sum += img.import_name(i).size();
    for (int n : {kv::kChunkGlobal, kv::kChunkLocal, kv::kChunkProgram})
        for (uint32_t i = 0; i < img.count(n); ++i)
            sum += img.tree_item(n, i).function_id;
    for (uint32_t i = 0; i < img.count(kv::kChunkReal); ++i)
        sum += img.real(i) > 0;
    for (uint32_t i = 0; i < img.count(kv::kChunkBool); ++i)
        sum += img.logic(i);
    // Texts are indexed by block and then by number, with one count shared by all blocks.
    for (uint32_t b = 0; b < img.text_blocks().size(); ++b)
        for (uint32_t i = 0; i < img.count(kv::kChunkText); ++i)
            sum += img.text(b, i).size();
    for (int n : {kv::kChunkPicture, kv::kChunkMap, kv::kChunkBackground, kv::kChunkSprite,
                  kv::kChunkSound, kv::kChunkMusic}) {
        for (uint32_t i = 0; i < img.count(n); ++i) {
            auto record = img.record(n, i);
            // The last byte is the one that shows a record running past the input; back() on an
            // empty span is undefined, hence the test.
            sum += record.empty() ? 0 : record.back();
        }
    }
    // The sum is unsigned, so it may wrap.
    return sum == 0xffffffffu ? -1 : 0;  // uses the reads, so they are kept
}
