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
#include "netstatus/callout_window.h"
#include "text/clock_text.h"
#include "text/color.h"
#include "text/decimal.h"

namespace {

// net's rows, to sink; false when memory ran out loading its tables. An
// FTN network's come from its flow files: WWIV keeps no CALLOUT.NET for
// it, and its CONTACT.NET is no record of FTN traffic.
template <class Sink>
bool network_rows(const NetworkEntry& net, NetworkTables& tables, LocalClock local, Sink&& sink) {
  constexpr LoadStatus kNoMemory = LoadStatus::out_of_memory;
  ReportRow row;
  row.net = &net;
  if (net.type == NetworkType::ftn) {
    if (need_ftn_nodes(net, tables) == kNoMemory) return false;
    row.ftn = true;
    for (const FtnNode& node : tables.ftn_nodes.records()) {
      row.callable = node.auto_callouts;
      row.address = node.address.data();
      row.bytes = node.bytes_waiting;
      sink(row);
    }
    return true;
  }
  if (need_call_out(net, tables) == kNoMemory || need_contacts(net, tables) == kNoMemory) {
    return false;
  }
  for (const ContactEntry& contact : tables.contacts.records()) {
    const CallOutNode* match = report_row_call_out(net, tables, contact);
    if (match == nullptr) continue;
    row.callable = is_callable_now(*match, local, net.call_out_rules) != 0;
    row.node = static_cast<int16_t>(contact.node_number);
    row.bytes = contact.bytes_pending;
    row.last_connect = contact.last_connect;
    row.last_transfer = contact.last_transfer;
    row.last_attempt = contact.last_attempt;
    sink(row);
  }
  return true;
}

template <class Sink>
LoadStatus all_rows(std::span<const NetworkEntry> networks, NetworkTableCache& cache,
                    LocalClock local, Sink&& sink) {
  for (const NetworkEntry& net : networks) {
    if (net.node_number == 0) continue;
    if (!network_rows(net, network_tables(cache, net), local, sink))
      return LoadStatus::out_of_memory;
  }
  return LoadStatus::loaded;
}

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
  // Text right-justified in width columns, never cut ("%5s").
  void right(const char* s, std::size_t n, std::size_t width) {
    if (n < width) pad(width - n);
    text(s, n);
  }
  // A decimal right-justified in width columns ("%5d", "%8ld").
  void number(int64_t v, std::size_t width) {
    char digits[20];
    right(digits, write_signed_decimal(digits, v), width);
  }
  // An age right-justified in 16 columns ("%16s").
  void age(uint32_t stamp, int64_t now) {
    char buf[sizeof(ElapsedBuffer)];
    std::size_t n = write_elapsed(buf, stamp, now);
    right(buf, n, 16);
  }
  // No age: "n/a" in the middle of the 16 columns an age takes, the blanks
  // after it left out at the end of the line.
  void no_age(bool last) {
    pad(6);
    text("n/a", 3);
    if (!last) pad(7);
  }
};

// Prints rows as the report shows them, one network's name and colours
// measured once.
class RowPrinter {
 public:
  RowPrinter(bool several, int64_t now) : several_(several), now_(now) {
    color_sequence(12, mark_);
    color_sequence(2, name_);
    color_sequence(10, bytes_);
    color_sequence(11, connect_);
    color_sequence(14, transfer_);
    color_sequence(13, attempt_);
    mark_length_ = std::strlen(mark_.data());
    name_color_ = std::strlen(name_.data());
    bytes_color_ = std::strlen(bytes_.data());
    connect_color_ = std::strlen(connect_.data());
    transfer_color_ = std::strlen(transfer_.data());
    attempt_color_ = std::strlen(attempt_.data());
  }

