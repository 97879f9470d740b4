#pragma once
// Where the image readers take their bytes from: the program's read file
// (file_picture) or a buffer in memory (tests, fuzzing).
#include <cstddef>
#include <cstdint>
#include <span>

namespace kv {

class FileState;

class PictureSource {
  public:
    virtual ~PictureSource() = default;
    // Copies up to n bytes from the position and moves on by as many;
    // returns how many there were (fewer only at the end).
    virtual size_t read(uint8_t* out, size_t n) = 0;
    virtual int64_t position() const = 0;
    virtual void seek(int64_t position) = 0;
    // The bytes from the position to the end.
    virtual int64_t remaining() const = 0;
    // A read that wanted n bytes more than there were: the position moves on
    // by n all the same, and the read file raises its error flag.
    virtual void read_past_end(int64_t n) = 0;
};

class MemoryPictureSource final : public PictureSource {
  public:
    explicit MemoryPictureSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    size_t read(uint8_t* out, size_t n) override;
    int64_t position() const override { return at_; }
    void seek(int64_t position) override { at_ = position < 0 ? 0 : position; }
    int64_t remaining() const override {
        return at_ >= int64_t(bytes_.size()) ? 0 : int64_t(bytes_.size()) - at_;
    }
    void read_past_end(int64_t n) override { at_ += n; }

  private:
    std::span<const uint8_t> bytes_;
    int64_t at_ = 0;
};

// The program's read file as a source. Only bytes that the file has are
// read, so a read raises the error flag only through read_past_end.
class ReadFilePictureSource final : public PictureSource {
  public:
    explicit ReadFilePictureSource(FileState& files);
    size_t read(uint8_t* out, size_t n) override;
    int64_t position() const override;
    void seek(int64_t position) override;
    int64_t remaining() const override;
    void read_past_end(int64_t n) override;

  private:
    FileState& files_;
    int64_t size_;
};

}  // namespace kv
