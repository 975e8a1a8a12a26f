#include "support/board.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

Bytes& Bytes::u8(std::size_t off, uint8_t v) {
  if (data.size() < off + 1) data.resize(off + 1);
  data[off] = v;
  return *this;
}
Bytes& Bytes::u16(std::size_t off, uint16_t v) {
  u8(off, static_cast<uint8_t>(v));
  return u8(off + 1, static_cast<uint8_t>(v >> 8));
}
Bytes& Bytes::u32(std::size_t off, uint32_t v) {
  u16(off, static_cast<uint16_t>(v));
  return u16(off + 2, static_cast<uint16_t>(v >> 16));
}
Bytes& Bytes::f32(std::size_t off, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return u32(off, bits);
}
Bytes& Bytes::text(std::size_t off, const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) u8(off + i, static_cast<uint8_t>(s[i]));
  return *this;
}
Bytes& Bytes::append(const Bytes& other) {
  data.insert(data.end(), other.data.begin(), other.data.end());
  return *this;
}

TestBoard::TestBoard() {
  char templ[] = "/tmp/vethrask-board-XXXXXX";
  const char* made = mkdtemp(templ);
  dir_ = made != nullptr ? made : "/tmp";
}

TestBoard::~TestBoard() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void TestBoard::write(const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TestBoard::write(const std::string& name, const Bytes& bytes) {
  write(name, std::string(bytes.data.begin(), bytes.data.end()));
}

std::string TestBoard::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TestBoard::exists(const std::string& name) const {
  return std::filesystem::exists(path(name));
}

void TestBoard::remove(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove_all(path(name), ec);
}

void TestBoard::make_dir(const std::string& name) {
  std::filesystem::create_directories(path(name));
}

std::string TestBoard::drop_file(const Drop& d) {
  std::string lines[30];
  lines[0] = "7";
  lines[1] = d.user_name;
  lines[2] = "Real Name";
  lines[8] = d.screen_width;
  lines[9] = "25";
  lines[11] = d.cosysop;
  lines[13] = d.ansi;
  lines[14] = d.remote;
  lines[16] = d.gfiles_dir;
  lines[17] = d.data_dir;
  lines[18] = d.log_name;
  std::string out;
  for (const std::string& line : lines) out += line + d.line_end;
  return out;
}

Bytes TestBoard::minimal_config() {
  Bytes c(5660);
  c.text(204, "data/").text(772, "Test BBS").text(836, "Sysop Sam");
  return c;
}

Bytes TestBoard::minimal_status() {
  Bytes s(151);
  s.text(0, "12/22/26").u16(75, 5).u32(94, 1234);
  return s;
}

void TestBoard::write_minimal(const Drop& drop) {
  write("CHAIN.TXT", drop_file(drop));
  write("CONFIG.DAT", minimal_config());
  write("data/STATUS.DAT", minimal_status());
  make_dir("gfiles");
}
