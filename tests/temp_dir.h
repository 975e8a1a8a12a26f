// A scratch folder for tests that read real files; removed afterwards.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Owns one folder for the object's lifetime; the paths it hands out are of use only while it
// lives.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char templ[] = "/tmp/vethrask-unit-XXXXXX";
    const char* made = mkdtemp(templ);
    dir_ = made != nullptr ? made : "/tmp";
  }
  ~TempDir() {
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A copy would remove the same folder a second time, while the other object still used it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder with a trailing '/', the way the BBS stores directories.
  std::string dir() const { return dir_ + "/"; }
  std::string path(const std::string& name) const { return dir() + name; }

  void write(const std::string& name, const std::string& bytes) const {
    // Lets a name hold subfolders, as in "late/x".
    std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    write(name, std::string(bytes.begin(), bytes.end()));
  }

 private:
  std::string dir_;
};

// Little-endian record bytes at explicit offsets, growing as needed.
inline void put_u16(std::vector<uint8_t>& b, std::size_t off, uint16_t v) {
  // Growth fills the gap with zeros: a write at offset 4 of an empty vector gives six bytes, the
  // first four zero.
  if (b.size() < off + 2) b.resize(off + 2);
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put_u32(std::vector<uint8_t>& b, std::size_t off, uint32_t v) {
  // Low half first: 0x11223344 is stored as 44 33 22 11.
  put_u16(b, off, static_cast<uint16_t>(v));
  put_u16(b, off + 2, static_cast<uint16_t>(v >> 16));
}
inline void put_text(std::vector<uint8_t>& b, std::size_t off, const std::string& s) {
  // No NUL is added; what follows the text stays as it was.
  if (b.size() < off + s.size()) b.resize(off + s.size());
  for (std::size_t i = 0; i < s.size(); ++i) b[off + i] = static_cast<uint8_t>(s[i]);
}
