// CALLOUT.NET: both readings checked against plain references (the
// older marker rules, and WWIV 5's line by line), the file loaded as the
// door does, the node look-up, the call-out window test at many times of
// the week, and the report's rows and marks.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

// WWIV 5's reading, line by line on a copy: lines trimmed of blanks and
// CR, only those that start with '@' read, the first line of a node kept,
// numbers clamped (node 0-65535, hours -128..127 kept as their byte).
std::map<uint16_t, CallOutNode> reference_wwiv5(Input text) {
  std::map<uint16_t, CallOutNode> nodes;
  const std::string all(reinterpret_cast<const char*>(text.data()), text.size());
  std::size_t from = 0;
  while (from < all.size()) {
    std::size_t lf = all.find('\n', from);
    if (lf == std::string::npos) lf = all.size();
    std::string line = all.substr(from, lf - from);
    from = lf + 1;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    if (line[0] != '@') continue;
    std::size_t i = 1;
    const auto number = [&](int64_t low, int64_t high) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      bool negative = false;
      if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
      int64_t v = 0;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        v = std::min<int64_t>(v * 10 + (line[i++] - '0'), 1000000);
      }
      return std::clamp<int64_t>(negative ? -v : v, low, high);
    };
    CallOutNode node;
    node.node_number = static_cast<uint16_t>(number(0, 65535));
    while (i < line.size()) {
      const char c = line[i++];
      const char* flags = "&-=+~!;^";
      const char* flag = c != '\0' ? std::strchr(flags, c) : nullptr;
      if (flag != nullptr) {
        node.option_bits = static_cast<uint16_t>(node.option_bits | (1 << (flag - flags)));
        if (c == '!') number(0, 0);
      } else if (c == '"') {
        const std::size_t quote = line.find('"', i);
        i = quote == std::string::npos ? line.size() : quote + 1;
      } else if (c == '(' || c == ')' || c == '%' || c == '/') {
        const auto hour = static_cast<uint8_t>(number(-128, 127) & 0xFF);
        if (c == '(') node.min_hour = hour;
        if (c == ')') node.max_hour = hour;
      }
    }
    nodes.emplace(node.node_number, node);  // a node's later lines change nothing
  }
  return nodes;
}

void check_parse(Input text, CallOutRules rules, const std::map<uint16_t, CallOutNode>& expected) {
  const std::vector<CallOutNode> got = parse_call_out(text, rules);
  fuzz_check(got.size() == expected.size(), "a state for every node the rules begin");
  std::size_t i = 0;
  for (const auto& [node, state] : expected) {
    fuzz_check(same(got[i++], state), "each node as the rules leave it, in node order");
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

  check_parse(text, CallOutRules::classic, expected);
  check_parse(text, CallOutRules::wwiv5, reference_wwiv5(text));

  // The door's own path: one network whose folder holds the file.
  std::vector<NetworkEntry> networks(1);
  NetworkEntry& net = networks[0];
  net.net_name = "Fuzznet";
  net.net_dir = scratch_dir();
  net.node_number = 1;
  const std::string path = write_scratch("CALLOUT.NET", text);
  RecordTable<CallOutNode> table;
  std::string err;
  fuzz_check(load_call_out(path, CallOutRules::classic, table, &err), "the file loads");
  fuzz_check(table.loaded() && table.rows.size() == expected.size(),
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
    show_connection_status(networks);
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
