#pragma once
// The program's two current files: one read file and one write file, each
// named by a text and positioned by an offset. Reads go through a window of
// the read file, writes collect in a pending buffer; handles are opened on
// first use and closed again when a name changes, a whole-file operation
// runs, the files have been idle for 10 timer ticks, or the runtime shuts
// down. Failures never stop the program: they raise the sticky error flag.
//
// Names and texts are byte strings in the current code page.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/host.h"

namespace kv {

// The typed forms of numbers in files, all little-endian.
enum class NumberForm : uint8_t {
    signed_byte,
    unsigned_byte,
    signed_word,
    unsigned_word,
    signed_3bytes,
    unsigned_3bytes,
    signed_dword,
    unsigned_dword,
    single_float,
    double_float,
};

class FileState {
  public:
    static constexpr int64_t kWindowSize = 61440;
    // The read window starts this far before the requested offset, so that
    // stepping back a little stays inside it.
    static constexpr int64_t kWindowLead = 15360;
    static constexpr int kIdleTicks = 10;

    // Null: the running host's file system.
    explicit FileState(FileSystem* files = nullptr);
    ~FileState();
    FileState(const FileState&) = delete;
    FileState& operator=(const FileState&) = delete;

    // Setting a name closes the files and puts its offset back to 0; the
    // name is kept without its leading and trailing blanks (bytes 0 to 32).
    void set_read_name(std::string_view name);
    const std::string& read_name() const { return read_name_; }
    void set_write_name(std::string_view name);
    const std::string& write_name() const { return write_name_; }

    // Negative offsets become 0; offsets beyond 2^62 (more than any file
    // system holds) become 2^62, so that moving on never overflows.
    static constexpr int64_t kLargestOffset = int64_t{1} << 62;
    int64_t read_offset() const { return read_offset_; }
    void set_read_offset(int64_t offset) {
        read_offset_ = std::clamp<int64_t>(offset, 0, kLargestOffset);
    }
    int64_t write_offset() const { return write_offset_; }
    void set_write_offset(int64_t offset) {
        write_offset_ = std::clamp<int64_t>(offset, 0, kLargestOffset);
    }

    bool error() const { return error_; }
    void set_error(bool error) { error_ = error; }
    void raise_error() { error_ = true; }

    // The fixed length of file_textn texts; values below 1 become 1.
    int32_t text_length() const { return text_length_; }
    void set_text_length(int64_t length);
    // Wide-text mode: texts are read and written as UTF-16 units.
    bool wide_text() const { return wide_text_; }
    void set_wide_text(bool wide) { wide_text_ = wide; }

    // Writes the pending bytes to the write file.
    void flush();
    // Closes both handles (offsets and names stay); pending bytes are written first.
    void close_files();
    // One tick of the main timer: closes the files when they have been idle
    // for kIdleTicks ticks.
    void idle_tick();
    // The end of the run: the files are closed, the buffers released.
    void shutdown();

    uint8_t read_byte();
    // Reads n bytes at the read offset into `out`; bytes that cannot be read
    // are 0 (and raise the flag). The offset advances by n once the file is open.
    void read_block(void* out, size_t n);
    void write_byte(uint8_t byte);
    void write_block(const void* bytes, size_t n);

    double read_number(NumberForm form);
    // Rounds to the nearest integer (ties to even; unsigned 32-bit: adds 0.5
    // and truncates) and clamps to the form's range.
    void write_number(NumberForm form, double value);

    // Up to the next 0 byte (or unit), which is consumed.
    std::string read_text0();
    // One line: CR LF, LF CR, a lone CR or a lone LF ends it.
    std::string read_textcr();
    // Exactly text_length() bytes or units, 0 read as a blank, trailing blanks removed.
    std::string read_textn();
    void write_text0(std::string_view text);
    void write_textcr(std::string_view text);
    // At most text_length() characters, padded with blanks to that length.
    void write_textn(std::string_view text);

    // The read file's size (pending writes go out first); 0 and the flag on failure.
    int64_t read_file_size();
    // Truncates or extends the write file to max(0, size).
    void set_write_file_size(int64_t size);

    FileSystem& files() { return files_ ? *files_ : host().files; }
    bool read_file_open() const { return read_handle_ != kNoFile; }
    bool write_file_open() const { return write_handle_ != kNoFile; }
    int64_t pending_count() const { return pending_; }
    int idle_countdown() const { return idle_countdown_; }

  private:
    bool open_for_reading();
    bool open_for_writing();
    void refill_window(int64_t offset);
    bool in_window(int64_t offset) const;
    // The byte at the read offset, or -1 when none is there; the offset moves
    // on once the file is open. `past_end_fails`: a missing byte raises the flag.
    int fetch_byte(bool past_end_fails);
    int fetch_unit(bool past_end_fails);
    void write_units(const std::u16string& units);
    void write_text_form(std::string_view text, const char* tail, size_t tail_length);

    FileSystem* files_;  // null: the running host's
    std::string read_name_;
    std::string write_name_;
    int64_t read_offset_ = 0;
    int64_t write_offset_ = 0;
    FileHandle read_handle_ = kNoFile;
    FileHandle write_handle_ = kNoFile;
    uint8_t* read_buffer_ = nullptr;
    uint8_t* write_buffer_ = nullptr;
    int64_t window_start_ = 0;
    int64_t window_length_ = 0;
    int64_t buffer_start_ = 0;
    int64_t pending_ = 0;
    int idle_countdown_ = 0;
    bool error_ = false;
    int32_t text_length_ = 10;
    bool wide_text_ = false;
};

// The process's one file state.
FileState& file_state();

}  // namespace kv
