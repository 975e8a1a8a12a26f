#include "netstatus/call_out.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bbsdata/networks.h"
#include "netstatus/call_out_parse.h"
#include "support/board.h"

namespace {

struct Expected {
  uint16_t node;
  uint16_t bits = 0;
  uint8_t min_hour = 255;
  uint8_t max_hour = 255;
};

std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The nodes a text gives, fed in pieces cut at the given offsets.
std::vector<CallOutNode> parse(const std::string& text, const std::vector<std::size_t>& cuts = {}) {
  static auto parse = std::make_unique<CallOutParse>();
  call_out_reset(*parse);
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    call_out_feed(*parse, bytes_of(text).subspan(from, cut - from));
    from = cut;
  }
  call_out_feed(*parse, bytes_of(text).subspan(from));
  call_out_finish(*parse);
  std::vector<CallOutNode> nodes;
  nodes.reserve(parse->seen_count);
  for (std::size_t i = 0; i < parse->seen_count; ++i) nodes.push_back(call_out_node(*parse, i));
  return nodes;
}

std::string describe(const std::vector<CallOutNode>& nodes) {
  std::string s;
  for (const CallOutNode& n : nodes) {
    s += "@" + std::to_string(n.node_number) + " bits " + std::to_string(n.option_bits) + " (" +
         std::to_string(n.min_hour) + ")" + std::to_string(n.max_hour) + "; ";
  }
  return s;
}

std::string describe(const std::vector<Expected>& nodes) {
  std::vector<CallOutNode> as_nodes;
  as_nodes.reserve(nodes.size());
  for (const Expected& x : nodes) as_nodes.push_back({x.node, x.bits, x.min_hour, x.max_hour});
  return describe(as_nodes);
}

struct Case {
  std::string text;
  std::vector<Expected> nodes;  // ascending node order
};

const std::vector<Case>& fragments() {
  static const std::vector<Case> cases = {
      {"@12 &(22)6", {{.node = 12, .bits = 1, .min_hour = 22, .max_hour = 6}}},
      {"@7 +", {{.node = 7, .bits = 8}}},
      {"@9 !3", {{.node = 9, .bits = 32}}},
      {"@9 !", {{.node = 9, .bits = 32}}},
      {"@1 %60 /30 = ~ ; ^", {{.node = 1, .bits = 4 | 16 | 64 | 128}}},
      {"@5(8)8", {{.node = 5, .min_hour = 8, .max_hour = 8}}},
      {"@5(300", {{.node = 5, .min_hour = 44}}},
      // The last number wins; flag bits add up.
      {"@2 (3 (4 & - &", {{.node = 2, .bits = 3, .min_hour = 4}}},
      // Numbers are read without moving the scan: a sign is a marker too.
      {"@5(-3", {{.node = 5, .bits = 2, .min_hour = 253}}},
      {"@5( \r\n -3", {{.node = 5, .bits = 2, .min_hour = 253}}},
      {"@5(--3", {{.node = 5, .bits = 2, .min_hour = 0}}},
      {"@5(+)7", {{.node = 5, .bits = 8, .min_hour = 0, .max_hour = 7}}},
      {"@-5", {{.node = 65531, .bits = 2}}},
      {"@+7", {{.node = 7, .bits = 8}}},
      {"@ \t\r\n 42", {{.node = 42}}},
      {"@70000", {{.node = 4464}}},
      {"@9223372036854775808", {{.node = 65535}}},
      {"@99999999999999999999", {{.node = 65535}}},
      {"@-99999999999999999999", {{.node = 0, .bits = 2}}},
      {"@x5", {{.node = 0}}},
      {"@@5", {{.node = 0}, {.node = 5}}},
      {std::string("@1\0(5\r\n\x80\xff)6", 11), {{.node = 1, .min_hour = 5, .max_hour = 6}}},
      // Each '@' starts its node afresh; the last entry of a node decides.
      {"@1 +(3 \"pw\" @2", {{.node = 1, .bits = 8, .min_hour = 3}, {.node = 2}}},
      {"@5 +(3 @6 - @5 )4", {{.node = 5, .max_hour = 4}, {.node = 6, .bits = 2}}},
      {"@9 = @3 @9", {{.node = 3}, {.node = 9}}},
      // Markers inside a quoted text do nothing, whatever its length; it
      // ends at its closing quote or at the end of its line.
      {"@4 \"(5@6+\" )7", {{.node = 4, .max_hour = 7}}},
      {"@3 \"ABCDEFGHIJKLMNOPQRS\" +", {{.node = 3, .bits = 8}}},
      {"@3 \"ABCDEFGHIJKLMNOPQRST+(7XY\")9", {{.node = 3, .max_hour = 9}}},
      // A 20-character password no longer swallows the next node's entry.
      {"@1 \"ABCDEFGHIJKLMNOPQRST\" +\r\n@2 -", {{.node = 1, .bits = 8}, {.node = 2, .bits = 2}}},
      {"@1 \"abc\r\n@2 (5", {{.node = 1}, {.node = 2, .min_hour = 5}}},
      {"@1 \"abc\n)5", {{.node = 1, .max_hour = 5}}},
      {"@1 \"abc", {{.node = 1}}},
      // Before the first '@' nothing is set, but a quote still passes over
      // its text (so the '@' inside it begins nothing).
      {"(5 + ! \"@x\" @8", {{.node = 8}}},
      {"", {}},
      {"no markers at all 123", {}},
  };
  return cases;
}

