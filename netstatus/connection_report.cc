#include "netstatus/connection_report.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"
#include "bbsdata/networks.h"
#include "netstatus/callout_window.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/output.h"
#include "text/clock_text.h"
#include "text/color.h"

namespace {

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

// Prints rows as the report shows them, through the row formats
// themselves: a real board has a handful of rows.
class RowPrinter {
 public:
  RowPrinter(bool several, int64_t now) : several_(several), now_(now) {
    color_sequence(12, mark_);
    color_sequence(2, name_);
    color_sequence(10, bytes_);
    color_sequence(11, connect_);
    color_sequence(14, transfer_);
    color_sequence(13, attempt_);
  }

  void operator()(const ReportRow& row) {
    const char* const name = row.net->net_name.c_str();
    std::string node;
    if (!row.ftn) {
      node = std::to_string(row.node);
    } else if (row.address.size() <= 5) {
      node = row.address;
    } else {
      // An address wider than the node column stands on a line of its own
      // there, and the row goes on below it, every column in its place:
      // widening the column would push the rows past 80 columns.
      const std::size_t before = several_ ? 3 + std::max<std::size_t>(10, std::strlen(name)) : 1;
      node = row.address + "\r\n" + std::string(before + 5, ' ');
    }
    // An FTN node keeps no times: "n/a" in the middle of the 16 columns an
    // age takes, the blanks after the last one left out.
    ElapsedBuffer connect, transfer, attempt;
    const char* const ages[3] = {
        row.ftn ? "n/a       " : format_elapsed(connect, row.last_connect, now_),
        row.ftn ? "n/a       " : format_elapsed(transfer, row.last_transfer, now_),
        row.ftn ? "n/a" : format_elapsed(attempt, row.last_attempt, now_)};
    const int last_width = row.ftn ? 9 : 16;
    const char mark = row.callable ? '*' : ' ';
    if (several_) {
      out_printf("%s%c %s%-10s %5s %s%8" PRId64 "  %s%16s %s%16s %s%*s\r\n", mark_.data(), mark,
                 name_.data(), name, node.c_str(), bytes_.data(), row.bytes, connect_.data(),
                 ages[0], transfer_.data(), ages[1], attempt_.data(), last_width, ages[2]);
    } else {
      out_printf("%s%c%s%5s %s%8" PRId64 "  %s%16s %s%16s %s%*s\r\n", mark_.data(), mark,
                 name_.data(), node.c_str(), bytes_.data(), row.bytes, connect_.data(), ages[0],
                 transfer_.data(), ages[1], attempt_.data(), last_width, ages[2]);
    }
  }

 private:
  bool several_;
  int64_t now_;
  ColorBuffer mark_, name_, bytes_, connect_, transfer_, attempt_;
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
