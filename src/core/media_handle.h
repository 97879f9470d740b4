#pragma once
// Handles to the shared, reference-counted records of the media types. A
// handle is one pointer and never null: an empty value points at the type's
// one shared empty record. Copying counts a reference; a writer first makes
// the record private to its handle (make_unique).
//
// Records made from the program image start at the image mark (0x40000000)
// and gain one per handle, so they are never freed while their data lie in
// the image; decoding their data into memory removes the mark.
//
// Each record type R provides:
//   static R* empty();            the shared empty record (count starts at 1)
//   static void destroy(R*);      frees the record and what it owns (a record
//                                 at the image mark owns no data)
//   static R* clone(const R*);    a private copy with count 1 that owns its data
//                                 (decoded into the copy; the original stays
//                                 as it is, in the image or not)
#include <cstdint>
#include <utility>

namespace kv {

constexpr int32_t kImageMark = 0x40000000;

template <class R>
class MediaHandle {
  public:
    MediaHandle() noexcept : r_(R::empty()) { ++r_->count; }
    // Takes over a record that already counts this handle (a fresh record
    // with count 1, or an image record whose count was raised).
    static MediaHandle adopt(R* record) {
        MediaHandle h(record, 0);
        return h;
    }
    MediaHandle(const MediaHandle& other) noexcept : r_(other.r_) { ++r_->count; }
    MediaHandle(MediaHandle&& other) noexcept : r_(other.r_) {
        other.r_ = R::empty();
        ++other.r_->count;
    }
    ~MediaHandle() { release(); }
    MediaHandle& operator=(const MediaHandle& other) noexcept {
        ++other.r_->count;  // first, so assigning a handle's own record keeps it alive
        release();
        r_ = other.r_;
        return *this;
    }
    MediaHandle& operator=(MediaHandle&& other) noexcept {
        if (this != &other) std::swap(r_, other.r_);
        return *this;
    }

    R* get() const { return r_; }
    R* operator->() const { return r_; }
    bool is_empty_value() const { return r_ == R::empty(); }
    bool same_record(const MediaHandle& other) const { return r_ == other.r_; }

    void set_empty() { *this = MediaHandle(); }
    // Makes the record private to this handle and returns it.
    R* make_unique() {
        if (r_->count >= 2) {
            R* copy = R::clone(r_);
            --r_->count;
            r_ = copy;
        }
        return r_;
    }

  private:
    MediaHandle(R* record, int) : r_(record) {}
    // A record from the image that no handle holds any more is freed too
    // (its data stay in the image: destroy() leaves data it does not own).
    void release() {
        if (--r_->count == 0 || r_->count == kImageMark) R::destroy(r_);
    }
    R* r_;
};

}  // namespace kv
