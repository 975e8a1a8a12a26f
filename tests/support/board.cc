/*
 * Lays out board folders on disk for tests and compares their contents around a run. Relative
 * names are joined to the board's folder and go through the string form of write, which the other
 * overloads call too. A board is either built from the minimal images or copied from a real one;
 * the FTN copy goes on top of that and must come second. For the comparison, a test takes a
 * snapshot before and after and hands both to changed_files.
 */
#include "support/board.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

TestBoard::TestBoard() {
  char templ[] = "/tmp/vethrask-board-XXXXXX";
  const char* made = mkdtemp(templ);
  dir_ = made != nullptr ? made : "/tmp";
}

TestBoard::~TestBoard() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

// Parent folders are made first, so "data/STATUS.DAT" works on an empty board. Binary mode keeps
// CR LF and NUL bytes as given, and an existing file is replaced whole.
void TestBoard::write(const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TestBoard::write(const std::string& name, const Bytes& bytes) { write(name, bytes.str()); }

void TestBoard::write(const std::string& name, std::span<const uint8_t> bytes) {
  write(name, std::string(bytes.begin(), bytes.end()));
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

namespace {

std::string with_root(std::string text, const std::string& root, const std::string& to) {
  for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at)) {
    text.replace(at, root.size(), to);
    // Goes on after the inserted text, so a replacement that itself contains root is not matched
    // again, which would never end.
    at += to.size();
  }
  return text;
}

// A real board's files copied in, writable for the log and to be removed
// afterwards.
void copy_writable(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  // Overwriting lets a second tree be copied over a board already in place.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const auto& e : fs::recursive_directory_iterator(to)) {
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
  }
}

}  // namespace

void TestBoard::copy_wwiv5_board(const std::string& from) {
  copy_writable(from, dir_);
  const std::string root = "/srv/wwiv";
  write("e/1/temp/chain.txt", with_root(read("e/1/temp/chain-telnet.txt"), root, dir_));
  write("data/chains.json", with_root(read("data/chains.json"), root, dir_));
}

void TestBoard::add_wwiv5_ftn(const std::string& from) {
  namespace fs = std::filesystem;
  copy_writable(from, dir_);
  const std::string root = "/srv/wwiv";
  write("data/networks.json", with_root(read("data/networks.json"), root, dir_));
  for (const auto& e : fs::directory_iterator(path("fsxnet/out"))) {
    const std::string name = "fsxnet/out/" + e.path().filename().string();
    // Only names ending in "lo" are rewritten; other files in the folder keep their copied bytes.
    if (name.size() > 3 && name.compare(name.size() - 2, 2, "lo") == 0) {
      write(name, with_root(read(name), root, dir_));
    }
  }
  // networks.dat: each record's directory field (17, 69 bytes) on its own.
  std::string dat = read("data/networks.dat");
  // Steps through whole 100-byte records; in a 250-byte file those at 0 and 100 are handled and
  // the last 50 bytes stay as they are.
  for (std::size_t at = 0; at + 100 <= dat.size(); at += 100) {
    std::string field = dat.substr(at + 17, 69);
    // The text ends at the first NUL, or fills the field if there is none; stale bytes after the
    // NUL are dropped.
    field = with_root(field.substr(0, field.find('\0')), root, dir_);
    field.resize(69, '\0');
    // Exactly 69 bytes go back, the last a NUL, so the node number at 86 does not shift.
    // "/srv/wwiv/fsxnet/" (17 characters) with a 26-character folder becomes 34 characters and 35
    // NULs; a path over 68 is cut.
    dat.replace(at + 17, 69, field.substr(0, 68) + '\0');
  }
  write("data/networks.dat", dat);
}

std::string TestBoard::drop_file(const Drop& d) {
  // The index is the drop file's line number. Lines not set here still go out as empty ones, which
  // keeps the later ones in place.
  std::string lines[30];
  lines[0] = "7";
  lines[1] = d.user_name;
  lines[2] = "Real Name";
  lines[8] = d.screen_width;
  lines[9] = "25";
  lines[11] = d.cosysop;
  lines[12] = d.sysop;
  lines[13] = d.ansi;
  lines[14] = d.remote;
  lines[15] = d.seconds_left;
  lines[16] = d.gfiles_dir;
  lines[17] = d.data_dir;
  lines[18] = d.log_name;
  std::string out;
  for (const std::string& line : lines) out += line + d.line_end;
  return out;
}

Bytes TestBoard::minimal_config() {
  Bytes c(5660);
  // The zero fill ends each text, as text() adds no NUL.
  c.text(204, "data/").text(772, "Test BBS").text(836, "Sysop Sam");
  return c;
}

Bytes TestBoard::minimal_status() {
  Bytes s(151);
  // 1234 is 0x04D2, stored from offset 94 as D2 04 00 00.
  s.text(0, "12/22/26").u16(75, 5).u32(94, 1234);
  return s;
}

void TestBoard::write_minimal(const Drop& drop) {
  write("CHAIN.TXT", drop_file(drop));
  write("CONFIG.DAT", minimal_config());
  write("data/STATUS.DAT", minimal_status());
  make_dir("gfiles");
}

Snapshot snapshot(const std::string& dir) {
  Snapshot files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
    const std::string name = std::filesystem::relative(entry.path(), dir).generic_string();
    // Only a regular file is read: a FIFO or /dev/zero behind a name would
    // hold the test up.
    if (entry.is_regular_file()) {
      files[name] = read_path(entry.path().string());
    } else {
      files[name] = entry.is_directory() ? "(folder)" : "(special file)";
    }
  }
  return files;
}

std::string changed_files(const Snapshot& before, const Snapshot& after, const std::string& log) {
  std::string changes;
  for (const auto& [name, bytes] : after) {
    auto old = before.find(name);
    if (name == log) {
      std::string was = old != before.end() ? old->second : "";
      // A log that shrank is reported too: "abc" before and "ab" after compare unequal, while
      // "abcd" passes. A log that is new has an empty prefix and passes.
      if (bytes.compare(0, was.size(), was) != 0) changes += name + " rewritten, not appended to; ";
    } else if (old == before.end()) {
      changes += name + " created; ";
    } else if (old->second != bytes) {
      changes += name + " changed; ";
    }
  }
  // The first pass sees only names in after, so removals, the log's included, need this second
  // one.
  for (const auto& [name, bytes] : before) {
    if (after.count(name) == 0) changes += name + " removed; ";
  }
  return changes;
}

std::string read_path(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Unlike TestBoard::write, makes no parent folders. The temporary stream closes at the end of the
// statement, so the bytes are handed over before the return.
void write_path(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
