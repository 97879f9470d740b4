// Fuzzes the WAV file reader with damaged and made-up files. A file it
// accepts, written again, reads back with the same format and data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audio/wav_file.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The file in a string of its own exact size, so that reading past it is caught.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const kv::Result<kv::WavSound> sound = kv::read_wav(bytes);
    if (!sound) {
        check(!sound.error().empty());
        return 0;
    }
    const kv::Result<kv::WavSound> back = kv::read_wav(kv::write_wav(*sound));
    check(back.ok());
    check(kv::wave_format_bytes(back->format) == kv::wave_format_bytes(sound->format));
    check(back->data == sound->data);
    return 0;
}
