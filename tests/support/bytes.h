// Record images for tests: numbers little-endian, texts written at fixed
// offsets, growing as needed. The one byte builder of unit tests, end-to-end
// tests and their fixture boards.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

struct Bytes {
  std::vector<uint8_t> data;
  explicit Bytes(std::size_t size = 0, uint8_t fill = 0) : data(size, fill) {}

  Bytes& u8(std::size_t off, uint8_t v) {
    if (data.size() < off + 1) data.resize(off + 1);
    data[off] = v;
    return *this;
  }
  Bytes& u16(std::size_t off, uint16_t v) {
    u8(off, static_cast<uint8_t>(v));
    return u8(off + 1, static_cast<uint8_t>(v >> 8));
  }
  Bytes& u32(std::size_t off, uint32_t v) {
    u16(off, static_cast<uint16_t>(v));
    return u16(off + 2, static_cast<uint16_t>(v >> 16));
  }
  Bytes& f32(std::size_t off, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return u32(off, bits);
  }
  // No NUL is added past the text.
  Bytes& text(std::size_t off, const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) u8(off + i, static_cast<uint8_t>(s[i]));
    return *this;
  }
  Bytes& append(const Bytes& other) {
    data.insert(data.end(), other.data.begin(), other.data.end());
    return *this;
  }
  Bytes& resize(std::size_t size, uint8_t fill = 0) {
    data.resize(size, fill);
    return *this;
  }
  std::size_t size() const { return data.size(); }
  operator std::span<const uint8_t>() const { return data; }  // NOLINT(google-explicit-constructor)
  std::string str() const { return std::string(data.begin(), data.end()); }
};

// A NETWORKS.DAT record.
inline Bytes network_record(const std::string& name, const std::string& dir, uint16_t node) {
  return Bytes(100).text(1, name).text(17, dir).u16(86, node);
}

// A CONTACT.NET record; the bytes the door does not read hold noise.
inline Bytes contact_record(uint16_t node, int32_t connect, int32_t transfer, int32_t attempt,
                            int32_t pending) {
  return Bytes(34, 0x5A)
      .u16(0, node)
      .u32(10, static_cast<uint32_t>(connect))
      .u32(14, static_cast<uint32_t>(transfer))
      .u32(18, static_cast<uint32_t>(attempt))
      .u32(30, static_cast<uint32_t>(pending));
}
