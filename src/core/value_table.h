#pragma once
// A value table: one growable array per value type, holding the program's
// variables and list elements of that type. Its global part (the image's
// constants, global variables and their list copies) lives for the whole
// run; above it lie the frames of the running user-function calls, innermost
// last, so a local is found at a fixed distance from the end.
//
// Entries are moved bytewise when the table grows (memory::resize): every
// value type kept here (doubles, bytes, handles with no pointer to
// themselves) allows it.
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "process/memory.h"

namespace kv {

template <class T, int32_t kFirstCapacity>
class ValueTable {
  public:
    ValueTable() = default;
    ValueTable(const ValueTable&) = delete;
    ValueTable& operator=(const ValueTable&) = delete;
    ~ValueTable() { clear(); }

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    bool contains(int64_t index) const { return index >= 0 && index < count_; }
    T& operator[](int32_t index) { return items_[index]; }
    const T& operator[](int32_t index) const { return items_[index]; }
    // The entry `offset` places below the end (a local at its local offset).
    T& from_end(int32_t offset) { return items_[count_ - offset]; }
    T* data() { return items_; }

    // Appends a value; the capacity doubles when the table is full. The
    // arguments may refer to an entry of this table.
    template <class... Args>
    T& append(Args&&... args) {
        if (count_ == capacity_) {
            T value(static_cast<Args&&>(args)...);
            reserve(capacity_ ? capacity_ * 2 : kFirstCapacity);
            return *new (items_ + count_++) T(static_cast<T&&>(value));
        }
        return *new (items_ + count_++) T(static_cast<Args&&>(args)...);
    }
    // Appends n copies of entry `index` (taken before the first append).
    void append_copies(int32_t index, int32_t n) {
        if (n < 1) return;
        if (count_ + n > capacity_) {
            int32_t wanted = capacity_ ? capacity_ : kFirstCapacity;
            while (wanted < count_ + n)
                wanted *= 2;
            reserve(wanted);
        }
        // A copy of the value, not a reference into the table it grows.
        T value = items_[index];
        for (int32_t i = 0; i < n; ++i)
            new (items_ + count_++) T(value);
    }
    // Removes the last n entries, the last first; never below 0 entries.
    void remove_last(int32_t n) {
        if (n > count_) n = count_;
        if constexpr (std::is_trivially_destructible_v<T>) {
            if (n > 0) count_ -= n;
        } else {
            for (; n > 0; --n)
                items_[--count_].~T();
        }
    }
    // Makes room for n more entries, so that the next n pushes need no
    // check; room made here stays while entries are only appended and
    // removed again (the capacity never shrinks).
    void reserve_more(int32_t n) {
        if (count_ + n > capacity_) {
            int32_t wanted = capacity_ ? capacity_ : kFirstCapacity;
            while (wanted < count_ + n)
                wanted *= 2;
            reserve(wanted);
        }
    }
    // Makes the capacity at least `capacity` entries, exactly that when it
    // grows (room reserved once for a known worst case).
    void reserve_total(int32_t capacity) {
        if (capacity > capacity_) reserve(capacity);
    }
    // Appends into room made by reserve_more or reserve_total.
    void push_reserved(const T& value) { new (items_ + count_++) T(value); }
    // Appends n entries of a table of plain values into room made by
    // reserve_more or reserve_total, for the caller to fill.
    T* push_reserved_uninitialised(int32_t n) {
        static_assert(std::is_trivially_copyable_v<T>);
        T* first = items_ + count_;
        count_ += n;
        return first;
    }
    // Removes the last n entries of a table of plain values that holds at
    // least n (a frame pushed before).
    void drop_pushed(int32_t n) {
        static_assert(std::is_trivially_destructible_v<T>);
        count_ -= n;
    }
    void clear() {
        remove_last(count_);
        memory::free(items_);
        items_ = nullptr;
        capacity_ = 0;
    }

  private:
    void reserve(int32_t capacity) {
        items_ = static_cast<T*>(memory::resize(items_, sizeof(T) * static_cast<size_t>(capacity)));
        capacity_ = capacity;
    }

    T* items_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

}  // namespace kv
