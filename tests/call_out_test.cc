#include "netstatus/call_out.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bbsdata/networks.h"
#include "netstatus/call_out_parse.h"
#include "netstatus/callout_window.h"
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

std::vector<CallOutNode> parse(const std::string& text,
                               CallOutRules rules = CallOutRules::classic) {
  return parse_call_out(bytes_of(text), rules);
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

// WWIV 5's reading: one node a line, lines that do not start with '@' once
// trimmed skipped, the first line of a node kept, numbers clamped.
TEST(CallOutParse, Wwiv5ReadsOneNodeALine) {
  const std::vector<Case> cases = {
      {"@2     /60 (8 )20          \"ALPHA\"\n@3     +                   \"ABCDEFGHIJKLMNOPQRST\"\n"
       "@4     =                   \"GAMMA\"\n",
       {{.node = 2, .min_hour = 8, .max_hour = 20},
        {.node = 3, .bits = 8},
        {.node = 4, .bits = 4}}},
      {"@5 +\r\n@5 -\r\n", {{.node = 5, .bits = 8}}},
      {"@5\n; + a comment\n  # (3 )4\n", {{.node = 5}}},
      {"  \t@6 ;\t \r\n", {{.node = 6, .bits = 64}}},
      {"@7 (200 )20", {{.node = 7, .min_hour = 127, .max_hour = 20}}},
      {"@7 (-200 )-1", {{.node = 7, .min_hour = 128, .max_hour = 255}}},
      {"@70000\n@-4 &", {{.node = 0, .bits = 1}, {.node = 65535}}},
      {"@8 \"+(5\" !3 )6 @9 -", {{.node = 8, .bits = 2 | 32, .max_hour = 6}}},
      {"@1 \"open\n@2 +", {{.node = 1}, {.node = 2, .bits = 8}}},
      {"x @3\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(parse(c.text, CallOutRules::wwiv5)), describe(c.nodes)) << c.text;
  }
}

// The forms on which the two readings part, and what WWIV 5's own check
// (its pending list and wwivd) makes of them at 21:00 and at 10:00: the
// door's mark must agree on a WWIV 5 board.
TEST(CallOutParse, Wwiv5FormsGiveWwivsAllowedToCall) {
  struct Form {
    const char* text;
    bool at_21, at_10;
  };
  const Form forms[] = {
      {"@5 +\n@5\n", false, false},      // the first line of a node counts
      {"@5\n@5 +\n", true, true},        // ... either way
      {"@5\n;+ comment\n", true, true},  // a comment line marks nothing
      {"@5 (200 )20\n", true, false},    // 127 and 20: 20 <= hour < 127
  };
  for (const Form& f : forms) {
    const std::vector<CallOutNode> nodes = parse(f.text, CallOutRules::wwiv5);
    ASSERT_EQ(nodes.size(), 1u) << f.text;
    EXPECT_EQ(is_callable_now(nodes[0], LocalClock{2, 21, 0}, CallOutRules::wwiv5) != 0, f.at_21)
        << f.text;
    EXPECT_EQ(is_callable_now(nodes[0], LocalClock{2, 10, 0}, CallOutRules::wwiv5) != 0, f.at_10)
        << f.text;
  }
}

class CallOutLoad : public ::testing::Test {
 protected:
  bool load(CallOutRules rules = CallOutRules::classic) {
    return load_call_out(dir.path("CALLOUT.NET"), rules, table, &err);
  }
  const CallOutNode* find(uint16_t node) const { return find_call_out(table.records(), node); }
  TestBoard dir;
  RecordTable<CallOutNode> table;
  std::string err;
};

TEST_F(CallOutLoad, KeepsOneStateOfEachNodeByTheBoardsRules) {
  dir.write("CALLOUT.NET", "@5 \"@6\" +\r\n@7 (8)17\r\n@5 -\r\n");
  ASSERT_TRUE(load());
  ASSERT_TRUE(table.loaded());
  EXPECT_EQ(table.rows.size(), 2u);
  const CallOutNode* five = find(5);
  const CallOutNode* seven = find(7);
  ASSERT_TRUE(five != nullptr && seven != nullptr);
  EXPECT_EQ(five->option_bits, 2);
  EXPECT_EQ(seven->min_hour, 8);
  EXPECT_EQ(seven->max_hour, 17);
  EXPECT_EQ(find(6), nullptr);
  ASSERT_TRUE(load(CallOutRules::wwiv5));
  ASSERT_NE(find(5), nullptr);
  EXPECT_EQ(find(5)->option_bits, 8);

  // A load replaces what the table held, also when the file is gone.
  ASSERT_EQ(std::remove(dir.path("CALLOUT.NET").c_str()), 0);
  EXPECT_TRUE(load());
  EXPECT_FALSE(table.loaded());
  EXPECT_EQ(find(5), nullptr);
}

TEST_F(CallOutLoad, EmptyAndReadOnlyFilesLoad) {
  dir.write("CALLOUT.NET", "");
  EXPECT_TRUE(load());
  EXPECT_TRUE(table.loaded());
  EXPECT_TRUE(table.rows.empty());

  // Opened for reading only: the door never writes it.
  dir.write("CALLOUT.NET", "@5");
  ASSERT_EQ(chmod(dir.path("CALLOUT.NET").c_str(), 0444), 0);
  EXPECT_TRUE(load());
  EXPECT_NE(find(5), nullptr);
}

// A file over its bound is named and gives no node, however many it holds
// (a sparse one stands for any size); the bound itself still loads.
TEST_F(CallOutLoad, OverItsBoundNamedAndEmpty) {
  const std::string path = dir.path("CALLOUT.NET");
  dir.write("CALLOUT.NET", "@12 +\n");
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kCallOutMaxBytes)), 0);
  ASSERT_TRUE(load());
  EXPECT_NE(find(12), nullptr);
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kCallOutMaxBytes) + 1), 0);
  EXPECT_FALSE(load());
  EXPECT_EQ(err, "CALLOUT.NET is larger than 16777216 bytes");
  EXPECT_FALSE(table.loaded());
  EXPECT_EQ(find(12), nullptr);
}

}  // namespace
