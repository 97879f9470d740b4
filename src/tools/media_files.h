#pragma once
// Media files of the source language, converted to and from the image
// writer's records: pictures (PNG, BMP) as compressed palette pixels, WAV
// files as sound records. The file formats themselves live with their
// subsystems (graphics/png_file.h, graphics/bmp_import.h, audio/wav_file.h).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audio/wav_file.h"
#include "graphics/indexed_image.h"
#include "image/image_writer.h"
#include "platform/result.h"

namespace kv {

Result<IndexedImage> load_image_file(const std::string& path);
Result<void> save_indexed_png(const std::string& path, const IndexedImage& image);

// A sound record holds the format's rate, tag, channels and bits, and its
// data: for PCM the samples, for a compressed format the full format
// descriptor, then the stream (as the image stores it).
Result<SoundModel> sound_from_wav(std::string_view bytes);
std::string wav_from_sound(const SoundModel& sound);
Result<SoundModel> load_wav(const std::string& path);
Result<void> save_wav(const std::string& path, const SoundModel& sound);

Result<std::string> read_file(const std::string& path);
Result<void> write_file(const std::string& path, const std::string& bytes);

// The palette entries of the PALETTE chunk (blue, green, red, 0).
std::vector<std::array<uint8_t, 4>> palette_chunk_entries();

}  // namespace kv