void expect_nodes(const std::vector<CallOutNode>& got, const Case& c, const std::string& how) {
  EXPECT_EQ(describe(got), describe(c.nodes)) << how << ": " << c.text;
}

TEST(CallOutParse, Fragments) {
  for (const Case& c : fragments()) expect_nodes(parse(c.text), c, "whole");
}

// A number, a sign or a quoted text cut by the end of a piece goes on in
// the next: every cut, and one byte at a time, gives the same nodes.
TEST(CallOutParse, PiecesCutAnywhereGiveTheSameNodes) {
  for (const Case& c : fragments()) {
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      expect_nodes(parse(c.text, {cut}), c, "cut at " + std::to_string(cut));
    }
    std::vector<std::size_t> every;
    for (std::size_t i = 1; i < c.text.size(); ++i) every.push_back(i);
    expect_nodes(parse(c.text, every), c, "byte by byte");
  }
}

TEST(CallOutParse, ReusedRecordForgetsThePreviousText) {
  EXPECT_EQ(describe(parse("@1 + @2 (3")),
            describe(std::vector<Expected>{{.node = 1, .bits = 8}, {.node = 2, .min_hour = 3}}));
  // An open quote or number of the last text does not run into this one.
  EXPECT_EQ(describe(parse("@7 \"open")), describe(std::vector<Expected>{{.node = 7}}));
  EXPECT_EQ(describe(parse("@2")), describe(std::vector<Expected>{{.node = 2}}));
}

class CallOutLoad : public ::testing::Test {
 protected:
  LoadStatus load() { return load_call_out(table, dir.path("CALLOUT.NET")); }
  const CallOutNode* find(uint16_t node) const { return find_call_out(table.records(), node); }
  TestBoard dir;
  RecordTable<CallOutNode> table;
};

TEST_F(CallOutLoad, KeepsTheLastStateOfEachNode) {
  dir.write("CALLOUT.NET", "@5 \"@6\" +\r\n@7 (8)17\r\n@5 -\r\n");
  ASSERT_EQ(load(), LoadStatus::loaded);
  ASSERT_TRUE(table.loaded());
  EXPECT_EQ(table.count, 2);
  const CallOutNode* five = find(5);
  const CallOutNode* seven = find(7);
  ASSERT_TRUE(five != nullptr && seven != nullptr);
  EXPECT_EQ(five->option_bits, 2);
  EXPECT_EQ(seven->min_hour, 8);
  EXPECT_EQ(seven->max_hour, 17);
  EXPECT_EQ(find(6), nullptr);

  // A load replaces what the table held, also when the file is gone.
  ASSERT_EQ(std::remove(dir.path("CALLOUT.NET").c_str()), 0);
  EXPECT_EQ(load(), LoadStatus::absent);
  EXPECT_FALSE(table.loaded());
  EXPECT_EQ(table.count, 0);
  EXPECT_EQ(find(5), nullptr);
}

