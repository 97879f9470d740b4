#pragma once
// The text value: a reference-counted byte string.
//
// Every text of a running program (constants of the program image, variables,
// list items, results of operations, file names, captions) is a handle to a
// text record. A handle is one pointer and never null: a handle without
// contents points to the shared empty text, a static record that is never
// freed and never written. Handles share records; only a writer copies (copy
// on write), so assigning and passing texts never copies bytes.
//
// The bytes are in the ANSI code page of the current language. A record
// always ends with a 0 byte behind its length, so its bytes can be handed to
// the C library as a zero-terminated string; the bytes themselves may hold 0.
//
// Text operations of the language are callbacks `void(TextHandle&)`: they
// receive a handle that already holds a valid text (normally the shared empty
// text) and replace its value. Operand texts are evaluated into temporary
// handles that release their records when they go out of scope.
//
// The runtime is single-threaded; reference counts are plain integers. A handle
// holds no pointer to itself, so a table of handles may be moved bytewise when
// it grows (memory::resize); new entries are made with the default constructor.
#include <cstdint>
#include <string_view>

namespace kv {

// One heap block per distinct string: `front` bytes of room, this header,
// `length` bytes, a 0 byte. The room in front lets a text that is built by
// putting pieces in front of it grow in place, as appending does at the end:
// the header moves down into the room, by any number of bytes, so it has no
// alignment of its own (packed).
struct [[gnu::packed]] TextRecord {
    int32_t refs;      // handles that point to the record
    int32_t length;    // bytes, never negative
    int32_t constant;  // running number of a text constant of the image; -1 otherwise
    int32_t front;     // bytes of the block in front of the header

    char* bytes() { return reinterpret_cast<char*>(this + 1); }
    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
};
static_assert(sizeof(TextRecord) == 16);

constexpr int32_t kNoConstant = -1;

// The shared empty text (for tests and diagnostics; never write to it).
const TextRecord* shared_empty_text();

class TextHandle {
  public:
    // The shared empty text.
    TextHandle() noexcept;
    // A new record holding these bytes.
    explicit TextHandle(std::string_view bytes);
    TextHandle(const TextHandle& other) noexcept;
    // Takes the record; `other` is left holding the shared empty text.
    TextHandle(TextHandle&& other) noexcept;
    ~TextHandle();

    // Assignment shares the source record; self-assignment is harmless.
    TextHandle& operator=(const TextHandle& other) noexcept;
    TextHandle& operator=(TextHandle&& other) noexcept;

    const char* data() const { return record_->bytes(); }
    int32_t length() const { return record_->length; }
    bool empty() const { return record_->length == 0; }
    int32_t constant_number() const { return record_->constant; }
    std::string_view view() const {
        return {record_->bytes(), static_cast<std::size_t>(record_->length)};
    }
    const TextRecord* record() const { return record_; }
    bool shares_with(const TextHandle& other) const { return record_ == other.record_; }

    // --- whole-value operations ---------------------------------------------

    // Points the handle at the shared empty text.
    void make_empty();
    // Replaces the contents with a fresh record of these bytes. A negative
    // length measures up to the first 0 byte; a null pointer gives length 0.
    // The bytes may lie inside the handle's own record.
    void set_bytes(const char* bytes, int32_t length);
    void set_bytes(std::string_view bytes);
    // Keeps bytes pos ... pos + length - 1 of the text (both within it): the
    // whole text of an ordinary record stays shared, a unique record is cut
    // in place, any other slice is new contents.
    void keep_slice(int32_t pos, int32_t length);
    // A text constant of the program image: a fresh record (even when empty)
    // that carries its running number.
    void set_constant(std::string_view bytes, int32_t number);
    // Replaces the contents with a fresh record of `length` 0 bytes and returns
    // them for the caller to fill (a length below 1 gives the shared empty text).
    char* set_new(int32_t length);

    // --- writers (copy on write) ---------------------------------------------

    // Makes the record unique to this handle: a shared record is copied into a
    // new one. The unique record is no longer a constant. Returns its bytes.
    // The shared empty text stays as it is: it has no byte to write.
    char* make_unique();
    // Grows the unique record by `extra` bytes (reallocated to exactly the new
    // size) and returns a pointer to the new tail, which the caller fills.
    char* grow(int32_t extra);
    // Shortens the text to `length` bytes (nothing happens if it is not
    // shorter); the unique record is reallocated to exactly that size.
    void truncate(int32_t length);

    // Appending copies the bytes behind the old length; the source may be this
    // handle's own record. A negative length measures up to the first 0 byte.
    void append(const TextHandle& other);
    void append(const char* zero_terminated);
    void append(const char* bytes, int32_t length);
    void append(std::string_view bytes) { append(bytes.data(), checked_length(bytes.size())); }
    void append(char byte);
    // Puts the bytes in front of the text; the source may be this handle's
    // own record. A unique record keeps room in front (as much as the text
    // had), so that building a text this way takes time in proportion to its
    // length.
    void prepend(const TextHandle& other);
    void prepend(const char* bytes, int32_t length);

    // A length for a new record; a text too long for any record is memory
    // exhaustion (the out-of-memory exit), as its allocation would be.
    static int32_t checked_length(int64_t n);

  private:
    void replace(TextRecord* record);
    TextRecord* record_;
};

}  // namespace kv
