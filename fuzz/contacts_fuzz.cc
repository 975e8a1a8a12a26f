// CONTACT.NET with its network's CALLOUT.NET, loaded as the door does and
// shown by the connection report, for one network or two.
//
// Input: a flags byte (bit 0: two networks, bit 1: a DEAD.NET, bit 2:
// colour), the present (32 bits, seconds since 1970), CALLOUT.NET's length
// (16 bits), CALLOUT.NET's bytes, then CONTACT.NET's bytes (the rest).
// Numbers are little-endian.
#include <cstring>
#include <string>
#include <vector>

#include "bbsdata/networks.h"
#include "fuzz/harness.h"
#include "netstatus/call_out.h"
#include "netstatus/connection_report.h"
#include "netstatus/contacts.h"
#include "netstatus/network_tables.h"
#include "platform/clock.h"
#include "text/color.h"

namespace {

std::vector<uint8_t> network_record(const char* name, const std::string& dir, uint16_t node) {
  std::vector<uint8_t> r(100, 0);
  std::memcpy(r.data() + 1, name, std::strlen(name));
  std::memcpy(r.data() + 17, dir.data(), std::min<std::size_t>(dir.size(), 68));
  r[86] = static_cast<uint8_t>(node);
  r[87] = static_cast<uint8_t>(node >> 8);
  return r;
}

std::size_t count_lines(const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t flags = take_u8(in);
  const int64_t now = take_u32(in);
  const uint16_t call_out_size = take_u16(in);
  Input call_out = in.first(std::min<std::size_t>(call_out_size, in.size()));
  Input contacts = in.subspan(call_out.size());

  reset_door(now);
  const bool two = (flags & 1) != 0;
  const bool dead = (flags & 2) != 0;
  set_color_flag((flags & 4) != 0 ? 1 : 0);
  write_scratch("CALLOUT.NET", call_out);
  write_scratch("CONTACT.NET", contacts);
  if (dead) {
    write_scratch("DEAD.NET", call_out);
  } else {
    remove_scratch("DEAD.NET");
  }
  const std::string& dir = scratch_dir();
  std::vector<uint8_t> table = network_record("Fuzznet", dir, 1);
  if (two) {
    std::vector<uint8_t> second = network_record("Othernet", dir, 2);
    table.insert(table.end(), second.begin(), second.end());
  }
  std::vector<NetworkEntry> networks = decode_network_table(table, "", 0);
  for (NetworkEntry& net : networks) net.net_dir = dir;

  show_connection_status(networks);
  std::string report = strip_colors(take_output());

  // What the report must show, from the tables as a network loads them:
  // the records with bytes pending or a last transfer, as stored and in
  // file order; a row for each with bytes pending and a call-out entry.
  std::size_t rows = 0;
  for (const NetworkEntry& net : networks) {
    NetworkTables loaded;
    std::string err;
    fuzz_check(load_network_tables(net, loaded, &err), "files within their bounds load");
    fuzz_check(loaded.contacts.loaded() && loaded.call_out.loaded(), "both tables loaded");
    std::size_t kept = 0;
    for (std::size_t at = 0; at + 34 <= contacts.size(); at += 34) {
      const ContactEntry want = decode_contact(contacts.subspan(at, 34));
      if (want.bytes_pending == 0 && want.last_transfer == 0) continue;
      fuzz_check(kept < loaded.contacts.rows.size(), "every record with traffic is kept");
      const ContactEntry& c = loaded.contacts.rows[kept++];
      fuzz_check(
          std::memcmp(&c, &want, sizeof c) == 0 ||
              (c.node_number == want.node_number && c.last_connect == want.last_connect &&
               c.last_transfer == want.last_transfer && c.last_attempt == want.last_attempt &&
               c.bytes_pending == want.bytes_pending && c.bytes_sent == want.bytes_sent &&
               c.bytes_received == want.bytes_received && c.failed_calls == want.failed_calls),
          "records as stored, in file order");
      if (want.bytes_pending != 0 && find_call_out(loaded.call_out.records(), c.node_number))
        ++rows;
    }
    fuzz_check(kept == loaded.contacts.rows.size(), "only records with traffic are kept");
  }
  const std::size_t dead_lines = dead ? networks.size() : 0;
  fuzz_check(count_lines(report) == 3 + rows + dead_lines,
             "a row per pending contact with an entry");
  fuzz_check((report.find("--NONE--") != std::string::npos) == (rows + dead_lines == 0),
             "--NONE-- exactly when nothing was shown");
  return 0;
}
