// Small fixture boards for every test that reads real files: a temporary
// folder and the bytes of each file, written at the offsets of the BBS's
// formats.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/bytes.h"

// A drop file with CR LF line ends, lines 0..29; the used ones given here.
struct Drop {
  std::string user_name = "Wanderer";
  std::string screen_width = "80";
  std::string cosysop = "0";
  std::string ansi = "1";
  std::string remote = "1";
  std::string sysop;         // line 12: "1" for the sysop
  std::string seconds_left;  // line 15, as "     562.00"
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
  // The folder with a trailing '/', the way the BBS stores directories.
  std::string bbs_dir() const { return dir_ + "/"; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  void write(const std::string& name, const std::string& bytes);
  void write(const std::string& name, const Bytes& bytes);
  void write(const std::string& name, std::span<const uint8_t> bytes);
  std::string read(const std::string& name) const;  // "" when missing
  bool exists(const std::string& name) const;
  void remove(const std::string& name);
  void make_dir(const std::string& name);

  static std::string drop_file(const Drop& drop);

  // A copy of the board that a real WWIV 5 wrote at from (its files made
  // writable), with its telnet chain file saved as e/1/temp/chain.txt; the
  // BBS root that file and data/chains.json name (/srv/wwiv) is rewritten
  // to this folder.
  void copy_wwiv5_board(const std::string& from);
  // The FTN network's files of a real WWIV 5 board at from, copied over
  // that board (after copy_wwiv5_board), with /srv/wwiv rewritten to this
  // folder in networks.json, in networks.dat's directory fields and in the
  // flow files.
  void add_wwiv5_ftn(const std::string& from);

  // The usual minimal board: CHAIN.TXT, CONFIG.DAT and data/STATUS.DAT
  // with a name, 5 calls today, 1234 to date, and no networks.
  void write_minimal(const Drop& drop = Drop());
  static Bytes minimal_config();
  static Bytes minimal_status();

 private:
  std::string dir_;
};

// Everything under dir, by path relative to dir: each regular file's
// bytes, "(folder)" or "(special file)" for the rest, so that a folder or a
// FIFO made by a run shows too: proof that a run changed no file.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::string& dir);

// "" when after holds exactly the files of before with the same bytes, the
// sysop log (log, relative to the board) apart, which may only have grown
// at its end (or appeared); otherwise what differs.
std::string changed_files(const Snapshot& before, const Snapshot& after, const std::string& log);

// A file anywhere, whole: its bytes ("" when missing), or written anew.
std::string read_path(const std::string& path);
void write_path(const std::string& path, const std::string& bytes);
