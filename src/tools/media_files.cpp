/*
 * Moves pictures and sounds between disk files and in-memory records, holding each file whole as a
 * string. Loading goes through read_file and then a parser, saving through an encoder and then
 * write_file, and a failure on the way is handed to the caller. For compressed sounds,
 * sound_from_wav puts the format descriptor in front of the stream and wav_from_sound takes it off
 * again.
 */
#include "tools/media_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "graphics/palette.h"
#include "graphics/png_file.h"

namespace kv {

Result<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return failure(std::strerror(errno));
    std::ostringstream s;
    s << in.rdbuf();
    // Only a read error on in counts. An empty file sets the fail bit on s instead, so it comes
    // back as an empty string and not as a failure.
    if (in.bad()) return failure(std::strerror(errno ? errno : EIO));
    return std::move(s).str();
}

Result<void> write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The flush pushes buffered bytes out while an error can still be returned; the destructor
    // would drop it silently.
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
        !out.flush())
        return failure(std::strerror(errno ? errno : EIO));
    return {};
}

std::vector<std::array<uint8_t, 4>> palette_chunk_entries() {
    std::vector<std::array<uint8_t, 4>> out;
    for (const PaletteEntry& e : palette_entries())
        out.push_back({e.blue, e.green, e.red, e.zero});
    return out;
}

Result<IndexedImage> load_image_file(const std::string& path) {
    Result<std::string> bytes = read_file(path);
    if (!bytes) return bytes.failure();
    return import_picture(*bytes);
}

Result<void> save_indexed_png(const std::string& path, const IndexedImage& image) {
    Result<std::string> bytes = indexed_png_bytes(image);
    if (!bytes) return bytes.failure();
    return write_file(path, *bytes);
}

Result<SoundModel> sound_from_wav(std::string_view bytes) {
    Result<WavSound> wav = read_wav(bytes);
    if (!wav) return wav.failure();
    const WaveFormat& f = wav->format;
    // Checked before the casts to uint8_t below, where 256 would turn into 0.
    if (f.channels > 255 || f.bits > 255)
        return failure("more channels or bits than a sound holds");
    SoundModel out{
        f.rate, f.tag, static_cast<uint8_t>(f.channels), static_cast<uint8_t>(f.bits), {}};
    out.data = f.tag == kWavePcm ? std::move(wav->data) : wave_format_bytes(f) + wav->data;
    return out;
}

std::string wav_from_sound(const SoundModel& s) {
    if (s.format_tag != kWavePcm) {
        // The record's data begin with the format's descriptor.
        Result<WaveFormat> f = read_wave_format(s.data);
        // The descriptor's length is found by encoding it again, and this must happen before *f is
        // moved from.
        const size_t head = f ? wave_format_bytes(*f).size() : 0;
        if (f && f->tag == s.format_tag && head <= s.data.size())
            return write_wav({std::move(*f), s.data.substr(head)});
    }
    // Reached for PCM, and for other tags when the data do not begin with a descriptor of the same
    // tag; the data are then written whole behind a plain header that carries the record's tag.
    WaveFormat f = WaveFormat::pcm(s.rate, s.channels, s.bits);
    f.tag = s.format_tag;
    return write_wav({std::move(f), s.data});
}

Result<SoundModel> load_wav(const std::string& path) {
    Result<std::string> bytes = read_file(path);
    if (!bytes) return bytes.failure();
    return sound_from_wav(*bytes);
}

Result<void> save_wav(const std::string& path, const SoundModel& sound) {
    return write_file(path, wav_from_sound(sound));
}

}  // namespace kv
