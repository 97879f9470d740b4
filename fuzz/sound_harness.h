#pragma once
// The checks shared by the sound file harnesses (WAV and MP3 seeds).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/sound_file.h"
#include "audio/sound_ops.h"
#include "library/file_state.h"
#include "platform/codecs/sound_codecs.h"

namespace kv {

inline void check(bool ok) {
    if (!ok) std::abort();
}

// The input goes into a file that has no name left (unlinked at once), read
// through /proc/self/fd, so that no run leaves a file behind however it ends.
// Memory-backed when the machine has it: truncating a disk file is slow.
inline int fuzz_input_file() {
    static const int fd = [] {
        const bool shm = access("/dev/shm", W_OK) == 0;
        char name[64];
        std::snprintf(name, sizeof name, "%s/kovra-fuzz-sound-XXXXXX", shm ? "/dev/shm" : "/tmp");
        const int made = mkstemp(name);
        if (made >= 0) unlink(name);
        return made;
    }();
    return fd;
}

inline int fuzz_sound_file(const uint8_t* data, std::size_t size) {
    const int fd = fuzz_input_file();
    check(fd >= 0 && ftruncate(fd, 0) == 0);
    check(size == 0 || pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    FileState files;
    files.set_read_name(path);
    Sound s = read_sound(files);
    const SoundRecord& r = *s.get();
    // A refused file leaves the empty sound and the offset at the start; an
    // accepted one may raise the flag too, when its data run past the end.
    if (files.error() && s.is_empty_value()) {
        check(files.read_offset() == 0);
        return 0;
    }
    check(r.size >= 0 && r.header_size >= 0 && r.header_size <= r.size);
    check(static_cast<std::size_t>(r.size) <= size + 30);
    unsigned sum = 0;
    for (int32_t i = 0; i < r.size; ++i)
        sum += r.data[i];
    (void)sum;
    if (r.format != 1) {
        const std::span<const uint8_t> header(r.data, static_cast<std::size_t>(r.header_size));
        if (auto stream = open_stream_decoder(header)) {
            std::vector<int16_t> out;
            const uint8_t* at = r.data + r.header_size;
            int32_t left = r.size - r.header_size;
            while (left > 0) {
                const int32_t n = left < 1000 ? left : 1000;
                stream->feed(std::span(at, static_cast<std::size_t>(n)), out);
                at += n;
                left -= n;
            }
            check(out.size() % static_cast<std::size_t>(stream->format().channels) == 0);
        }
        Sound pcm = s;
        ensure_pcm(pcm);
        if (pcm->format == 1) check(pcm->bits == 16 && (pcm->channels == 1 || pcm->channels == 2));
    }
    Sound converted = s;
    to_16bit(converted);
    to_stereo(converted);
    resample(converted, 11025);
    return 0;
}

}  // namespace kv
