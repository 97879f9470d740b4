/*
 * Reads and writes typed numbers and texts at explicit offsets of two files. Small reads are
 * served from a 61440-byte window that is refilled when an offset falls outside it, and small
 * writes gather in a buffer that flush sends to its start offset. The offsets are kept here and
 * passed with each transfer, so a file can be closed and reopened without losing its position.
 * Name changes, idle expiry and shutdown all go through close_files, which writes pending bytes
 * before it closes the write handle. After a failure the error flag is set and callers get zeros,
 * blanks or shortened texts.
 */
#include "library/file_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "library/file_names.h"
#include "library/wide_text.h"
#include "process/memory.h"

namespace kv {

namespace {

struct FormShape {
    int width;
    bool is_signed;
    double low, high;
};

// The bounds serve integer_for alone; the float forms carry zeros there because their values are
// never clamped.
FormShape shape_of(NumberForm form) {
    switch (form) {
        case NumberForm::signed_byte:
            return {1, true, -128, 127};
        case NumberForm::unsigned_byte:
            return {1, false, 0, 255};
        case NumberForm::signed_word:
            return {2, true, -32768, 32767};
        case NumberForm::unsigned_word:
            return {2, false, 0, 65535};
        case NumberForm::signed_3bytes:
            return {3, true, -8388608, 8388607};
        case NumberForm::unsigned_3bytes:
            return {3, false, 0, 16777215};
        case NumberForm::signed_dword:
            return {4, true, -2147483648.0, 2147483647.0};
        case NumberForm::unsigned_dword:
            return {4, false, 0, 4294967295.0};
        case NumberForm::single_float:
            return {4, false, 0, 0};
        case NumberForm::double_float:
            return {8, false, 0, 0};
    }
    // Reached only by a value outside the enumeration; the range 0 to 0 makes every such write a
    // single 0 byte.
    return {1, false, 0, 0};
}

// Nearest integer, ties to even; NaN counts as 0; then the form's range.
int64_t integer_for(NumberForm form, double value, const FormShape& shape) {
    // A NaN would pass through the clamp, and converting it to an integer is undefined, so it is
    // settled first.
    if (std::isnan(value)) return 0;
    // 2.5 becomes 2 in the nearbyint forms but 3 as an unsigned dword. Ties go to even only in the
    // default rounding mode.
    double n = form == NumberForm::unsigned_dword ? std::trunc(value + 0.5) : std::nearbyint(value);
    // Clamping before the conversion keeps even infinities within int64_t; 300 as an unsigned byte
    // becomes 255.
    n = std::clamp(n, shape.low, shape.high);
    return static_cast<int64_t>(n);
}

}  // namespace

FileState::FileState(FileSystem* files) : files_(files) {}

FileState::~FileState() {
    shutdown();
}

void FileState::set_read_name(std::string_view name) {
    // This closes the write file too, so its pending bytes have been sent out before a file of the
    // same name is read.
    close_files();
    read_offset_ = 0;
    read_name_ = trim_blanks(name);
}

void FileState::set_write_name(std::string_view name) {
    // The pending bytes belong to the old name, so they must go out before the name and offset
    // change.
    close_files();
    write_offset_ = 0;
    write_name_ = trim_blanks(name);
}

void FileState::set_text_length(int64_t length) {
    // The clamp works on 64 bits before narrowing: 5000000000 becomes 2147483647 instead of
    // wrapping.
    text_length_ = static_cast<int32_t>(std::clamp<int64_t>(length, 1, INT32_MAX));
}

bool FileState::open_for_reading() {
    idle_countdown_ = kIdleTicks;
    if (read_handle_ != kNoFile) return true;
    if (read_name_.empty()) {
        raise_error();
        return false;
    }
    read_handle_ = files().open_read(host_name(read_name_));
    if (read_handle_ == kNoFile) {
        raise_error();
        return false;
    }
    // The buffer outlives the handle and is released only by shutdown; the window is emptied so
    // that bytes of an earlier file are not served.
    if (!read_buffer_) read_buffer_ = static_cast<uint8_t*>(memory::allocate(kWindowSize));
    window_start_ = window_length_ = 0;
    return true;
}

bool FileState::open_for_writing() {
    // set_write_offset moves the offset without touching the buffer, so an empty buffer is moved
    // along here. With bytes pending its start must stay, because flush calls this method and then
    // writes to that start.
    if (pending_ == 0) buffer_start_ = write_offset_;
    idle_countdown_ = kIdleTicks;
    if (write_handle_ != kNoFile) return true;
    if (write_name_.empty()) {
        raise_error();
        return false;
    }
    write_handle_ = files().open_write(host_name(write_name_));
    if (write_handle_ == kNoFile) {
        raise_error();
        return false;
    }
    if (!write_buffer_) write_buffer_ = static_cast<uint8_t*>(memory::allocate(kWindowSize));
    return true;
}

void FileState::flush() {
    if (pending_ > 0) {
        if (open_for_writing()) {
            int64_t written = files().write_at(write_handle_, buffer_start_, write_buffer_,
                                               static_cast<size_t>(pending_));
            // A short write counts as a failure as well. The pending bytes are dropped either way,
            // so a failed write is reported once and not repeated.
            if (written != pending_) raise_error();
        }
    }
    pending_ = 0;
    buffer_start_ = write_offset_;
}

void FileState::close_files() {
    if (read_handle_ != kNoFile) {
        if (!files().close(read_handle_)) raise_error();
        read_handle_ = kNoFile;
    }
    // A length of 0 makes in_window reject every offset, which forces a refill after the next
    // open.
    window_start_ = window_length_ = 0;
    flush();
    if (write_handle_ != kNoFile) {
        if (!files().close(write_handle_)) raise_error();
        write_handle_ = kNoFile;
    }
    // This comes last because flush may restart the countdown through open_for_writing. At 0
    // idle_tick does nothing.
    idle_countdown_ = 0;
}

void FileState::idle_tick() {
    // Each open or access sets the countdown to 10, so the tenth tick without one brings it to 0
    // and closes the files.
    if (idle_countdown_ > 0 && --idle_countdown_ == 0) close_files();
}

void FileState::shutdown() {
    close_files();
    memory::free(read_buffer_);
    memory::free(write_buffer_);
    // Null pointers keep the destructor from freeing the buffers again after an explicit shutdown,
    // and make a later open allocate new ones.
    read_buffer_ = write_buffer_ = nullptr;
}

bool FileState::in_window(int64_t offset) const {
    return offset >= window_start_ && offset < window_start_ + window_length_;
}

// For offset 100000 the window starts at 84640 and can reach up to 146080. Near the end of the
// file it comes out shorter or empty, so callers test in_window again afterwards.
void FileState::refill_window(int64_t offset) {
    window_start_ = std::max<int64_t>(0, offset - kWindowLead);
    int64_t got = files().read_at(read_handle_, window_start_, read_buffer_, kWindowSize);
    if (got < 0) {
        raise_error();
        got = 0;
    }
    window_length_ = got;
}

int FileState::fetch_byte(bool past_end_fails) {
    if (!open_for_reading()) return -1;
    // The offset moves on even when no byte is there; read_textcr counts on this when it steps
    // back.
    int64_t offset = read_offset_++;
    if (!in_window(offset)) refill_window(offset);
    if (in_window(offset)) return read_buffer_[offset - window_start_];
    // A missing byte can be excused by the caller, but a failed read has already raised the flag
    // in refill_window.
    if (past_end_fails) raise_error();
    return -1;
}

int FileState::fetch_unit(bool past_end_fails) {
    int low = fetch_byte(past_end_fails);
    int high = fetch_byte(past_end_fails);
    if (low < 0 && high < 0) return -1;
    // The low byte comes first. A file that ends between the two halves still yields a unit: a
    // last byte 0x41 gives 0x0041.
    return std::max(low, 0) | (std::max(high, 0) << 8);
}

uint8_t FileState::read_byte() {
    int b = fetch_byte(true);
    return b < 0 ? 0 : static_cast<uint8_t>(b);
}

void FileState::read_block(void* out, size_t n) {
    uint8_t* dst = static_cast<uint8_t*>(out);
    std::memset(dst, 0, n);
    if (n == 0 || !open_for_reading()) return;
    int64_t offset = read_offset_;
    read_offset_ += static_cast<int64_t>(n);
    // Large requests go straight to the caller's memory and leave the window as it was.
    if (static_cast<int64_t>(n) >= kWindowSize) {
        int64_t got = files().read_at(read_handle_, offset, dst, n);
        if (got != static_cast<int64_t>(n)) raise_error();
        return;
    }
    size_t done = 0;
    // From an empty window, 60000 bytes at offset 100000 take two refills: 46080 bytes, then
    // 13920. The limit of four ends the loop when the file system keeps returning short reads.
    for (int refills = 0; done < n;) {
        int64_t at = offset + static_cast<int64_t>(done);
        if (!in_window(at)) {
            if (refills++ == 4) break;
            refill_window(at);
            if (!in_window(at)) break;
        }
        size_t available = static_cast<size_t>(window_start_ + window_length_ - at);
        size_t take = std::min(available, n - done);
        std::memcpy(dst + done, read_buffer_ + (at - window_start_), take);
        done += take;
    }
    if (done < n) raise_error();
}

void FileState::write_block(const void* bytes, size_t n) {
    if (n == 0 || !open_for_writing()) return;
    int64_t offset = write_offset_;
    int64_t length = static_cast<int64_t>(n);
    // A block joins when it overlaps or directly follows the pending bytes and still fits. With
    // 100 bytes pending from offset 0, a block at 100 joins; one at 101 does not, since the gap
    // would send out stale buffer contents.
    bool joins = offset >= buffer_start_ && offset <= buffer_start_ + pending_ &&
                 offset + length <= buffer_start_ + kWindowSize;
    if (!joins) {
        flush();  // leaves the file open; the new block starts at the offset
        // The older pending bytes are already out at this point, so they cannot land on top of
        // this block later.
        if (length >= kWindowSize) {
            if (files().write_at(write_handle_, offset, bytes, n) != length) raise_error();
            write_offset_ += length;
            buffer_start_ = write_offset_;
            return;
        }
    }
    std::memcpy(write_buffer_ + (offset - buffer_start_), bytes, n);
    // Overwriting inside the buffer must not shorten it: 10 bytes at 50 within 100 pending leave
    // 100, while 10 bytes at 100 make 110.
    pending_ = std::max(pending_, offset - buffer_start_ + length);
    write_offset_ += length;
}

void FileState::write_byte(uint8_t byte) {
    write_block(&byte, 1);
}

double FileState::read_number(NumberForm form) {
    FormShape shape = shape_of(form);
    uint8_t bytes[8] = {};
    for (int i = 0; i < shape.width; ++i)
        bytes[i] = read_byte();
    if (form == NumberForm::single_float) {
        float f;
        std::memcpy(&f, bytes, 4);
        return f;
    }
    if (form == NumberForm::double_float) {
        double d;
        std::memcpy(&d, bytes, 8);
        return d;
    }
    uint64_t raw = 0;
    for (int i = shape.width - 1; i >= 0; --i)
        raw = (raw << 8) | bytes[i];
    if (shape.is_signed) {
        // Flipping and then subtracting the sign bit extends it. The bytes FE FF of a signed word
        // give 0xFFFE, then 0x7FFE, and minus 0x8000 that is -2.
        uint64_t sign = uint64_t{1} << (shape.width * 8 - 1);
        return static_cast<double>(static_cast<int64_t>((raw ^ sign) - sign));
    }
    return static_cast<double>(raw);
}

void FileState::write_number(NumberForm form, double value) {
    FormShape shape = shape_of(form);
    uint8_t bytes[8];
    if (form == NumberForm::single_float) {
        float f = static_cast<float>(value);
        std::memcpy(bytes, &f, 4);
    } else if (form == NumberForm::double_float) {
        std::memcpy(bytes, &value, 8);
    } else {
        // A negative number becomes its two's complement, whose low bytes are the narrow form: -2
        // as a signed word is written as FE FF.
        uint64_t raw = static_cast<uint64_t>(integer_for(form, value, shape));
        for (int i = 0; i < shape.width; ++i)
            bytes[i] = static_cast<uint8_t>(raw >> (8 * i));
    }
    write_block(bytes, static_cast<size_t>(shape.width));
}

// The loops stop at 0 and also at -1, so a text cut off by the end of the file is returned as far
// as it goes, with the flag raised.
std::string FileState::read_text0() {
    if (wide_text_) {
        std::u16string units;
        for (int u; (u = fetch_unit(true)) > 0;)
            units += static_cast<char16_t>(u);
        return text_of_utf16(units);
    }
    std::string text;
    for (int b; (b = fetch_byte(true)) > 0;)
        text += static_cast<char>(b);
    return text;
}

std::string FileState::read_textcr() {
    // The character after a line end is looked at to join CR LF or LF CR;
    // when the line is the last of the file there is none, and that is no
    // failure: the line itself was read whole.
    const int step = wide_text_ ? 2 : 1;
    std::u16string units;
    std::string bytes;
    int c;
    for (;;) {
        c = wide_text_ ? fetch_unit(true) : fetch_byte(true);
        // A 0 also ends the line; it is consumed, and no partner is looked for after it.
        if (c <= 0 || c == '\r' || c == '\n') break;
        if (wide_text_) {
            units += static_cast<char16_t>(c);
        } else {
            bytes += static_cast<char>(c);
        }
    }
    if (c == '\r' || c == '\n') {
        int next = wide_text_ ? fetch_unit(false) : fetch_byte(false);
        int pair = c == '\r' ? '\n' : '\r';
        // In "A", LF, "B" the look-ahead moves the offset to 3 and this puts it back to 2, so that
        // "B" starts the next line. If the file is not open, the offset never moved and must stay.
        if (next != pair && read_file_open()) read_offset_ -= step;
    }
    return wide_text_ ? text_of_utf16(units) : bytes;
}

std::string FileState::read_textn() {
    std::string text;
    if (wide_text_) {
        std::u16string units;
        for (int32_t i = 0; i < text_length_; ++i) {
            int u = fetch_unit(true);
            // With length 3, the bytes "A", 0, "B" read as "A B", while "A", 0, 0 read as "A" once
            // the trailing blanks are gone.
            units += u <= 0 ? u' ' : static_cast<char16_t>(u);
        }
        text = text_of_utf16(units);
    } else {
        for (int32_t i = 0; i < text_length_; ++i) {
            int b = fetch_byte(true);
            text += b <= 0 ? ' ' : static_cast<char>(b);
        }
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void FileState::write_units(const std::u16string& units) {
    std::vector<uint8_t> bytes(units.size() * 2);
    for (size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(units[i] & 0xff);
        bytes[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    write_block(bytes.data(), bytes.size());
}

// The tail's length is passed separately because the tail may itself be a 0 byte. Text and tail go
// out as one block, so they stay together.
void FileState::write_text_form(std::string_view text, const char* tail, size_t tail_length) {
    if (wide_text_) {
        std::u16string units = utf16_of_text(text);
        for (size_t i = 0; i < tail_length; ++i)
            units += static_cast<char16_t>(static_cast<unsigned char>(tail[i]));
        write_units(units);
        return;
    }
    std::string bytes(text);
    bytes.append(tail, tail_length);
    write_block(bytes.data(), bytes.size());
}

void FileState::write_text0(std::string_view text) {
    write_text_form(text, "\0", 1);
}

void FileState::write_textcr(std::string_view text) {
    write_text_form(text, "\r\n", 2);
}

void FileState::write_textn(std::string_view text) {
    size_t length = static_cast<size_t>(text_length_);
    if (wide_text_) {
        std::u16string units = utf16_of_text(text);
        // The length counts UTF-16 units here and bytes below. With length 5, "abc" gains two
        // blanks and "abcdefg" is cut to "abcde".
        units.resize(length, u' ');
        write_units(units);
        return;
    }
    std::string bytes(text.substr(0, length));
    bytes.resize(length, ' ');
    write_block(bytes.data(), bytes.size());
}

int64_t FileState::read_file_size() {
    // Both names may refer to the same file, whose size must include what is still pending.
    flush();
    if (!open_for_reading()) return 0;
    int64_t size = files().size(read_handle_);
    if (size < 0) {
        raise_error();
        return 0;
    }
    return size;
}

void FileState::set_write_file_size(int64_t size) {
    // Pending bytes go out before the size is set; written afterwards, they could extend a file
    // that was just truncated.
    close_files();
    if (!open_for_writing()) return;
    if (!files().set_size(write_handle_, std::max<int64_t>(0, size))) raise_error();
}

FileState& file_state() {
    static FileState state;
    return state;
}

}  // namespace kv
