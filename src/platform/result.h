#pragma once
// The outcome of reading outside data: a value, or one line that says what is
// wrong with the data ("the chunk data runs past the end"). Every reader of
// files, images, media and settings returns one, so a damaged file never
// throws into the interpreter and every caller reports it the same way.
//
//     Result<IndexedImage> image = import_picture(bytes);
//     if (!image) return image.failure();   // passes the message on
//     use(*image);
#include <cassert>
#include <string>
#include <utility>
#include <variant>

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
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure f) : v_(std::in_place_index<1>, std::move(f)) {}

    bool ok() const noexcept { return v_.index() == 0; }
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
    const std::string& error() const noexcept {
        static const std::string none;
        const Failure* f = std::get_if<1>(&v_);
        return f ? f->message : none;
    }
    // The failure, to pass on from a reader of another result type.
    Failure failure() const { return {error()}; }

  private:
    T* get() {
        assert(ok());
        return std::get_if<0>(&v_);
    }
    const T* get() const {
        assert(ok());
        return std::get_if<0>(&v_);
    }
    std::variant<T, Failure> v_;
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
