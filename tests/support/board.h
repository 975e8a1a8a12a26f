// Small fixture boards for end-to-end tests: a temporary folder and the
// bytes of each file, written at the offsets of the BBS's formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A record image: numbers little-endian, texts NUL-terminated.
struct Bytes {
  std::vector<uint8_t> data;
  explicit Bytes(std::size_t size = 0) : data(size, 0) {}
  Bytes& u8(std::size_t off, uint8_t v);
  Bytes& u16(std::size_t off, uint16_t v);
  Bytes& u32(std::size_t off, uint32_t v);
  Bytes& f32(std::size_t off, float v);
  Bytes& text(std::size_t off, const std::string& s);  // no NUL added past the text
  Bytes& append(const Bytes& other);
};

// A drop file with CR LF line ends, lines 0..29; the used ones given here.
struct Drop {
  std::string user_name = "Wanderer";
  std::string screen_width = "80";
  std::string cosysop = "0";
  std::string ansi = "1";
  std::string remote = "1";
  std::string gfiles_dir = "gfiles/";
  std::string data_dir = "data/";
  std::string log_name = "SYSOP.LOG";
  std::string line_end = "\r\n";
};

class TestBoard {
 public:
  TestBoard();   // a fresh temporary folder
  ~TestBoard();  // removes it
  TestBoard(const TestBoard&) = delete;
  TestBoard& operator=(const TestBoard&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  void write(const std::string& name, const std::string& bytes);
  void write(const std::string& name, const Bytes& bytes);
  std::string read(const std::string& name) const;  // "" when missing
  bool exists(const std::string& name) const;
  void remove(const std::string& name);
  void make_dir(const std::string& name);

  static std::string drop_file(const Drop& drop);

  // The usual minimal board: CHAIN.TXT, CONFIG.DAT and data/STATUS.DAT
  // with a name, 5 calls today, 1234 to date, and no networks.
  void write_minimal(const Drop& drop = Drop());
  static Bytes minimal_config();
  static Bytes minimal_status();

 private:
  std::string dir_;
};
