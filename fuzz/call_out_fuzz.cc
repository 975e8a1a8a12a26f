// CALLOUT.NET: the parser checked against a plain reading of the marker
// rules, the file loaded as the door does, the node look-up, the call-out
// window test at many times of the week, and the report's rows and marks.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bbsdata/alloc.h"
#include "bbsdata/networks.h"
#include "console/clock.h"
#include "door/drop_file.h"
#include "fuzz/harness.h"
#include "netstatus/call_out.h"
#include "netstatus/callout_window.h"
#include "netstatus/connection_report.h"

namespace {

// The marker rules read one byte at a time, numbers through strtol on a
// terminated copy of the text.
std::vector<CallOutEntry> reference_parse(Input text) {
  std::string buf(reinterpret_cast<const char*>(text.data()), text.size());
  const char* s = buf.c_str();
  const std::size_t n = buf.size();
  std::vector<CallOutEntry> entries;
  entries.reserve(n / 2 + 1);
  CallOutEntry* cur = nullptr;
  auto number = [&](std::size_t at) { return std::strtol(s + at, nullptr, 10); };
  std::size_t i = 0;
  while (i < n) {
    const char c = s[i];
    if (c == '@') {
      CallOutEntry e{};
      e.node_number = static_cast<uint16_t>(number(i + 1));
      e.min_hour = 255;
      e.max_hour = 255;
      entries.push_back(e);
      cur = &entries.back();
    } else if (c == '"') {
      std::size_t start = i + 1, len = 0;
      while (len < 19 && start + len < n && s[start + len] != '"') ++len;
      if (cur != nullptr) {
        cur->quoted_text.fill(0);
        std::memcpy(cur->quoted_text.data(), s + start, len);
      }
      i = start + len;
      if (i < n) ++i;  // the closing quote, or the 20th byte
      continue;
    } else if (cur != nullptr) {
      const char* flags = "&-=+~;^";
      const uint16_t bits[] = {1, 2, 4, 8, 16, 64, 128};
      const char* flag = c != '\0' ? std::strchr(flags, c) : nullptr;
      if (flag != nullptr) {
        cur->option_bits = static_cast<uint16_t>(cur->option_bits | bits[flag - flags]);
      } else if (c == '%') {
        cur->percent_value = static_cast<uint8_t>(number(i + 1));
      } else if (c == '/') {
        cur->slash_value = static_cast<uint8_t>(number(i + 1));
      } else if (c == '(') {
        cur->min_hour = static_cast<uint8_t>(number(i + 1));
      } else if (c == ')') {
        cur->max_hour = static_cast<uint8_t>(number(i + 1));
      } else if (c == '!') {
        cur->option_bits = static_cast<uint16_t>(cur->option_bits | 32);
        uint8_t v = static_cast<uint8_t>(number(i + 1));
        cur->exclam_value = v == 0 ? 1 : v;
      }
    }
    ++i;
  }
  return entries;
}

bool same(const CallOutEntry& a, const CallOutEntry& b) {
  return a.node_number == b.node_number && a.percent_value == b.percent_value &&
         a.option_bits == b.option_bits && a.slash_value == b.slash_value &&
         a.min_hour == b.min_hour && a.max_hour == b.max_hour && a.quoted_text == b.quoted_text &&
         a.exclam_value == b.exclam_value;
}

void check_window(const CallOutEntry& e) {
  const bool never = (e.option_bits & (8 | 16)) != 0;
  const bool no_limits = (e.option_bits & (2 | 4 | 8 | 16)) == 0 &&
                         (e.min_hour >= 128 || e.max_hour >= 128 || e.min_hour == e.max_hour);
  for (int day = 0; day < 7; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      for (int minute : {0, 11, 12, 30, 31, 59}) {
        int r = is_callable_at(e, LocalClock{day, hour, minute});
        fuzz_check(r == 0 || r == 1, "the window test answers 0 or 1");
        fuzz_check(!never || r == 0, "bits 8 and 16 forbid every call");
        fuzz_check(!no_limits || r == 1, "without bits or a window every time is callable");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input text(data, size);
  reset_door();
  int64_t markers = count_call_out_markers(text);
  int64_t ats = 0;
  for (uint8_t b : text) ats += b == '@';
  fuzz_check(markers == ats, "the counting pass counts every '@'");

  std::vector<CallOutEntry> table(static_cast<std::size_t>(markers) + 2);
  int64_t begun = parse_call_out(text, table);
  std::vector<CallOutEntry> expected = reference_parse(text);
  fuzz_check(begun >= 0 && begun <= markers, "no more entries than '@' bytes");
  fuzz_check(static_cast<std::size_t>(begun) == expected.size(), "as many entries as the rules begin");
  for (int64_t i = 0; i < begun; ++i) {
    fuzz_check(same(table[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)]),
               "each entry as the marker rules make it");
  }

  // The door's own path: one network whose folder holds the file.
  std::vector<uint8_t> record(100, 0);
  std::memcpy(record.data() + 1, "Fuzznet", 7);
  std::string dir = scratch_dir();
  std::memcpy(record.data() + 17, dir.data(), std::min<std::size_t>(dir.size(), 68));
  record[86] = 1;
  set_network_table(record, true);
  network_table[0].net_dir = dir;
  select_network(0);
  write_scratch("CALLOUT.NET", text);
  fuzz_check(load_call_out(network_table[0], dir + "CALLOUT.NET") == LoadStatus::loaded,
             "the file loads");
  NetworkEntry& net = network_table[0];
  fuzz_check(net.call_out_table != nullptr && net.call_out_count == begun,
             "the loaded table holds the entries begun");
  for (int32_t i = 0; i < net.call_out_count; ++i) {
    fuzz_check(same(net.call_out_table.get()[i], expected[static_cast<std::size_t>(i)]),
               "the loaded entries are the parsed ones");
  }

  // The look-up finds the last entry of a node, for every node listed and
  // for a few that are not.
  for (std::size_t i = 0; i < expected.size() && i < 64; ++i) {
    uint16_t node = expected[i].node_number;
    for (uint16_t probe : {node, static_cast<uint16_t>(node + 1)}) {
      int32_t last = -1;
      for (int32_t j = 0; j < net.call_out_count; ++j) {
        if (expected[static_cast<std::size_t>(j)].node_number == probe) last = j;
      }
      fuzz_check(find_call_out(net, probe) == last, "the look-up finds the last entry of a node");
    }
  }
  for (std::size_t i = 0; i < expected.size() && i < 8; ++i) check_window(expected[i]);

  // The report: one contact record with traffic pending for each of the
  // first nodes; each gets a row, marked as the window test says now.
  std::vector<uint8_t> contacts;
  std::size_t rows = std::min<std::size_t>(expected.size(), 16);
  for (std::size_t i = 0; i < rows; ++i) {
    uint8_t r[34] = {};
    uint16_t node = expected[i].node_number;
    r[0] = static_cast<uint8_t>(node);
    r[1] = static_cast<uint8_t>(node >> 8);
    r[10] = 1;
    r[30] = static_cast<uint8_t>(i + 1);
    contacts.insert(contacts.end(), r, r + 34);
  }
  write_scratch("CONTACT.NET", contacts);
  remove_scratch("DEAD.NET");
  for (int64_t now : {int64_t{1'800'000'000}, int64_t{1'800'040'000}}) {
    LocalClock local = local_clock_at(now);
    set_clock_for_testing(now, local);
    take_output();
    fuzz_check(show_connection_status(), "the report ends");
    std::string report = take_output();
    std::size_t lines = 0, marked = 0;
    for (std::size_t at = report.find("\r\n"); at != std::string::npos; at = report.find("\r\n", at + 2)) {
      ++lines;
      // The plain row begins with its mark right after the previous line.
      std::size_t row_start = at + 2;
      if (row_start < report.size() && report[row_start] == '*') ++marked;
    }
    fuzz_check(lines == 3 + rows, "a row per contact whose node has an entry");
    std::size_t callable = 0;
    for (std::size_t i = 0; i < rows; ++i) {
      int32_t match = find_call_out(net, expected[i].node_number);
      callable += is_callable_at(expected[static_cast<std::size_t>(match)], local) != 0;
    }
    fuzz_check(marked == callable, "rows are marked as the window test says");
  }
  return 0;
}
