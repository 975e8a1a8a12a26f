#include "netstatus/call_out.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bbsdata/networks.h"
#include "temp_dir.h"

namespace {

struct Expected {
  uint16_t node;
  uint16_t bits = 0;
  uint8_t min_hour = 255;
  uint8_t max_hour = 255;
  const char* quoted = "";
  uint8_t percent = 0;
  uint8_t slash = 0;
  uint8_t exclam = 0;
};

std::vector<CallOutEntry> parse(const std::string& text) {
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // Poisoned, so that a field the parse forgets to start shows up.
  std::vector<CallOutEntry> table(static_cast<std::size_t>(count_call_out_markers(bytes)) + 2);
  for (CallOutEntry& e : table) std::memset(&e, 0xA5, sizeof e);
  int64_t begun = parse_call_out(bytes, table);
  table.resize(static_cast<std::size_t>(begun));
  return table;
}

void expect_entry(const CallOutEntry& e, const Expected& x, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(e.node_number, x.node);
  EXPECT_EQ(e.option_bits, x.bits);
  EXPECT_EQ(e.min_hour, x.min_hour);
  EXPECT_EQ(e.max_hour, x.max_hour);
  EXPECT_EQ(std::string(e.quoted_text.data()), x.quoted);
  EXPECT_EQ(e.quoted_text[19], '\0');
  EXPECT_EQ(e.percent_value, x.percent);
  EXPECT_EQ(e.slash_value, x.slash);
  EXPECT_EQ(e.exclam_value, x.exclam);
}

TEST(CallOutParse, Fragments) {
  struct Case {
    std::string text;
    std::vector<Expected> entries;
  };
  const Case cases[] = {
      {"@12 &(22)6", {{.node = 12, .bits = 1, .min_hour = 22, .max_hour = 6}}},
      {"@7 +", {{.node = 7, .bits = 8}}},
      {"@9 !3", {{.node = 9, .bits = 32, .exclam = 3}}},
      {"@9 !", {{.node = 9, .bits = 32, .exclam = 1}}},
      {"@9 !256", {{.node = 9, .bits = 32, .exclam = 1}}},
      {"@1 %60 /30 = ~ ; ^", {{.node = 1, .bits = 4 | 16 | 64 | 128, .percent = 60, .slash = 30}}},
      {"@5(8)8", {{.node = 5, .min_hour = 8, .max_hour = 8}}},
      {"@5(300", {{.node = 5, .min_hour = 44}}},
      // The last number wins; flag bits add up.
      {"@2 (3 (4 & - &", {{.node = 2, .bits = 3, .min_hour = 4}}},
      // Numbers are read without moving the scan: a sign is a marker too.
      {"@5(-3", {{.node = 5, .bits = 2, .min_hour = 253}}},
      {"@-5", {{.node = 65531, .bits = 2}}},
      {"@+7", {{.node = 7, .bits = 8}}},
      {"@ \t\r\n 42", {{.node = 42}}},
      {"@70000", {{.node = 4464}}},
      {"@99999999999999999999", {{.node = 65535}}},
      {"@-99999999999999999999", {{.node = 0, .bits = 2}}},
      {"@x5", {{.node = 0}}},
      {"@@5", {{.node = 0}, {.node = 5}}},
      {std::string("@1\0(5\r\n\x80\xff)6", 11), {{.node = 1, .min_hour = 5, .max_hour = 6}}},
      // Each '@' starts afresh.
      {"@1 +(3 \"pw\" @2", {{.node = 1, .bits = 8, .min_hour = 3, .quoted = "pw"}, {.node = 2}}},
      // Quoted texts: markers inside do nothing; 19 bytes fit; a longer one
      // keeps 19, skips the 20th and scans the rest, whose quote opens anew.
      {"@4 \"(5@6+\" )7", {{.node = 4, .max_hour = 7, .quoted = "(5@6+"}}},
      {"@3 \"ABCDEFGHIJKLMNOPQRS\" +", {{.node = 3, .bits = 8, .quoted = "ABCDEFGHIJKLMNOPQRS"}}},
      {"@3 \"ABCDEFGHIJKLMNOPQRST+(7XY\")9",
       {{.node = 3, .bits = 8, .min_hour = 7, .quoted = ")9"}}},
      {"@1 \"abc", {{.node = 1, .quoted = "abc"}}},
      {"@1 \"old\" \"new\"", {{.node = 1, .quoted = "new"}}},
      // Before the first '@' nothing is set, but a quote still passes over
      // its text (so the '@' inside it begins nothing).
      {"(5 + ! \"@x\" @8", {{.node = 8}}},
      {"", {}},
      {"no markers at all 123", {}},
  };
  for (const Case& c : cases) {
    std::vector<CallOutEntry> got = parse(c.text);
    ASSERT_EQ(got.size(), c.entries.size()) << c.text;
    for (std::size_t i = 0; i < got.size(); ++i) expect_entry(got[i], c.entries[i], c.text);
  }
}

// Every length of quoted text, both far from the end of the text and right
// at it: 19 bytes fit; past that the 20th is skipped, the rest is plain
// text, and the closing quote opens a new quoted text.
TEST(CallOutParse, QuotedTextsOfEveryLength) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string tail = " zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz";
  for (std::size_t len = 0; len <= letters.size(); ++len) {
    const std::string body = "@1 \"" + letters.substr(0, len) + "\"";
    std::string kept = letters.substr(0, std::min<std::size_t>(len, 19));
    std::vector<CallOutEntry> far = parse(body + tail);
    std::vector<CallOutEntry> near = parse(body);
    ASSERT_EQ(far.size(), 1u);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(std::string(far[0].quoted_text.data()), len < 20 ? kept : tail.substr(0, 19)) << len;
    EXPECT_EQ(std::string(near[0].quoted_text.data()), len < 20 ? kept : "") << len;
    for (const CallOutEntry* e : {&far[0], &near[0]}) {
      // Nothing but NULs after the text, whatever the bytes beyond it were.
      std::size_t n = std::strlen(e->quoted_text.data());
      for (std::size_t i = n; i < 20; ++i) EXPECT_EQ(e->quoted_text[i], '\0') << len << " at " << i;
    }
  }
}

