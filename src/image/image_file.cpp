#include "image/image_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "image/patch_record.h"
#include "image/program_image.h"
#include "platform/bytes.h"

namespace kv {

MappedFile::~MappedFile() {
    if (data_) munmap(const_cast<uint8_t*>(data_), size_);
}

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        this->~MappedFile();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

bool MappedFile::open(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file";
        ::close(fd);
        return false;
    }
    if (st.st_size == 0) {
        error = "the file is empty";
        ::close(fd);
        return false;
    }
    void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) {
        error = std::strerror(errno);
        return false;
    }
    this->~MappedFile();
    data_ = static_cast<const uint8_t*>(p);
    size_ = static_cast<size_t>(st.st_size);
    return true;
}

LocatedImage image_at(std::span<const uint8_t> file, uint64_t offset, uint64_t size,
                      ImageSource source) {
    LocatedImage found;
    found.source = source;
    if (offset > file.size() || size > file.size() - offset)
        found.error = "the attached program image runs past the end of the file";
    else
        found.block = file.subspan(offset, size);
    return found;
}

namespace {

bool starts_with(std::span<const uint8_t> file, const char* magic, size_t n) {
    return file.size() >= n && std::memcmp(file.data(), magic, n) == 0;
}

LocatedImage locate_packed(std::span<const uint8_t> file) {
    int64_t area = find_patch_area(file);
    if (area < 0) return {{}, ImageSource::packed, "an executable without a program image"};
    const uint8_t* record = file.data() + area + kPatchGuardBytes + 4;
    uint32_t offset = load_u32(record), size = load_u32(record + 4);
    if (size == 0) return {{}, ImageSource::packed, "an executable without a program image"};
    return image_at(file, offset, size, ImageSource::packed);
}

LocatedImage locate_pe_section(std::span<const uint8_t> file) {
    const LocatedImage none{
        {}, ImageSource::pe_section, "a Windows executable without a .kovprg section"};
    if (file.size() < 0x40) return none;
    uint64_t pe = load_u32(file.data() + 0x3c);
    if (pe + 24 > file.size() || std::memcmp(file.data() + pe, "PE\0\0", 4) != 0) return none;
    const uint8_t* coff = file.data() + pe + 4;
    uint32_t sections = load_u16(coff + 2);
    uint64_t table = pe + 24 + load_u16(coff + 16);
    for (uint32_t s = 0; s < sections; ++s) {
        uint64_t at = table + uint64_t{s} * 40;
        if (at + 40 > file.size()) return none;
        const uint8_t* h = file.data() + at;
        if (std::memcmp(h, ".kovprg\0", 8) != 0) continue;
        uint32_t virtual_size = load_u32(h + 8);
        uint32_t raw_size = load_u32(h + 16);
        uint32_t raw_offset = load_u32(h + 20);
        // The raw data are padded to the file alignment; the virtual size is
        // the image's own size when the linker recorded it.
        uint32_t size = (virtual_size && virtual_size < raw_size) ? virtual_size : raw_size;
        return image_at(file, raw_offset, size, ImageSource::pe_section);
    }
    return none;
}

}  // namespace

LocatedImage locate_image(std::span<const uint8_t> file) {
    if (starts_with(file, reinterpret_cast<const char*>(kMagicPlain.data()), 4) ||
        starts_with(file, reinterpret_cast<const char*>(kMagicScrambled.data()), 4))
        return {file, ImageSource::raw, {}};
    if (starts_with(file,
                    "\x7f"
                    "ELF",
                    4))
        return locate_packed(file);
    if (starts_with(file, "MZ", 2)) return locate_pe_section(file);
    return {{}, ImageSource::raw, "not a program image (wrong magic)"};
}

}  // namespace kv
