#pragma once
// Finding a program image in a file. The file may be a raw image, an
// executable made by `kovra pack` (the image is where its patch record says),
// or a Windows PE executable carrying the image in a section named ".kovprg".
// The file is mapped read-only and stays mapped as long as the MappedFile lives.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/result.h"

namespace kv {

class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    // Maps the whole file (replacing what was mapped).
    Result<void> open(const std::string& path);
    std::span<const uint8_t> bytes() const { return {static_cast<const uint8_t*>(map_), size_}; }

  private:
    void* map_ = nullptr;  // the mapping, for munmap; its pages are read-only
    size_t size_ = 0;
};

enum class ImageSource { raw, packed, pe_section };

struct LocatedImage {
    std::span<const uint8_t> block;  // inside the mapped file
    ImageSource source = ImageSource::raw;
};

// Looks for the image in the bytes of a file (see above).
Result<LocatedImage> locate_image(std::span<const uint8_t> file);
// Maps the file and looks for the image in it.
Result<LocatedImage> map_image_file(MappedFile& file, const std::string& path);
// The image block a patch record names inside a file, checked against its size.
Result<LocatedImage> image_at(std::span<const uint8_t> file, uint64_t offset, uint64_t size,
                              ImageSource source);

}  // namespace kv
