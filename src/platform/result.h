#pragma once
// The outcome of anything that can fail with a reason: a value, or one line
// that says what is wrong ("the chunk data runs past the end"). Every reader
// of files, images, media and settings returns one, and so does every other
// step that can fail (loading a module, making a backend, confining the file
// system), so a damaged file never throws into the interpreter, no library
// prints, and every caller reports a failure the same way.
//
//     Result<IndexedImage> image = import_picture(bytes);
//     if (!image) return image.failure();   // passes the message on
//     use(*image);
#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace kv {

// What a reader found wrong, as one line without a final period.
struct Failure {
    std::string message;
};

inline Failure failure(std::string message) {
    return {std::move(message)};
}

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure f) : error_(std::move(f.message)) {}

    bool ok() const noexcept { return value_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }

    // The value; only when ok().
    T& value() & { return *get(); }
    const T& value() const& { return *get(); }
    T&& value() && { return std::move(*get()); }
    T& operator*() & { return *get(); }
    const T& operator*() const& { return *get(); }
    T&& operator*() && { return std::move(*get()); }
    T* operator->() { return get(); }
    const T* operator->() const { return get(); }

    // The message; empty when ok().
    const std::string& error() const noexcept { return error_; }
    // The failure, to pass on from a reader of another result type.
    Failure failure() const { return {error_}; }

  private:
    T* get() {
        assert(ok());
        return &*value_;
    }
    const T* get() const {
        assert(ok());
        return &*value_;
    }
    std::optional<T> value_;
    std::string error_;
};

// A reader or writer with nothing to return but success.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure f) : failed_(true), message_(std::move(f.message)) {}

    bool ok() const noexcept { return !failed_; }
    explicit operator bool() const noexcept { return ok(); }
    const std::string& error() const noexcept { return message_; }
    Failure failure() const { return {message_}; }

  private:
    bool failed_ = false;
    std::string message_;
};

}  // namespace kv
