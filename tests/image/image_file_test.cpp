/*
 * Checks how a program image is found in a file and what is reported when it isn't. The image may
 * be the whole file, lie where a patch record in an executable says, or fill a named section of a
 * PE file. Two builders wrap one shared image in just enough container bytes for the search, and
 * the tests compare the block found with that image. The mapping test at the end works on paths of
 * the running system instead.
 */
#include "image/image_file.h"

#include <gtest/gtest.h>

#include <string>

#include "image/patch_record.h"
#include "platform/bytes.h"
#include "support/image_fixture.h"

using namespace kv;

namespace {

// The span views the string's own buffer, so the string must stay alive and unchanged while the
// span is in use.
std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

const std::string kImage = assemble_image(test::full_chunk_set());

// An executable as `kovra pack` lays it out: code and data holding the patch
// area, padding, then the image where the record says.
std::string packed(uint32_t offset, uint32_t size) {
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // of ELF is one.
    std::string file =
        "\x7f"
        "ELF" +
        std::string(100, 'x');
    auto marker = patch_marker();
    file.append(reinterpret_cast<const char*>(marker.data()), marker.size());
    put_u32(file, offset);
    put_u32(file, size);
    // The padding puts the image at exactly 4096, which makes an offset of 4096 true. Offset and
    // size are stored unchecked, so a caller can also pass false ones.
    file.resize(4096, '\0');
    return file + kImage;
}

// A minimal PE file: DOS header pointing at the PE header, a COFF header with
// no optional header, and the given sections.
std::string pe_file(const char* section_name) {
    std::string file(0x40, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    // The explicit length keeps the zero bytes, which would otherwise end the literal.
    file.replace(0x3c, 4, std::string("\x40\0\0\0", 4));
    file += std::string("PE\0\0", 4);
    std::string coff;
    put_u16(coff, 0x14c);  // machine
    put_u16(coff, 2);      // sections
    coff += std::string(12, '\0');
    put_u16(coff, 0);  // optional header size
    put_u16(coff, 0);
    file += coff;
    const uint32_t data_at = 0x200;
    for (const char* name : {".text", section_name}) {
        std::string header(name);
        header.resize(8, '\0');
        bool ours = std::string(name) == section_name;
        // The virtual size is exact while the raw size is rounded up to 512. The block found must
        // equal kImage, so the padding must not count as part of it.
        put_u32(header, ours ? static_cast<uint32_t>(kImage.size()) : 16);  // virtual size
        put_u32(header, 0x1000);
        put_u32(header, ours ? static_cast<uint32_t>((kImage.size() + 511) / 512 * 512) : 16);
        put_u32(header, ours ? data_at : 0x100);
        header += std::string(16, '\0');
        file += header;
    }
    file.resize(data_at, '\0');
    file += kImage;
    file.resize(data_at + (kImage.size() + 511) / 512 * 512, '\0');
    return file;
}

TEST(LocateImage, FindsRawPackedAndPeImages) {
    Result<LocatedImage> raw = locate_image(bytes_of(kImage));
    ASSERT_TRUE(raw.ok());
    EXPECT_EQ(raw->source, ImageSource::raw);
    EXPECT_EQ(raw->block.size(), kImage.size());

    std::string exe = packed(4096, static_cast<uint32_t>(kImage.size()));
    Result<LocatedImage> in_exe = locate_image(bytes_of(exe));
    ASSERT_TRUE(in_exe.ok()) << in_exe.error();
    EXPECT_EQ(in_exe->source, ImageSource::packed);
    EXPECT_EQ(std::string(in_exe->block.begin(), in_exe->block.end()), kImage);

    std::string pe = pe_file(".kovprg");
    Result<LocatedImage> in_pe = locate_image(bytes_of(pe));
    ASSERT_TRUE(in_pe.ok()) << in_pe.error();
    EXPECT_EQ(in_pe->source, ImageSource::pe_section);
    EXPECT_EQ(std::string(in_pe->block.begin(), in_pe->block.end()), kImage);
}

TEST(LocateImage, ExplainsWhatIsMissing) {
    // In 32 bits 0xfffffff0 + 100 wraps to 84, which would seem to lie inside the file. The cut at
    // 0x60 falls 8 bytes into the first section header, which starts at 0x40 + 4 + 20 = 0x58.
    struct Case {
        std::string file;
        const char* reason;
    } cases[] = {
        {"hello world", "not a program image"},
        {packed(4096, 0), "without a program image"},
        {packed(4096, 1u << 30), "runs past the end"},
        {packed(0xfffffff0, 100), "runs past the end"},
        {pe_file(".data"), "without a .kovprg section"},
        {pe_file(".kovprg").substr(0, 0x60), "without a .kovprg section"},
        {"MZ", "without a .kovprg section"},
    };
    for (const Case& c : cases) {
        Result<LocatedImage> found = locate_image(bytes_of(c.file));
        EXPECT_FALSE(found.ok()) << c.reason;
        EXPECT_NE(found.error().find(c.reason), std::string::npos) << found.error();
    }
}

TEST(MappedFile, ReportsMissingAndEmptyFiles) {
    MappedFile file;
    EXPECT_EQ(file.open("/nonexistent/image.kvi").error(), "No such file or directory");
    EXPECT_EQ(file.open("/dev/null").error(), "not a regular file");
    EXPECT_EQ(file.open("/").error(), "is a directory");
    EXPECT_EQ(map_image_file(file, "/").error(), "is a directory");
}

}  // namespace
