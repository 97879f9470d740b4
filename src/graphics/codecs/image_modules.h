#pragma once
// The entries of the image modules: kovra-png.so (libpng) and kovra-jpeg.so
// (libjpeg). The executable reaches them through png_file.h and
// picture_file.h, which load a module at the first file of its kind.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/picture_source.h"
#include "graphics/png_file.h"
#include "platform/library_module.h"
#include "platform/result.h"

namespace kv {

// Changed whenever a module table or the types it passes change.
constexpr uint32_t kImageModuleVersion = 2;

// A decoded PNG file, top row first: palette indexes when `indexed`, else RGBA.
struct DecodedPng {
    uint32_t width = 0, height = 0;
    bool indexed = false;
    std::vector<uint8_t> data;
    std::vector<Rgb> plte;
    std::vector<uint8_t> trns;
};

struct PngModule {
    // Fails with libpng's message when the file cannot be decoded.
    Result<void> (*decode)(std::string_view bytes, DecodedPng& out);
    // The PNG file of `frame`, whose rows of `stride` bytes the caller has
    // checked; fails with libpng's message.
    Result<std::string> (*write)(const PaletteFrameView& frame, size_t stride,
                                 const PngPaletteOptions& options);
};

// A decoded JPEG image, bottom row first, 3 bytes (blue, green, red) or one
// grey byte per pixel.
struct DecodedJpeg {
    int32_t width = 0, height = 0;
    bool grey = false;
    std::vector<uint8_t> rows;
};

struct JpegModule {
    // Reads the image at the source's position and puts the position behind
    // it; false on any decoding error, or an image larger than `max_side` on
    // a side or `max_pixels` in all.
    bool (*decode)(PictureSource& source, int32_t max_side, int64_t max_pixels, DecodedJpeg& out);
};

// The table of image module `name`, loaded at its first use; fails with one
// line that says which module and why.
template <class Module>
Result<const Module*> image_module(std::string_view name, const char* entry) {
    Result<const Module*> module = load_module<Module>(name, entry, kImageModuleVersion);
    if (!module)
        return failure("the image module " + module_file_name(name) +
                       " could not be loaded: " + module.error() + " (reinstall kovra)");
    return module;
}

}  // namespace kv

// Null when the module was built for another interface version.
extern "C" const kv::PngModule* kovra_png_module(uint32_t version);
extern "C" const kv::JpegModule* kovra_jpeg_module(uint32_t version);
