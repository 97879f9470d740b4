/*
 * Maps a file into memory and finds the program image in it by its first bytes. map_image_file
 * opens the mapping and hands its bytes to locate_image, which takes a raw image whole or passes
 * an executable to the search for its format. Both searches end in image_at, which checks the
 * range against the file. The result is a view into the mapping, not a copy, so the MappedFile has
 * to outlive it.
 */
#include "image/image_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "image/patch_record.h"
#include "image/program_image.h"
#include "platform/bytes.h"

namespace kv {

MappedFile::~MappedFile() {
    if (map_) munmap(map_, size_);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : map_(std::exchange(other.map_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // Without this test a self-assignment would unmap the pages and then keep the stale address.
    if (this != &other) {
        this->~MappedFile();
        map_ = std::exchange(other.map_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

Result<void> MappedFile::open(const std::string& path) {
    // Only a regular file is opened: opening a FIFO for reading would wait for
    // a writer, and a device may never end. The check comes before the open,
    // and the open itself never waits (a FIFO put there since is refused too).
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return failure(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return failure(S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file");
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return failure(std::strerror(errno));
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failure(S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file");
    }
    // mmap refuses a length of 0, so an empty file gets its own message here.
    if (st.st_size == 0) {
        ::close(fd);
        return failure("the file is empty");
    }
    void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // close may change errno, so the value left by mmap is saved first. The mapping itself stays
    // valid after the descriptor is closed.
    const int mmap_errno = errno;
    ::close(fd);
    if (p == MAP_FAILED) return failure(std::strerror(mmap_errno));
    // The old mapping is dropped only now, so a failed open leaves the previous file mapped.
    this->~MappedFile();
    map_ = p;
    size_ = static_cast<size_t>(st.st_size);
    return {};
}

Result<LocatedImage> map_image_file(MappedFile& file, const std::string& path) {
    if (Result<void> mapped = file.open(path); !mapped) return mapped.failure();
    return locate_image(file.bytes());
}

Result<LocatedImage> image_at(std::span<const uint8_t> file, uint64_t offset, uint64_t size,
                              ImageSource source) {
    // The offset is tested first so that the subtraction cannot wrap. In a file of 1000 bytes,
    // offset 900 with size 200 fails because only 100 bytes remain.
    if (offset > file.size() || size > file.size() - offset)
        return failure("the attached program image runs past the end of the file");
    return LocatedImage{file.subspan(offset, size), source};
}

namespace {

bool starts_with(std::span<const uint8_t> file, const char* magic, size_t n) {
    return file.size() >= n && std::memcmp(file.data(), magic, n) == 0;
}

Result<LocatedImage> locate_packed(std::span<const uint8_t> file) {
    const Failure none{"an executable without a program image"};
    int64_t area = find_patch_area(file);
    if (area < 0) return none;
    const uint8_t* record = file.data() + area + kPatchGuardBytes + 4;
    uint32_t offset = load_u32(record), size = load_u32(record + 4);
    // A size of zero means that the record names no image.
    if (size == 0) return none;
    return image_at(file, offset, size, ImageSource::packed);
}

Result<LocatedImage> locate_pe_section(std::span<const uint8_t> file) {
    const Failure none{"a Windows executable without a .kovprg section"};
    if (file.size() < 0x40) return none;
    // The word at 0x3c gives the offset of the PE header. Held in 64 bits, it cannot wrap when 24
    // is added for the signature (4 bytes) and the COFF header (20).
    uint64_t pe = load_u32(file.data() + 0x3c);
    if (pe + 24 > file.size() || std::memcmp(file.data() + pe, "PE\0\0", 4) != 0) return none;
    const uint8_t* coff = file.data() + pe + 4;
    uint32_t sections = load_u16(coff + 2);
    // The section table follows the optional header, whose length is read here: a PE header at
    // 0x80 with 0xF0 bytes of optional header puts the table at 0x188.
    uint64_t table = pe + 24 + load_u16(coff + 16);
    for (uint32_t s = 0; s < sections; ++s) {
        uint64_t at = table + uint64_t{s} * 40;
        if (at + 40 > file.size()) return none;
        const uint8_t* h = file.data() + at;
        // Eight bytes are compared, the closing zero included, so a longer name with the same
        // start does not match. The first match decides the result.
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

Result<LocatedImage> locate_image(std::span<const uint8_t> file) {
    if (starts_with(file, reinterpret_cast<const char*>(kMagicPlain.data()), 4) ||
        starts_with(file, reinterpret_cast<const char*>(kMagicScrambled.data()), 4))
        return LocatedImage{file, ImageSource::raw};
    // The literal is split because the E would otherwise be read as another hex digit of the
    // escape.
    if (starts_with(file,
                    "\x7f"
                    "ELF",
                    4))
        return locate_packed(file);
    if (starts_with(file, "MZ", 2)) return locate_pe_section(file);
    return failure("not a program image (wrong magic)");
}

}  // namespace kv
