// CALLOUT.NET: the parser checked against a plain reading of the marker
// rules, whole and in pieces cut anywhere, the file loaded as the door does,
// the node look-up, the call-out window test at many times of the week, and
// the report's rows and marks.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bbsdata/alloc.h"
#include "bbsdata/networks.h"
#include "fuzz/harness.h"
#include "netstatus/call_out.h"
#include "netstatus/call_out_parse.h"
#include "netstatus/callout_window.h"
#include "netstatus/connection_report.h"
#include "netstatus/network_tables.h"
#include "platform/clock.h"

namespace {

// One entry as the marker rules make it, every field of it.
struct CallOutEntry {
  uint16_t node_number;
  uint8_t percent_value;
  uint16_t option_bits;
  uint8_t slash_value;
  uint8_t min_hour;
  uint8_t max_hour;
  std::array<char, 20> quoted_text;
  uint8_t exclam_value;
};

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
      // To the closing quote or the line end, whatever its length; the
      // first 19 bytes are stored.
      std::size_t start = i + 1, len = 0;
      while (start + len < n && s[start + len] != '"' && s[start + len] != '\r' &&
             s[start + len] != '\n')
        ++len;
      if (cur != nullptr) {
        cur->quoted_text.fill(0);
        std::memcpy(cur->quoted_text.data(), s + start, std::min<std::size_t>(len, 19));
      }
      i = start + len;
      if (i < n) ++i;  // the closing quote, or the line end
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

// What a network keeps of the entries: each node's last one, by node.
std::map<uint16_t, CallOutNode> last_of_each_node(const std::vector<CallOutEntry>& entries) {
  std::map<uint16_t, CallOutNode> nodes;
  for (const CallOutEntry& e : entries) {
    nodes[e.node_number] = CallOutNode{e.node_number, e.option_bits, e.min_hour, e.max_hour};
  }
  return nodes;
}

bool same(const CallOutNode& a, const CallOutNode& b) {
  return a.node_number == b.node_number && a.option_bits == b.option_bits &&
         a.min_hour == b.min_hour && a.max_hour == b.max_hour;
}

// The parser's nodes, the text fed in pieces ending at the cuts, against
// the reference's.
void check_pieces(CallOutParse& parse, Input text, std::span<const std::size_t> cuts,
                  const std::map<uint16_t, CallOutNode>& expected) {
  call_out_reset(parse);
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    call_out_feed(parse, text.subspan(from, cut - from));
    from = cut;
  }
  call_out_feed(parse, text.subspan(from));
  call_out_finish(parse);
  fuzz_check(parse.seen_count == expected.size(), "a state for every node the rules begin");
  std::size_t i = 0;
  for (const auto& [node, state] : expected) {
    fuzz_check(same(call_out_node(parse, i++), state), "each node as its last entry left it");
  }
}

void check_window(const CallOutNode& e) {
  const bool never = (e.option_bits & (8 | 16)) != 0;
  const bool no_limits = (e.option_bits & (2 | 4 | 8 | 16)) == 0 &&
                         (e.min_hour >= 128 || e.max_hour >= 128 || e.min_hour == e.max_hour);
  for (int day = 0; day < 7; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      for (int minute : {0, 11, 12, 30, 31, 59}) {
        int r = is_callable_now(e, LocalClock{day, hour, minute});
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
  const std::vector<CallOutEntry> entries = reference_parse(text);
  const std::map<uint16_t, CallOutNode> expected = last_of_each_node(entries);

  // Whole, cut once at every offset (a sample of them in long texts), cut
  // in three, and byte by byte.
  static CallOutParse parse;
  check_pieces(parse, text, {}, expected);
  const std::size_t step = size <= 256 ? 1 : size / 128;
  for (std::size_t cut = 0; cut <= size; cut += step) {
    const std::size_t cuts[] = {cut};
    check_pieces(parse, text, cuts, expected);
    const std::size_t three[] = {cut / 2, cut};
    check_pieces(parse, text, three, expected);
  }
  if (size <= 1024) {
    std::vector<std::size_t> every;
    for (std::size_t i = 1; i < size; ++i) every.push_back(i);
    check_pieces(parse, text, every, expected);
  }

  // The door's own path: one network whose folder holds the file.
  std::vector<NetworkEntry> networks(1);
  NetworkEntry& net = networks[0];
  net.net_name = "Fuzznet";
  net.net_dir = scratch_dir();
  net.node_number = 1;
  const std::string path = write_scratch("CALLOUT.NET", text);
  RecordTable<CallOutNode> table;
  fuzz_check(load_call_out(table, path) == LoadStatus::loaded, "the file loads");
  fuzz_check(table.loaded() && static_cast<std::size_t>(table.count) == expected.size(),
             "the loaded table holds a state per node");
  for (const auto& [node, state] : expected) {
    const CallOutNode* found = find_call_out(table.records(), node);
    fuzz_check(found != nullptr && same(*found, state), "the look-up finds each node's state");
    if (!expected.contains(static_cast<uint16_t>(node + 1))) {
      fuzz_check(find_call_out(table.records(), static_cast<uint16_t>(node + 1)) == nullptr,
                 "a node without entries is not found");
    }
  }
  std::size_t windows = 0;
  for (const auto& [node, state] : expected) {
    if (windows++ == 8) break;
    check_window(state);
  }

  // The report: one contact record with traffic pending for each of the
  // first entries' nodes; each gets a row, marked as the window test says.
  std::vector<uint8_t> contacts;
  std::size_t rows = std::min<std::size_t>(entries.size(), 16);
  for (std::size_t i = 0; i < rows; ++i) {
    uint8_t r[34] = {};
    uint16_t node = entries[i].node_number;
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
    NetworkTableCache tables;
    fuzz_check(show_connection_status(networks, tables) == LoadStatus::loaded, "the report ends");
    std::string report = take_output();
    std::size_t lines = 0, marked = 0;
    for (std::size_t at = report.find("\r\n"); at != std::string::npos;
         at = report.find("\r\n", at + 2)) {
      ++lines;
      // The plain row begins with its mark right after the previous line.
      std::size_t row_start = at + 2;
      if (row_start < report.size() && report[row_start] == '*') ++marked;
    }
    fuzz_check(lines == 3 + rows, "a row per contact whose node has an entry");
    std::size_t callable = 0;
    for (std::size_t i = 0; i < rows; ++i) {
      callable += is_callable_now(expected.at(entries[i].node_number), local) != 0;
    }
    fuzz_check(marked == callable, "rows are marked as the window test says");
  }
  return 0;
}