TEST_F(CallOutLoad, EmptyAndReadOnlyFilesLoadMissingFileDoesNot) {
  EXPECT_EQ(load(), LoadStatus::absent);
  EXPECT_FALSE(table.loaded());

  dir.write("CALLOUT.NET", "");
  EXPECT_EQ(load(), LoadStatus::loaded);
  EXPECT_TRUE(table.loaded());
  EXPECT_EQ(table.count, 0);

  // Opened for reading only: the door never writes it.
  dir.write("CALLOUT.NET", "@5");
  ASSERT_EQ(chmod(dir.path("CALLOUT.NET").c_str(), 0444), 0);
  EXPECT_EQ(load(), LoadStatus::loaded);
  EXPECT_NE(find(5), nullptr);
}

// Entries cut by the end of the read buffer, at every offset around it,
// and a file of many reads: each node as its last entry left it.
TEST_F(CallOutLoad, EntriesAcrossTheEndsOfReads) {
  const std::string entry = "@4321 \"pw\" (-7)9";
  for (std::size_t back = 0; back <= entry.size(); ++back) {
    std::string text(kReadBufferSize - back, 'x');
    text += entry;
    dir.write("CALLOUT.NET", text);
    ASSERT_EQ(load(), LoadStatus::loaded);
    const CallOutNode* n = find(4321);
    ASSERT_NE(n, nullptr) << back;
    EXPECT_EQ(table.count, 1) << back;
    EXPECT_EQ(n->option_bits, 2) << back;
    EXPECT_EQ(n->min_hour, 249) << back;
    EXPECT_EQ(n->max_hour, 9) << back;
  }

  std::mt19937 rng(7);
  std::string text;
  std::map<uint16_t, Expected> last;
  while (text.size() < 3 * kReadBufferSize) {
    const auto node = static_cast<uint16_t>(rng() % 700 * 90);
    const auto start = static_cast<uint8_t>(rng() % 24), end = static_cast<uint8_t>(rng() % 24);
    const bool never = rng() % 2 == 0;
    text += "@" + std::to_string(node) + (never ? " + " : " & ") + "(" + std::to_string(start) +
            ")" + std::to_string(end) + " \"" + std::string(rng() % 30, 'p') + "\"\r\n";
    last[node] = {node, static_cast<uint16_t>(never ? 8 : 1), start, end};
  }
  dir.write("CALLOUT.NET", text);
  ASSERT_EQ(load(), LoadStatus::loaded);
  EXPECT_EQ(table.count, static_cast<int32_t>(last.size()));
  std::vector<Expected> want;
  want.reserve(last.size());
  for (const auto& [node, x] : last) want.push_back(x);
  EXPECT_EQ(describe(std::vector<CallOutNode>(table.records().begin(), table.records().end())),
            describe(want));
}

// A hole of a sparse file is passed over unread, yet ends a number cut by
// the read before it just as its NULs would.
TEST_F(CallOutLoad, HolesEndNumbersLikeTheirZeros) {
  const std::string path = dir.path("CALLOUT.NET");
  dir.write("CALLOUT.NET", std::string(kReadBufferSize - 3, 'x') + "@12");
  {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, static_cast<long>(3 * kReadBufferSize), SEEK_SET), 0);
    std::fputs("34 +\r\n@7 &", f);
    std::fclose(f);
  }
  ASSERT_EQ(load(), LoadStatus::loaded);
  const CallOutNode* twelve = find(12);
  ASSERT_NE(twelve, nullptr);
  EXPECT_EQ(twelve->option_bits, 8);
  EXPECT_EQ(find(1234), nullptr);
  ASSERT_NE(find(7), nullptr);
  EXPECT_EQ(find(7)->option_bits, 1);
}

}  // namespace