  void operator()(const ReportRow& row) {
    if (row.net != net_) start_network(*row.net);
    RowWriter w{line_.data()};
    w.text(mark_.data(), mark_length_);
    *w.p++ = row.callable ? '*' : ' ';
    if (several_) *w.p++ = ' ';
    w.text(name_.data(), name_color_);
    if (several_) {
      w.text(net_->net_name.data(), name_length_);
      if (name_length_ < 10) w.pad(10 - name_length_);
      *w.p++ = ' ';
    }
    if (row.ftn) {
      // An address wider than the node column stands on a line of its own
      // there, and the row goes on below it, every column in its place:
      // widening the column would push the rows past 80 columns.
      const std::size_t length = row.address.size();
      if (length > 5) {
        w.text(row.address.data(), length);
        w.text("\r\n", 2);
        w.pad(several_ ? 19 : 6);
      } else {
        w.right(row.address.data(), length, 5);
        *w.p++ = ' ';
      }
    } else {
      w.number(row.node, 5);
      *w.p++ = ' ';
    }
    w.text(bytes_.data(), bytes_color_);
    w.number(row.bytes, 8);
    w.pad(2);
    const auto age = [&](uint32_t stamp, bool last) {
      if (row.ftn) {
        w.no_age(last);
      } else {
        w.age(stamp, now_);
      }
    };
    w.text(connect_.data(), connect_color_);
    age(row.last_connect, false);
    *w.p++ = ' ';
    w.text(transfer_.data(), transfer_color_);
    age(row.last_transfer, false);
    *w.p++ = ' ';
    w.text(attempt_.data(), attempt_color_);
    age(row.last_attempt, true);
    w.text("\r\n", 2);
    out_write(line_.data(), static_cast<std::size_t>(w.p - line_.data()));
  }

 private:
  void start_network(const NetworkEntry& net) {
    net_ = &net;
    name_length_ = std::strlen(net.net_name.c_str());
    // Six colours of at most 15 bytes, three ages of at most 47, the name,
    // an address of at most 23 and its line end, and fewer than 60 bytes
    // besides.
    const std::size_t room = 6 * 15 + 3 * 47 + 60 + name_length_ + 23;
    if (line_.size() < room) line_.resize(room);
  }

  bool several_;
  int64_t now_;
  ColorBuffer mark_, name_, bytes_, connect_, transfer_, attempt_;
  std::size_t mark_length_, name_color_, bytes_color_, connect_color_, transfer_color_,
      attempt_color_;
  const NetworkEntry* net_ = nullptr;
  std::size_t name_length_ = 0;
  std::string line_;
};

void print_dead_line(const NetworkEntry& net, bool several, bool& shown) {
  const std::optional<int64_t> length = dead_net_size(net);
  if (!length) return;
  shown = true;
  ColorBuffer name, label, size;
  color_sequence(2, name);
  color_sequence(9, label);
  color_sequence(10, size);
  if (several) {
    out_printf("  %s%-10s  %sDEAD %s%8" PRId64 "\r\n", name.data(), net.net_name.c_str(),
               label.data(), size.data(), *length);
  } else {
    out_printf("  %sDEAD %s%8" PRId64 "\r\n", label.data(), size.data(), *length);
  }
}

}  // namespace

const CallOutNode* report_row_call_out(const NetworkEntry& net, const NetworkTables& tables,
                                       const ContactEntry& contact) {
  if (contact.bytes_pending == 0) return nullptr;
  const CallOutNode* node = find_call_out(tables.call_out.records(), contact.node_number);
  return node != nullptr && !is_hidden_node(*node, net.call_out_rules) ? node : nullptr;
}

LoadStatus visit_report_rows(std::span<const NetworkEntry> networks, NetworkTableCache& cache,
                             LocalClock local, const ReportRowSink& sink) {
  return all_rows(networks, cache, local, sink);
}

std::optional<int64_t> dead_net_size(const NetworkEntry& net) {
  FilePtr f = open_file(find_host_file(net.net_dir, "DEAD.NET").path, "rb");
  if (!f) return std::nullopt;
  return file_length(f.get());
}

LoadStatus show_connection_status(std::span<const NetworkEntry> networks,
                                  NetworkTableCache& cache) {
  if (networks.size() == 1 && networks[0].node_number == 0) return LoadStatus::loaded;
  const bool several = networks.size() > 1;
  out_printf("\n\r");
  print_headings(several);

  // One present for the whole report, so that every row is aged and
  // marked alike.
  const int64_t now = clock_now();
  const LocalClock local = clock_local();
  bool shown = false;
  RowPrinter printer(several, now);
  const LoadStatus rows = all_rows(networks, cache, local, [&](const ReportRow& row) {
    shown = true;
    printer(row);
  });
  if (rows == LoadStatus::out_of_memory) return rows;
  for (const NetworkEntry& net : networks) {
    if (net.node_number != 0) print_dead_line(net, several, shown);
  }
  if (!shown) out_printf("--NONE--");
  out_printf("\r\n");
  return LoadStatus::loaded;
}
