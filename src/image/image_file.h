#pragma once
// Finding a program image in a file. The file may be a raw image, an
// executable made by `kovra pack` (the image is where its patch record says),
// or a Windows PE executable carrying the image in a section named ".kovprg".
// The file is mapped read-only and stays mapped as long as the MappedFile lives.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kv {

class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    // Maps the whole file; on failure returns false and sets `error`.
    bool open(const std::string& path, std::string& error);
    std::span<const uint8_t> bytes() const { return {data_, size_}; }

  private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

enum class ImageSource { raw, packed, pe_section };

struct LocatedImage {
    std::span<const uint8_t> block;  // inside the mapped file
    ImageSource source = ImageSource::raw;
    std::string error;  // empty when found
    bool ok() const { return error.empty(); }
};

// Looks for the image in the bytes of a file (see above).
LocatedImage locate_image(std::span<const uint8_t> file);
// The image block a patch record names inside a file, checked against its size.
LocatedImage image_at(std::span<const uint8_t> file, uint64_t offset, uint64_t size,
                      ImageSource source);

}  // namespace kv
