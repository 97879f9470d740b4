/*
 * Numbers are built from and split into single bytes by shifts, so the host's byte order does not
 * matter. The load and store functions check no length: the caller must have the field's full
 * width behind the pointer. The put functions append to a vector or string that grows.
 */
#pragma once
// Little-endian fields read and written at any alignment.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kv {

inline uint16_t load_u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t load_u32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
    // reach the sign bit.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline int16_t load_i16(const uint8_t* p) {
    // The bits are kept: FE FF loads as 0xFFFE and becomes -2.
    return static_cast<int16_t>(load_u16(p));
}
inline int32_t load_i32(const uint8_t* p) {
    return static_cast<int32_t>(load_u32(p));
}
inline double load_f64(const uint8_t* p) {
    uint64_t bits = uint64_t{load_u32(p)} | (uint64_t{load_u32(p + 4)} << 32);
    double d;
    // Copying the bits avoids the aliasing rules that a pointer cast would break.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline void store_u16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
// The low 16 bits of `v` (a sample already in range).
inline void store_i16(uint8_t* p, int32_t v) {
    store_u16(p, static_cast<uint16_t>(v));
}
inline void store_u32(uint8_t* p, uint32_t v) {
    // 0x11223344 is stored as 44 33 22 11.
    store_u16(p, static_cast<uint16_t>(v));
    store_u16(p + 2, static_cast<uint16_t>(v >> 16));
}

inline void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    put_u16(out, static_cast<uint16_t>(v));
    put_u16(out, static_cast<uint16_t>(v >> 16));
}

inline void put_u8(std::string& out, uint8_t v) {
    out.push_back(static_cast<char>(v));
}
inline void put_u16(std::string& out, uint16_t v) {
    put_u8(out, v & 0xff);
    put_u8(out, v >> 8);
}
inline void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        put_u8(out, (v >> (8 * i)) & 0xff);
}
inline void put_i32(std::string& out, int32_t v) {
    put_u32(out, static_cast<uint32_t>(v));
}
inline void put_f64(std::string& out, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // Low word first, matching load_f64.
    put_u32(out, static_cast<uint32_t>(bits));
    put_u32(out, static_cast<uint32_t>(bits >> 32));
}

}  // namespace kv
