// NETWORKS.DAT, loaded from a file as the door does and shown on the
// network screen, whose report finds a few files for every network.
#include <array>
#include <string>
#include <vector>

#include "bbsdata/networks.h"
#include "bbsdata/system_data.h"
#include "door/drop_file.h"
#include "fuzz/harness.h"
#include "screens/network_stats.h"
#include "screens/screen.h"

namespace {

struct Saved {
  std::string name, dir;
  uint16_t node;
};

std::vector<Saved> saved_table() {
  std::vector<Saved> t;
  for (int16_t i = 0; i < network_count; ++i) {
    const NetworkEntry& e = network_table[static_cast<std::size_t>(i)];
    t.push_back({e.net_name, e.net_dir, e.node_number});
  }
  return t;
}

// Each network's report reads these: two call-out entries, three contact
// records with traffic pending, and a DEAD.NET.
void write_network_files() {
  static const char kCallOut[] = "@1 (8)17 @2 + @3";
  write_scratch("net/CALLOUT.NET", {reinterpret_cast<const uint8_t*>(kCallOut), sizeof kCallOut - 1});
  std::array<uint8_t, 3 * 34> contacts{};
  for (int r = 0; r < 3; ++r) {
    contacts[r * 34] = static_cast<uint8_t>(r + 1);
    contacts[r * 34 + 10] = 100;  // last connect
    contacts[r * 34 + 30] = 42;   // bytes pending
  }
  write_scratch("net/CONTACT.NET", contacts);
  write_scratch("net/DEAD.NET", {contacts.data(), 7});
}

std::string screen() {
  fuzz_check(show_network_stats() == kKeepRunning, "the network screen ends");
  fuzz_check(current_network == network_count - 1, "the last network stays selected");
  return take_output();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  reset_door();
  system_config.cfg_data_dir = scratch_dir();
  system_config.cfg_node_number = 7;
  system_config.system_name = "Fuzz BBS";
  system_status.net_version = 38;
  write_scratch("NETWORKS.DAT", in);
  load_network_table(scratch_dir() + "NETWORKS.DAT");
  std::vector<Saved> loaded = saved_table();

  set_network_table(in, true);
  std::vector<Saved> decoded = saved_table();
  fuzz_check(loaded.size() == decoded.size(), "the file read and its bytes decoded agree");
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    fuzz_check(loaded[i].name == decoded[i].name && loaded[i].dir == decoded[i].dir &&
                   loaded[i].node == decoded[i].node,
               "the file read and its bytes decoded agree");
  }
  std::size_t records = size / 100;
  fuzz_check(network_count >= 1 && network_count <= 127, "one to 127 networks");
  fuzz_check(static_cast<std::size_t>(network_count) == (records == 0 ? 1 : std::min<std::size_t>(records, 127)),
             "one network per whole record");
  fuzz_check(current_network == 0 && current_node == network_table[0].node_number,
             "the first network is selected");
  for (const Saved& s : decoded) {
    // A field without its terminator ends with the field.
    fuzz_check(s.name.size() <= 16 && s.name.find_first_of(std::string(" \0", 2)) == std::string::npos,
               "a name is one word within its 16 bytes");
    fuzz_check(s.dir.size() <= 69 || (records == 0 && s.dir == system_config.cfg_data_dir),
               "a directory stays in its field");
    fuzz_check(s.dir.find('\0') == std::string::npos, "a directory holds no terminator");
  }
  for (const NetworkEntry& e : network_table) {
    fuzz_check(!e.call_out_table && !e.contact_table && e.call_out_count == 0 && e.contact_count == 0,
               "reserved bytes never show up as tables");
  }

  write_network_files();
  for (int16_t i = 0; i < network_count; ++i) {
    network_table[static_cast<std::size_t>(i)].net_dir = scratch_dir() + "net/";
  }
  select_network(0);
  drop_info.ansi_flag = 1;
  std::string colored = strip_colors(screen());
  // The tables stay loaded: the second showing reads them again from memory.
  drop_info.ansi_flag = 0;
  fuzz_check(strip_colors(screen()) == colored, "without colour the text is the same");
  return 0;
}
