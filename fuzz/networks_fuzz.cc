// NETWORKS.DAT, loaded from a file as the door does and shown on the
// network screen, whose report finds a few files for every network.
#include <array>
#include <string>
#include <vector>

#include "bbsdata/board.h"
#include "fuzz/harness.h"
#include "netstatus/network_tables.h"
#include "screens/network_stats.h"
#include "text/color.h"

namespace {

// Owned copies of the fields the two readings are compared on; the first table is a temporary,
// gone once its copy is made.
struct Saved {
  std::string name, dir;
  uint16_t node;
};

std::vector<Saved> saved_table(const std::vector<NetworkEntry>& table) {
  std::vector<Saved> t;
  for (const NetworkEntry& e : table) t.push_back({e.net_name, e.net_dir, e.node_number});
  return t;
}

// Each network's report reads these: two call-out entries, three contact
// records with traffic pending, and a DEAD.NET.
void write_network_files() {
  static const char kCallOut[] = "@1 (8)17 @2 + @3";
  // The size leaves out the literal's terminator. As a stream of marks the text gives nodes 1
  // (hours 8 and 17), 2 (with '+') and 3; read one node a line it gives node 1 alone, with the
  // hours and the '+'.
  write_scratch("net/CALLOUT.NET",
                {reinterpret_cast<const uint8_t*>(kCallOut), sizeof kCallOut - 1});
  std::array<uint8_t, 3 * 34> contacts{};
  for (int r = 0; r < 3; ++r) {
    contacts[r * 34] = static_cast<uint8_t>(r + 1);
    contacts[r * 34 + 10] = 100;  // last connect
    contacts[r * 34 + 30] = 42;   // bytes pending
  }
  write_scratch("net/CONTACT.NET", contacts);
  write_scratch("net/DEAD.NET", {contacts.data(), 7});
}

std::string screen(const Board& board) {
  show_network_stats(board);
  return take_output();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  reset_door();
  Board board;
  board.config.cfg_data_dir = scratch_dir();
  board.config.cfg_node_number = 7;
  board.config.system_name = "Fuzz BBS";
  board.status.net_version = 38;
  write_scratch("NETWORKS.DAT", in);
  // Both readings get the same bytes, folder and node 7, so a difference can only come from how
  // they read.
  std::vector<Saved> loaded =
      saved_table(load_network_table(scratch_dir() + "NETWORKS.DAT", scratch_dir(), 7));

  board.networks = decode_network_table(in, scratch_dir(), 7);
  std::vector<Saved> decoded = saved_table(board.networks);
  const std::size_t network_count = board.networks.size();
  fuzz_check(loaded.size() == decoded.size(), "the file read and its bytes decoded agree");
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    fuzz_check(loaded[i].name == decoded[i].name && loaded[i].dir == decoded[i].dir &&
                   loaded[i].node == decoded[i].node,
               "the file read and its bytes decoded agree");
  }
  // A partial record at the end does not count: 250 bytes are 2 records, 99 are none and still
  // give one network, 12,800 are 128 and give 127.
  std::size_t records = size / 100;
  fuzz_check(network_count >= 1 && network_count <= 127, "one to 127 networks");
  fuzz_check(network_count == (records == 0 ? 1 : std::min<std::size_t>(records, 127)),
             "one network per whole record");
  for (const Saved& s : decoded) {
    // A field without its terminator ends with the field.
    fuzz_check(
        s.name.size() <= 16 && s.name.find_first_of(std::string(" \0", 2)) == std::string::npos,
        "a name is one word within its 16 bytes");
    // With no whole record the one entry may carry the board's data directory, which no 69-byte
    // field limits.
    fuzz_check(s.dir.size() <= 69 || (records == 0 && s.dir == board.config.cfg_data_dir),
               "a directory stays in its field");
    fuzz_check(s.dir.find('\0') == std::string::npos, "a directory holds no terminator");
  }

  write_network_files();
  // Directories decoded from the input could point anywhere; each network is sent to the folder
  // just written, so that the report finds its files.
  for (NetworkEntry& e : board.networks) e.net_dir = scratch_dir() + "net/";
  set_color_flag(1);
  std::string colored = strip_colors(screen(board));
  set_color_flag(0);
  fuzz_check(strip_colors(screen(board)) == colored, "without colour the text is the same");
  return 0;
}
