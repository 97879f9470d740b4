// Fuzzes the reading of sound files from the read file, and the codecs that
// turn the compressed ones into PCM, with damaged and made-up WAV files.
// Input: the file's bytes.
// Checks that a refused file gives the empty sound with the error flag and
// the read offset back at the start, that an accepted one holds no more than
// the file, and that decoding, whole or piece by piece, stays in bounds.
#include "sound_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return kv::fuzz_sound_file(data, size);
}
