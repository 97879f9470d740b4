/*
 * Turns a stream of bytes into a Background by trying bitmap, then video, then JPEG, told apart by
 * their leading bytes. The readers work on a PictureSource, over the read file or over memory,
 * whose position they share, so read_picture notes the start and seeks back to it before another
 * format is tried. read_picture_file wraps this for the read file and turns a failure into the
 * empty background and the file's error flag.
 */
#include "graphics/picture_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/bitmap_file.h"
#include "graphics/error_diffusion.h"
#include "library/file_state.h"
#include "platform/bytes.h"

namespace kv {

namespace {

bool is_id(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

}  // namespace

ReadFilePictureSource::ReadFilePictureSource(FileState& files)
    : files_(files), size_(files.read_file_size()) {}

// The request is cut to what is left, so read_block is not asked for bytes past the end; callers
// detect the end by the returned count.
size_t ReadFilePictureSource::read(uint8_t* out, size_t n) {
    const auto have = static_cast<size_t>(std::min<int64_t>(remaining(), int64_t(n)));
    if (have) files_.read_block(out, have);
    return have;
}

int64_t ReadFilePictureSource::position() const {
    return files_.read_offset();
}

void ReadFilePictureSource::seek(int64_t position) {
    files_.set_read_offset(position);
}

// The offset can stand beyond the size, after read_past_end for one, and then counts as nothing
// left.
int64_t ReadFilePictureSource::remaining() const {
    return std::max<int64_t>(0, size_ - files_.read_offset());
}

void ReadFilePictureSource::read_past_end(int64_t n) {
    files_.set_read_offset(files_.read_offset() + n);
    files_.raise_error();
}

size_t MemoryPictureSource::read(uint8_t* out, size_t n) {
    const auto have = static_cast<size_t>(std::min<int64_t>(remaining(), int64_t(n)));
    if (have) std::memcpy(out, bytes_.data() + at_, have);
    at_ += static_cast<int64_t>(have);
    return have;
}

// Expects the source to stand directly behind head, because the start of the file is worked out
// from the position and the length of head. The 88 bytes reach to the end of the main video
// header.
Result<Background> read_video_frame(std::span<const uint8_t> head, PictureSource& source) {
    if (head.size() < 88) return failure("not a video file");
    const uint8_t* h = head.data();
    if (!is_id(h, "RIFF") || !is_id(h + 8, "AVI ") || !is_id(h + 12, "LIST") ||
        !is_id(h + 20, "hdrl") || !is_id(h + 24, "avih"))
        return failure("not a video file");
    const uint32_t list_size = load_u32(h + 16);
    const uint32_t width = load_u32(h + 64), height = load_u32(h + 68);
    if (list_size <= 40 || width < 5 || width > 32768 || height < 5 || height > 32768)
        return failure("the video frame size is outside 5 ... 32768");
    if (int64_t{width} * height > picture_pixel_limit())
        return failure("the video frame is larger than a picture may be");
    // The list's size counts from byte 20, and odd RIFF chunks are padded to even: a list_size of
    // 193 puts the next chunk at start + 214.
    const int64_t start = source.position() - static_cast<int64_t>(head.size());

    // Behind the header list: an optional JUNK chunk, then the movie list's header.
    int64_t at = start + 20 + list_size + (list_size & 1);
    uint8_t chunk[12];
    source.seek(at);
    if (source.read(chunk, 8) != 8) return failure("the video file ends in its headers");
    if (is_id(chunk, "JUNK")) {
        const uint32_t size = load_u32(chunk + 4);
        at += 8 + int64_t{size} + (size & 1);
        source.seek(at);
        if (source.read(chunk, 8) != 8) return failure("the video file ends in its headers");
    }
    if (source.read(chunk + 8, 4) != 4 || !is_id(chunk, "LIST") || !is_id(chunk + 8, "movi"))
        return failure("the video file has no movie list");
    // Steps over the id, the size and the "movi" type to the first chunk inside the list.
    at += 12;

    // The chunks of the movie: audio, compressed frames, palette changes and
    // padding are skipped up to the first uncompressed frame.
    for (;;) {
        source.seek(at);
        if (source.read(chunk, 8) != 8) return failure("the video file has no uncompressed frame");
        const auto size = static_cast<int32_t>(load_u32(chunk + 4));
        // With negative sizes refused, each skipped chunk moves at forward by 8 or more, so the
        // loop ends at the latest when a chunk header can't be read.
        if (size < 0) return failure("a video chunk has a negative size");
        const bool stream_chunk = chunk[0] == '0';
        const auto ends = [&](const char* tail) {
            return chunk[2] == tail[0] && chunk[3] == tail[1];
        };
        if (is_id(chunk, "JUNK") || (stream_chunk && (ends("dc") || ends("pc") || ends("wb")))) {
            at += 8 + int64_t{size} + (size & 1);
            // The source still stands behind the chunk's 8-byte header here, though at has moved
            // on, so remaining() is compared with the chunk's data alone.
            if (source.remaining() < size)
                return failure("a video chunk runs past the end of the file");
            continue;
        }
        // Anything else, such as a nested LIST, ends the search instead of being skipped.
        if (!(stream_chunk && ends("db")))
            return failure("the video file has no uncompressed frame before other data");
        // Width x height 16-bit pixels, rows padded to 4 bytes, bottom row
        // first; a short chunk is padded with zeros.
        const size_t stride = (size_t{width} * 2 + 3) & ~size_t{3};
        const size_t frame = stride * height;
        // A chunk longer than the frame gives only its first frame bytes.
        const size_t have = std::min<size_t>(frame, static_cast<size_t>(size));
        if (source.remaining() < int64_t(have))
            return failure("the video frame runs past the end of the file");
        std::vector<uint8_t> pixels(frame, 0);
        source.read(pixels.data(), have);
        Background out = new_background(int32_t(width), int32_t(height));
        true_colour_to_indexes(pixels.data(), int(width), int(height), std::ptrdiff_t(stride),
                               TrueColourLayout::kBgr555, out->data);
        // Leaves the source behind the whole chunk and its padding byte, even when less of it was
        // read.
        source.seek(at + 8 + size + (size & 1));
        return out;
    }
}

Result<Background> read_picture(PictureSource& source) {
    const int64_t start = source.position();
    std::vector<uint8_t> head(88);
    if (source.read(head.data(), 14) == 14 && head[0] == 'B' && head[1] == 'M') {
        const int64_t size = static_cast<int32_t>(load_u32(head.data() + 2));
        // A stated size below 44, negative ones included, falls through to the other formats.
        if (size - 44 >= 0 && size - 44 < 2147483618) {
            // The stated file is read as far as the data go; the bytes
            // missing at the end count as 0 (and raise the read file's
            // error flag), but take no memory: the buffer holds only what
            // the data have.
            const int64_t have = std::min(source.remaining(), size - 14);
            // With a stated size of 1000 and 500 bytes left behind the first 14, the buffer takes
            // 514 bytes, 486 are reported as read past the end, and the decoder is still told
            // 1000.
            std::vector<uint8_t> file(static_cast<size_t>(14 + have));
            std::memcpy(file.data(), head.data(), 14);
            source.read(file.data() + 14, file.size() - 14);
            if (have < size - 14) source.read_past_end(size - 14 - have);
            return decode_bitmap_file(file, static_cast<size_t>(size));
        }
    }
    source.seek(start);
    // Shrinking head to the bytes really read lets the length checks below reject short files.
    head.resize(source.read(head.data(), 88));
    // The reason for a video failure is dropped; the JPEG test still follows, and the general
    // message is returned if that fails too.
    if (Result<Background> frame = read_video_frame(head, source)) return frame;
    if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        source.seek(start);
        return read_jpeg(source);
    }
    return failure("not a bitmap, video or JPEG file");
}

// On failure the read offset goes back to where it was. A bitmap cut short can still return a
// picture with the error flag raised, so the flag alone does not mean an empty result.
Background read_picture_file(FileState& files) {
    const int64_t start = files.read_offset();
    ReadFilePictureSource source(files);
    if (Result<Background> picture = read_picture(source)) return std::move(*picture);
    files.set_read_offset(start);
    files.raise_error();
    return Background();
}

// The whole file is encoded in memory first and then written as one block.
void write_picture_file(FileState& files, const Background& b) {
    const std::string bytes = encode_bitmap_file(b);
    files.write_block(bytes.data(), bytes.size());
}

}  // namespace kv