TEST(CallOutParse, NeverBeginsMoreEntriesThanTheTableHolds) {
  const std::string text = "@1 @2 @3";
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  std::array<CallOutEntry, 2> table{};
  EXPECT_EQ(parse_call_out(bytes, table), 2);
  EXPECT_EQ(table[1].node_number, 2);
}

class CallOutLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> record(100);
    put_text(record, 1, "Testnet");
    put_text(record, 17, dir.dir());
    put_u16(record, 86, 1);
    set_network_table(record, true);
  }
  void TearDown() override { clear_network_table(); }
  NetworkEntry& net() { return network_table[0]; }
  TempDir dir;
};

TEST_F(CallOutLoad, AttachesTableOfEntriesBegun) {
  // Two '@' are counted, one begins an entry: only that one may ever match.
  dir.write("CALLOUT.NET", "@5 \"@6\"\r\n@7 +\r\n");
  ASSERT_EQ(load_call_out(net(), dir.path("CALLOUT.NET")), LoadStatus::loaded);
  ASSERT_TRUE(net().call_out_table);
  EXPECT_EQ(net().call_out_count, 2);
  EXPECT_EQ(find_call_out(net(), 5), 0);
  EXPECT_EQ(find_call_out(net(), 7), 1);
  EXPECT_EQ(find_call_out(net(), 6), -1);

  free_call_out();
  EXPECT_FALSE(net().call_out_table);
  EXPECT_EQ(net().call_out_count, 0);
  EXPECT_EQ(find_call_out(net(), 5), -1);
}

TEST_F(CallOutLoad, EmptyFileIsLoadedMissingFileIsNot) {
  EXPECT_EQ(load_call_out(net(), dir.path("CALLOUT.NET")), LoadStatus::absent);
  EXPECT_FALSE(net().call_out_table);

  dir.write("CALLOUT.NET", "");
  EXPECT_EQ(load_call_out(net(), dir.path("CALLOUT.NET")), LoadStatus::loaded);
  EXPECT_TRUE(net().call_out_table);
  EXPECT_EQ(net().call_out_count, 0);
}

TEST_F(CallOutLoad, ReadOnlyFileCountsAsAbsent) {
  if (geteuid() == 0) GTEST_SKIP() << "root may open a read-only file for writing";
  dir.write("CALLOUT.NET", "@5");
  ASSERT_EQ(chmod(dir.path("CALLOUT.NET").c_str(), 0444), 0);
  EXPECT_EQ(load_call_out(net(), dir.path("CALLOUT.NET")), LoadStatus::absent);
  EXPECT_FALSE(net().call_out_table);
}

TEST_F(CallOutLoad, IndexFindsTheLastEntryOfEachNode) {
  // Many repeats of few nodes, so that most lookups meet duplicates.
  std::mt19937 rng(7);
  std::string text;
  std::vector<int32_t> last(65536, -1);
  for (int32_t i = 0; i < 3000; ++i) {
    uint16_t node = static_cast<uint16_t>(rng() % 700 * 90);
    text += "@" + std::to_string(node) + " &\r\n";
    last[node] = i;
  }
  dir.write("CALLOUT.NET", text);
  ASSERT_EQ(load_call_out(net(), dir.path("CALLOUT.NET")), LoadStatus::loaded);
  ASSERT_TRUE(net().call_out_index);
  for (int node = 0; node < 65536; ++node) {
    ASSERT_EQ(find_call_out(net(), static_cast<uint16_t>(node)), last[node]) << node;
  }
  // Without an index (memory was short) the search gives the same answers.
  net().call_out_index.reset();
  for (int node = 0; node < 65536; node += 45) {
    ASSERT_EQ(find_call_out(net(), static_cast<uint16_t>(node)), last[node]) << node;
  }
}

}  // namespace
