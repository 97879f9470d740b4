#pragma once
// Reading a picture from a stream of bytes that may hold a bitmap file, a
// video file (its first uncompressed frame) or a JPEG image, and the
// program's read and write files as such streams.

#include "graphics/media.h"
#include "graphics/picture_source.h"
#include "platform/result.h"

namespace kv {

class FileState;

// Reads the image at the source's position and leaves the position behind
// it; a failure (with the position left anywhere) when there is none.
Result<Background> read_picture(PictureSource& source);

// The first uncompressed frame of a video file whose first 88 bytes (or
// fewer, at the end of the data) are `head`, read from the source's position
// just behind them.
Result<Background> read_video_frame(std::span<const uint8_t> head, PictureSource& source);

// A JPEG image from the source's position (colour or grey).
Result<Background> read_jpeg(PictureSource& source);

// The read file at its offset: the picture, or on failure the empty
// background with the error flag raised and the offset where it was.
Background read_picture_file(FileState& files);
// Writes the bitmap file of `b` at the write offset.
void write_picture_file(FileState& files, const Background& b);

}  // namespace kv
