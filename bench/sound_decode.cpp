// Decodes an MP3 file to PCM the way a program does (the file read as a
// sound, then sound_pcm) and writes the result as a WAV file: the Kovra side
// of bench/sound_decode.sh, which runs it beside `mpg123 -w` on the same file.
//   bench_sound_decode IN.mp3 OUT.wav
#include <cstdio>

#include "audio/sound_file.h"
#include "audio/sound_ops.h"
#include "library/file_state.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_sound_decode IN.mp3 OUT.wav\n");
        return 2;
    }
    kv::FileState files;
    files.set_read_name(argv[1]);
    kv::Sound sound = kv::read_sound(files);
    kv::ensure_pcm(sound);
    if (files.error() || sound->format != 1) {
        std::fprintf(stderr, "bench_sound_decode: %s: not decoded\n", argv[1]);
        return 1;
    }
    files.set_write_name(argv[2]);
    kv::write_sound(files, *sound.get());
    files.close_files();
    return files.error() ? 1 : 0;
}
