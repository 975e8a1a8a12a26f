#include "netstatus/connection_report.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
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

// Row text, written by hand rather than through printf: the report may
// have hundreds of thousands of rows, and the format's interpretation was
// most of their cost. The bytes are those of the row formats.
struct RowWriter {
  char* p;
  void text(const char* s, std::size_t n) {
    std::memcpy(p, s, n);
    p += n;
  }
  void pad(std::size_t n) {
    std::memset(p, ' ', n);
    p += n;
  }
  // A decimal right-justified in width columns ("%5d", "%8ld").
  void number(int64_t v, std::size_t width) {
    char digits[21];
    std::size_t n = 0;
    if (v < 0) digits[n++] = '-';
    n += write_decimal(digits + n, v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
    if (n < width) pad(width - n);
    text(digits, n);
  }
  // An age right-justified in 16 columns ("%16s").
  void age(uint32_t stamp, int64_t now) {
    char buf[sizeof(ElapsedBuffer)];
    std::size_t n = write_elapsed(buf, stamp, now);
    if (n < 16) pad(16 - n);
    text(buf, n);
  }
};

// net's rows; false when memory ran out loading its tables.
bool print_rows(NetworkEntry& net, bool several, const RowColors& c, int64_t now,
                LocalClock local, bool& shown) {
  if (!net.call_out_table.loaded() || !net.contact_table.loaded()) {
    const NetworkFiles files = network_files(net.net_dir);
    constexpr LoadStatus kNoMemory = LoadStatus::out_of_memory;
    if (!net.call_out_table.loaded() && load_call_out(net, files.call_out.path) == kNoMemory) {
      return false;
    }
    if (!net.contact_table.loaded() && load_contacts(net, files.contacts.path) == kNoMemory) {
      return false;
    }
  }
  const char* name = net.net_name.c_str();
  const std::size_t name_length = std::strlen(name);
  const std::size_t mark_length = std::strlen(c.mark.data()), name_color = std::strlen(c.name.data()),
                    bytes_color = std::strlen(c.bytes.data()),
                    connect_color = std::strlen(c.connect.data()),
                    transfer_color = std::strlen(c.transfer.data()),
                    attempt_color = std::strlen(c.attempt.data());
  // Six colours of at most 15 bytes, three ages of at most 47, the name,
  // and fewer than 40 bytes besides.
  std::string line_buffer(6 * 15 + 3 * 47 + 40 + name_length, '\0');
  char* const line = line_buffer.data();
  for (const ContactEntry& contact : net.contact_table.records()) {
    const CallOutNode* match = report_row_call_out(net, contact);
    if (match == nullptr) continue;
    shown = true;
    RowWriter w{line};
    w.text(c.mark.data(), mark_length);
    *w.p++ = is_callable_now(*match, local) != 0 ? '*' : ' ';
    if (several) *w.p++ = ' ';
    w.text(c.name.data(), name_color);
    if (several) {
      w.text(name, name_length);
      if (name_length < 10) w.pad(10 - name_length);
      *w.p++ = ' ';
    }
    w.number(static_cast<int16_t>(contact.node_number), 5);
    *w.p++ = ' ';
    w.text(c.bytes.data(), bytes_color);
    w.number(contact.bytes_pending, 8);
    w.pad(2);
    w.text(c.connect.data(), connect_color);
    w.age(contact.last_connect, now);
    *w.p++ = ' ';
    w.text(c.transfer.data(), transfer_color);
    w.age(contact.last_transfer, now);
    *w.p++ = ' ';
    w.text(c.attempt.data(), attempt_color);
    w.age(contact.last_attempt, now);
    w.text("\r\n", 2);
    out_write(line, static_cast<std::size_t>(w.p - line));
  }
  return true;
}

void print_dead_line(const NetworkEntry& net, bool several, bool& shown) {
  FilePtr f = open_file(find_host_file(net.net_dir, "DEAD.NET").path, "rb");
  if (!f) return;
  int64_t length = file_length(f.get());
  f.reset();
  shown = true;
  ColorBuffer name, label, size;
  color_sequence(2, name);
  color_sequence(9, label);
  color_sequence(10, size);
  if (several) {
    out_printf("  %s%-10s  %sDEAD %s%8" PRId64 "\r\n", name.data(), net.net_name.c_str(),
               label.data(), size.data(), length);
  } else {
    out_printf("  %sDEAD %s%8" PRId64 "\r\n", label.data(), size.data(), length);
  }
}

}  // namespace

const CallOutNode* report_row_call_out(const NetworkEntry& net, const ContactEntry& contact) {
  return contact.bytes_pending != 0 ? find_call_out(net, contact.node_number) : nullptr;
}

LoadStatus show_connection_status(std::span<NetworkEntry> networks) {
  if (networks.size() == 1 && networks[0].node_number == 0) return LoadStatus::loaded;
  const bool several = networks.size() > 1;
  out_printf("\n\r");
  print_headings(several);

  // One present for the whole report, so that every row is aged and
  // marked alike.
  const int64_t now = clock_now();
  const LocalClock local = clock_local();
  const RowColors colors;
  bool shown = false;
  for (NetworkEntry& net : networks) {
    if (net.node_number == 0) continue;
    if (!print_rows(net, several, colors, now, local, shown)) return LoadStatus::out_of_memory;
  }
  for (const NetworkEntry& net : networks) {
    if (net.node_number != 0) print_dead_line(net, several, shown);
  }
  if (!shown) out_printf("--NONE--");
  out_printf("\r\n");
  return LoadStatus::loaded;
}
