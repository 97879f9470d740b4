#include "library/text.h"

#include <climits>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "process/exit.h"
#include "process/memory.h"

namespace kv {

namespace {

// The shared empty text: a record followed by its terminator, in static
// storage. It starts with one count of its own, so releases never free it.
struct EmptyText {
    TextRecord record;
    char terminator[4];
};
constinit EmptyText g_empty{{1, 0, kNoConstant, 0}, {0, 0, 0, 0}};

TextRecord* empty_record() {
    ++g_empty.record.refs;
    return &g_empty.record;
}

// The 256 one-byte texts, shared like the empty text: a text of one byte
// (a character read out of a text, a text made from a code) is one of these
// and costs no allocation. Each starts with a count of its own, so it is
// never freed, and it is never unique, so every writer copies it first.
struct OneByteText {
    TextRecord record;
    char byte;
    char terminator;
};
constexpr auto make_one_byte_texts() {
    std::array<OneByteText, 256> texts{};
    for (int b = 0; b < 256; ++b)
        texts[b] = {{1, 1, kNoConstant, 0}, static_cast<char>(b), 0};
    return texts;
}
constinit std::array<OneByteText, 256> g_one_byte = make_one_byte_texts();

TextRecord* one_byte_record(char byte) {
    TextRecord* record = &g_one_byte[static_cast<unsigned char>(byte)].record;
    ++record->refs;
    return record;
}

// Longest text whose block size still fits a signed 32-bit length.
constexpr int64_t kMaxLength = INT32_MAX - static_cast<int64_t>(sizeof(TextRecord)) - 1;

std::size_t block_size(int32_t length) {
    return sizeof(TextRecord) + static_cast<std::size_t>(length) + 1;
}

TextRecord* allocate_record(int32_t length, int32_t front = 0) {
    auto* block = static_cast<char*>(
        memory::allocate(static_cast<std::size_t>(front) + block_size(length)));
    auto* record = reinterpret_cast<TextRecord*>(block + front);
    record->refs = 1;
    record->length = length;
    record->constant = kNoConstant;
    record->front = front;
    record->bytes()[length] = 0;
    return record;
}

// The start of the record's block.
void* block_of(TextRecord* record) {
    return reinterpret_cast<char*>(record) - record->front;
}

// Resizes the record's block for a text of `length` bytes, keeping its room
// in front.
TextRecord* resize_record(TextRecord* record, int32_t length) {
    const int32_t front = record->front;
    auto* block = static_cast<char*>(memory::resize(
        block_of(record), static_cast<std::size_t>(front) + block_size(length)));
    return reinterpret_cast<TextRecord*>(block + front);
}

TextRecord* copy_record(const char* bytes, int32_t length) {
    TextRecord* record = allocate_record(length);
    if (length > 0) std::memcpy(record->bytes(), bytes, static_cast<std::size_t>(length));
    return record;
}

void release(TextRecord* record) {
    if (--record->refs == 0 && record != &g_empty.record) memory::free(block_of(record));
}

bool is_unique(const TextRecord* record) {
    return record->refs == 1 && record != &g_empty.record;
}

int32_t measure(const char* bytes, int32_t length) {
    if (!bytes) return 0;
    if (length >= 0) return length;
    std::size_t n = std::strlen(bytes);
    if (n > static_cast<std::size_t>(kMaxLength)) exit_out_of_memory();
    return static_cast<int32_t>(n);
}

}  // namespace

const TextRecord* shared_empty_text() {
    return &g_empty.record;
}

int32_t TextHandle::checked_length(int64_t n) {
    if (n < 0 || n > kMaxLength) exit_out_of_memory();
    return static_cast<int32_t>(n);
}

TextHandle::TextHandle() noexcept : record_(empty_record()) {}

TextHandle::TextHandle(std::string_view bytes) : record_(empty_record()) {
    set_bytes(bytes);
}

TextHandle::TextHandle(const TextHandle& other) noexcept : record_(other.record_) {
    ++record_->refs;
}

TextHandle::TextHandle(TextHandle&& other) noexcept : record_(other.record_) {
    other.record_ = empty_record();
}

TextHandle::~TextHandle() {
    release(record_);
}

TextHandle& TextHandle::operator=(const TextHandle& other) noexcept {
    ++other.record_->refs;  // first, so that self-assignment keeps the record alive
    release(record_);
    record_ = other.record_;
    return *this;
}

TextHandle& TextHandle::operator=(TextHandle&& other) noexcept {
    if (this != &other) {
        TextRecord* taken = other.record_;
        other.record_ = empty_record();
        release(record_);
        record_ = taken;
    }
    return *this;
}

void TextHandle::replace(TextRecord* record) {
    release(record_);
    record_ = record;
}

void TextHandle::make_empty() {
    replace(empty_record());
}

void TextHandle::set_bytes(const char* bytes, int32_t length) {
    length = measure(bytes, length);
    // The copy is made before the old record is released: the bytes may be ours.
    replace(length > 1    ? copy_record(bytes, length)
            : length == 1 ? one_byte_record(*bytes)
                          : empty_record());
}

void TextHandle::keep_slice(int32_t pos, int32_t length) {
    if (pos == 0 && length == record_->length && record_->constant == kNoConstant) return;
    if (length < 2 || !is_unique(record_)) {
        set_bytes(record_->bytes() + pos, length);
        return;
    }
    char* bytes = record_->bytes();
    if (pos > 0) std::memmove(bytes, bytes + pos, static_cast<std::size_t>(length));
    record_->constant = kNoConstant;
    if (length < record_->length) {
        truncate(length);
    }
}

void TextHandle::set_bytes(std::string_view bytes) {
    set_bytes(bytes.data(), checked_length(bytes.size()));
}

void TextHandle::set_constant(std::string_view bytes, int32_t number) {
    TextRecord* record = copy_record(bytes.data(), checked_length(bytes.size()));
    record->constant = number;
    replace(record);
}

char* TextHandle::set_new(int32_t length) {
    if (length < 1) {
        make_empty();
        return record_->bytes();
    }
    TextRecord* record = allocate_record(length);
    std::memset(record->bytes(), 0, static_cast<std::size_t>(length));
    replace(record);
    return record->bytes();
}

char* TextHandle::make_unique() {
    if (record_ == &g_empty.record) return record_->bytes();
    if (!is_unique(record_)) replace(copy_record(record_->bytes(), record_->length));
    record_->constant = kNoConstant;
    return record_->bytes();
}

char* TextHandle::grow(int32_t extra) {
    int32_t old_length = record_->length;
    if (extra < 0) extra = 0;
    int32_t new_length = checked_length(static_cast<int64_t>(old_length) + extra);
    if (is_unique(record_)) {
        record_ = resize_record(record_, new_length);
    } else {
        TextRecord* record = allocate_record(new_length);
        std::memcpy(record->bytes(), record_->bytes(), static_cast<std::size_t>(old_length));
        replace(record);
    }
    record_->length = new_length;
    record_->constant = kNoConstant;
    record_->bytes()[new_length] = 0;
    return record_->bytes() + old_length;
}

void TextHandle::truncate(int32_t length) {
    if (length < 0) length = 0;
    if (length >= record_->length) return;
    if (is_unique(record_)) {
        record_ = resize_record(record_, length);
        record_->length = length;
        record_->constant = kNoConstant;
        record_->bytes()[length] = 0;
    } else {
        replace(copy_record(record_->bytes(), length));
    }
}

void TextHandle::append(const char* bytes, int32_t length) {
    length = measure(bytes, length);
    if (length == 0) return;
    // Bytes of our own record move when it is reallocated: keep their offset.
    const char* own = record_->bytes();
    std::less<const char*> before;  // a total order, also for unrelated pointers
    bool inside = !before(bytes, own) && before(bytes, own + record_->length);
    std::ptrdiff_t offset = inside ? bytes - own : 0;
    char* tail = grow(length);
    std::memmove(tail, inside ? record_->bytes() + offset : bytes,
                 static_cast<std::size_t>(length));
}

void TextHandle::prepend(const char* bytes, int32_t length) {
    length = measure(bytes, length);
    if (length == 0) return;
    const int32_t old_length = record_->length;
    const int32_t new_length = checked_length(static_cast<int64_t>(old_length) + length);
    if (is_unique(record_) && record_->front >= length) {
        // The header moves down over the room; the text stays where it is.
        // The bytes cannot lie in the room (it belongs to no text), so they
        // survive the move even when they are this text's own.
        TextRecord header = *record_;
        auto* moved = reinterpret_cast<TextRecord*>(reinterpret_cast<char*>(record_) - length);
        header.front -= length;
        header.length = new_length;
        header.constant = kNoConstant;
        std::memcpy(reinterpret_cast<char*>(moved + 1), bytes, static_cast<std::size_t>(length));
        *moved = header;
        record_ = moved;
        return;
    }
    // A new record with room in front for as much again as the new text.
    const int32_t front = static_cast<int32_t>(
        std::min<int64_t>(new_length, kMaxLength - static_cast<int64_t>(new_length)));
    TextRecord* record = allocate_record(new_length, front);
    std::memcpy(record->bytes(), bytes, static_cast<std::size_t>(length));
    std::memcpy(record->bytes() + length, record_->bytes(), static_cast<std::size_t>(old_length));
    replace(record);
}

void TextHandle::prepend(const TextHandle& other) {
    prepend(other.data(), other.length());
}

void TextHandle::append(const TextHandle& other) {
    append(other.data(), other.length());
}

void TextHandle::append(const char* zero_terminated) {
    append(zero_terminated, -1);
}

void TextHandle::append(char byte) {
    *grow(1) = byte;
}

}  // namespace kv
