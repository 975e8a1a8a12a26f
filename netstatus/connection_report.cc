#include "netstatus/connection_report.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"
#include "bbsdata/networks.h"
#include "console/clock.h"
#include "console/output.h"
#include "netstatus/call_out.h"
#include "netstatus/callout_window.h"
#include "netstatus/contacts.h"
#include "text/clock_text.h"
#include "text/color.h"

namespace {

struct RowColors {
  ColorBuffer mark, name, bytes, connect, transfer, attempt;
  RowColors() {
    color_sequence(12, mark);
    color_sequence(2, name);
    color_sequence(10, bytes);
    color_sequence(11, connect);
    color_sequence(14, transfer);
    color_sequence(13, attempt);
  }
};

void print_headings(bool several) {
  ColorBuffer heading;
  color_sequence(6, heading);
  if (several) {
    out_printf("%s  Network   Net     Bytes              Time       Since       Last       \r\n",
               heading.data());
    out_printf("%s    Name    Node   Pending      Connect          Transfer         Attempt\r\n",
               heading.data());
  } else {
    out_printf("%s Net     Bytes              Time       Since       Last       \r\n",
               heading.data());
    out_printf("%s Node   Pending      Connect          Transfer         Attempt\r\n",
               heading.data());
  }
}

// The current network's rows; false when memory ran out loading its tables.
bool print_rows(bool several, const RowColors& c, int64_t now, bool& shown) {
  NetworkEntry& net = *current_entry();  // the caller has just selected it
  if (!net.call_out_table || !net.contact_table) {
    const NetworkFiles files = network_files(net.net_dir);
    constexpr LoadStatus kNoMemory = LoadStatus::out_of_memory;
    if (!net.call_out_table && load_call_out(net, files.call_out.path) == kNoMemory) return false;
    if (!net.contact_table && load_contacts(net, files.contacts.path) == kNoMemory) return false;
  }
  for (int32_t i = 0; i < net.contact_count; ++i) {
    const ContactEntry& contact = net.contact_table.get()[i];
    int32_t pending = contact_bytes_pending(contact);
    if (pending == 0) continue;
    int32_t match = find_call_out(net, contact_node_number(contact));
    if (match < 0) continue;
    char mark = is_callable_now(match) != 0 ? '*' : ' ';
    int node = static_cast<int16_t>(contact_node_number(contact));
    ElapsedBuffer connect, transfer, attempt;
    format_elapsed_at(connect, contact_last_connect(contact), now);
    format_elapsed_at(transfer, contact_last_transfer(contact), now);
    format_elapsed_at(attempt, contact_last_attempt(contact), now);
    shown = true;
    if (several) {
      out_printf("%s%c %s%-10s %5d %s%8ld  %s%16s %s%16s %s%16s\r\n", c.mark.data(), mark,
                 c.name.data(), current_net_name, node, c.bytes.data(), static_cast<long>(pending),
                 c.connect.data(), connect.data(), c.transfer.data(), transfer.data(),
                 c.attempt.data(), attempt.data());
    } else {
      out_printf("%s%c%s%5d %s%8ld  %s%16s %s%16s %s%16s\r\n", c.mark.data(), mark, c.name.data(),
                 node, c.bytes.data(), static_cast<long>(pending), c.connect.data(), connect.data(),
                 c.transfer.data(), transfer.data(), c.attempt.data(), attempt.data());
    }
  }
  return true;
}

void print_dead_line(bool several, bool& shown) {
  FilePtr f = open_file(find_host_file(current_net_dir, "DEAD.NET").path, "rb");
  if (!f) return;
  int64_t length = file_length(f.get());
  f.reset();
  shown = true;
  ColorBuffer name, label, size;
  color_sequence(2, name);
  color_sequence(9, label);
  color_sequence(10, size);
  if (several) {
    out_printf("  %s%-10s  %sDEAD %s%8" PRId64 "\r\n", name.data(), current_net_name, label.data(),
               size.data(), length);
  } else {
    out_printf("  %sDEAD %s%8" PRId64 "\r\n", label.data(), size.data(), length);
  }
}

}  // namespace

bool show_connection_status() {
  if (network_count == 1 && network_table[0].node_number == 0) return true;
  const bool several = network_count > 1;
  out_printf("\n\r");
  print_headings(several);

  // One present for the whole report, so that every row is aged alike.
  const int64_t now = clock_now();
  const RowColors colors;
  bool shown = false;
  for (int16_t i = 0; i < network_count; ++i) {
    select_network(i);
    if (current_node == 0) continue;
    if (!print_rows(several, colors, now, shown)) return false;
  }
  for (int16_t i = 0; i < network_count; ++i) {
    select_network(i);
    if (current_node == 0) continue;
    print_dead_line(several, shown);
  }
  if (!shown) out_printf("--NONE--");
  out_printf("\r\n");
  return true;
}
