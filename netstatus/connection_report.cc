#include "netstatus/connection_report.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"
#include "bbsdata/networks.h"
#include "netstatus/callout_window.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/output.h"
#include "text/clock_text.h"
#include "text/color.h"
#include "text/decimal.h"

namespace {

// The call-out entry that makes contact a row of the report, its node's
// entry looked up by find: the one rule the report and the check count by.
template <class Find>
const CallOutNode* row_call_out(const NetworkEntry& net, const ContactEntry& contact,
                                const Find& find) {
  if (contact.bytes_pending == 0) return nullptr;
  const CallOutNode* node = find(contact.node_number);
  return node != nullptr && !is_hidden_node(*node, net.call_out_rules) ? node : nullptr;
}

// net's rows, to sink. An FTN network's come from its flow files: WWIV
// keeps no CALLOUT.NET for it, and its CONTACT.NET is no record of FTN
// traffic.
template <class Sink>
void rows_of(const NetworkEntry& net, const NetworkTables& tables, LocalClock local, Sink&& sink) {
  ReportRow row;
  row.net = &net;
  if (net.type == NetworkType::ftn) {
    row.ftn = true;
    for (const FtnNode& node : tables.ftn_nodes.records()) {
      row.callable = node.auto_callouts;
      row.address = node.address.data();
      row.bytes = node.bytes_waiting;
      sink(row);
    }
    return;
  }
  const CallOutLookup call_out(tables.call_out.records());
  for (const ContactEntry& contact : tables.contacts.records()) {
    const CallOutNode* match =
        row_call_out(net, contact, [&](uint16_t node) { return call_out.find(node); });
    if (match == nullptr) continue;
    row.callable = is_callable_now(*match, local, net.call_out_rules) != 0;
    row.node = static_cast<int16_t>(contact.node_number);
    row.bytes = contact.bytes_pending;
    row.last_connect = contact.last_connect;
    row.last_transfer = contact.last_transfer;
    row.last_attempt = contact.last_attempt;
    sink(row);
  }
}

template <class Sink>
void all_rows(std::span<const NetworkEntry> networks, LocalClock local, Sink&& sink) {
  for (const NetworkEntry& net : networks) {
    if (net.node_number == 0) continue;
    if (console_hang_up_pending()) return;  // the report will not be seen
    NetworkTables tables;
    std::string err;
    if (!load_network_tables(net, tables, &err)) {
      out_message("%s\r\n", err.c_str());
      continue;
    }
    rows_of(net, tables, local, sink);
  }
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

// Prints rows as the report shows them, built by hand into one line (a
// board of 127 networks of 65,535 nodes has eight million rows): the bytes
// of the row formats "%s%c %s%-10s %5s %s%8lld  %s%16s %s%16s %s%*s\r\n"
// (several networks) and "%s%c%s%5s %s%8lld  %s%16s %s%16s %s%*s\r\n".
class RowPrinter {
 public:
  RowPrinter(bool several, int64_t now)
      : several_(several),
        now_(now),
        mark_(color(12)),
        name_(color(2)),
        bytes_(color(10)),
        connect_(color(11)),
        transfer_(color(14)),
        attempt_(color(13)) {
    line_.reserve(256);
  }

  void operator()(const ReportRow& row) {
    const std::string_view name = row.net->net_name;
    line_.clear();
    line_ += mark_;
    line_ += row.callable ? '*' : ' ';
    if (several_) line_ += ' ';
    line_ += name_;
    if (several_) {
      line_ += name;
      pad(10, name.size());
      line_ += ' ';
    }
    char text[64];
    if (!row.ftn) {
      right(5, {text, write_signed_decimal(text, row.node)});
    } else if (row.address.size() <= 5) {
      right(5, row.address);
    } else {
      // An address wider than the node column stands on a line of its own
      // there, and the row goes on below it, every column in its place:
      // widening the column would push the rows past 80 columns.
      const std::size_t before = several_ ? 3 + std::max<std::size_t>(10, name.size()) : 1;
      line_ += row.address;
      line_ += "\r\n";
      line_.append(before + 5, ' ');
    }
    line_ += ' ';
    line_ += bytes_;
    right(8, {text, write_signed_decimal(text, row.bytes)});
    line_ += "  ";
    // An FTN node keeps no times: "n/a" in the middle of the 16 columns an
    // age takes, the blanks after the last one left out.
    age(connect_, row.ftn, row.last_connect, 16);
    line_ += ' ';
    age(transfer_, row.ftn, row.last_transfer, 16);
    line_ += ' ';
    age(attempt_, row.ftn, row.last_attempt, row.ftn ? 9 : 16);
    line_ += "\r\n";
    out_write(line_.data(), line_.size());
  }

 private:
  void pad(std::size_t width, std::size_t used) {
    if (used < width) line_.append(width - used, ' ');
  }
  void right(std::size_t width, std::string_view text) {
    pad(width, text.size());
    line_ += text;
  }
  static std::string color(int attribute) {
    ColorBuffer buffer;
    return color_sequence(attribute, buffer);
  }
  void age(const std::string& color, bool ftn, uint32_t stamp, std::size_t width) {
    line_ += color;
    if (ftn) {
      right(width, width == 16 ? "n/a       " : "n/a");
      return;
    }
    char text[sizeof(ElapsedBuffer)];
    right(width, {text, write_elapsed(text, stamp, now_)});
  }

  bool several_;
  int64_t now_;
  std::string mark_, name_, bytes_, connect_, transfer_, attempt_;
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
  return row_call_out(
      net, contact, [&](uint16_t node) { return find_call_out(tables.call_out.records(), node); });
}

void network_report_rows(const NetworkEntry& net, const NetworkTables& tables, LocalClock local,
                         const ReportRowSink& sink) {
  rows_of(net, tables, local, sink);
}

void visit_report_rows(std::span<const NetworkEntry> networks, LocalClock local,
                       const ReportRowSink& sink) {
  all_rows(networks, local, sink);
}

std::optional<int64_t> dead_net_size(const NetworkEntry& net) {
  FilePtr f = open_file(find_host_file(net.net_dir, "DEAD.NET").path, "rb");
  if (!f) return std::nullopt;
  return file_length(f.get());
}

void show_connection_status(std::span<const NetworkEntry> networks) {
  if (networks.size() == 1 && networks[0].node_number == 0) return;
  const bool several = networks.size() > 1;
  out_printf("\n\r");
  print_headings(several);

  // One present for the whole report, so that every row is aged and
  // marked alike.
  const int64_t now = clock_now();
  const LocalClock local = clock_local();
  bool shown = false;
  RowPrinter printer(several, now);
  all_rows(networks, local, [&](const ReportRow& row) {
    shown = true;
    printer(row);
  });
  for (const NetworkEntry& net : networks) {
    if (net.node_number != 0) print_dead_line(net, several, shown);
  }
  if (!shown) out_printf("--NONE--");
  out_printf("\r\n");
}
