#pragma once
// Media files of the source language: images (PNG, BMP) as palette pixels,
// WAV sounds, MIDI music, and the image codec's records built from them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/image_writer.h"

namespace kv {

// Palette indexes, bottom row first (as the image stores pixels).
struct IndexedImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// Reads a PNG or BMP file. Indexed files whose palette is the system's keep
// their indexes; any other colour goes through the colour lookup table, with
// the transparent and shadow colours (and transparent pixels) kept as such.
bool load_image_file(const std::string& path, IndexedImage& out, std::string& error);
// Writes an indexed PNG with the system palette: the indexes read back exactly.
bool save_indexed_png(const std::string& path, const IndexedImage& image, std::string& error);
// The same from and to bytes in memory.
bool parse_image_bytes(const std::string& bytes, IndexedImage& out, std::string& error);
std::string indexed_png_bytes(const IndexedImage& image);  // empty on failure

// Compressed form of the pixels in the image codec, and back.
std::string encode_pixels(const IndexedImage& image);
bool decode_pixels(std::span<const uint8_t> data, uint32_t width, uint32_t height,
                   std::vector<uint8_t>& pixels);

// A WAV file and the sound record it holds: the format's rate, tag, channels
// and bits; the data chunk (for a compressed format, behind the full format
// descriptor, as the image stores it).
bool load_wav(const std::string& path, SoundModel& out, std::string& error);
bool save_wav(const std::string& path, const SoundModel& sound, std::string& error);
bool parse_wav(const std::string& bytes, SoundModel& out, std::string& error);
std::string wav_bytes(const SoundModel& sound);

bool read_file(const std::string& path, std::string& out, std::string& error);
bool write_file(const std::string& path, const std::string& bytes, std::string& error);

// The palette entries of the PALETTE chunk (blue, green, red, 0).
std::vector<std::array<uint8_t, 4>> palette_chunk_entries();

}  // namespace kv
