#include "bbsdata/user_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// "label=value" for every place, top first, so a whole list compares at once;
// a place no user holds is marked "~", so its flag is compared too.
std::vector<std::string> places(const TopTenList& list) {
  std::vector<std::string> out;
  for (const TopTenEntry& e : list.entries) {
    out.push_back((e.has_user ? "" : "~") + std::string(e.entry_label.data()) + "=" +
                  std::to_string(e.entry_value));
  }
  return out;
}

TopTenList fresh_list() {
  TopTenLists lists;
  reset_lists(lists);
  return lists[0];
}

std::vector<std::string> nobody_from(std::vector<std::string> top) {
  while (top.size() < kTopTenPlaces) top.push_back("~" + std::string(kNobodyLabel) + "=0");
  return top;
}

TEST(OfferValue, RanksHighestFirstAndKeepsEarlierUserAboveOnTies) {
  TopTenList list = fresh_list();
  offer_value(list, 5, "FIVE", 1);
  offer_value(list, 9, "NINE", 2);
  offer_value(list, 5, "LATE FIVE", 3);
  offer_value(list, 7, "SEVEN", 4);
  offer_value(list, 9, "LATE NINE", 5);
  EXPECT_EQ(places(list), nobody_from({"NINE #2=9", "LATE NINE #5=9", "SEVEN #4=7", "FIVE #1=5",
                                       "LATE FIVE #3=5"}));
}

TEST(OfferValue, ZeroAndNegativeNeverEnter) {
  TopTenList list = fresh_list();
  for (int32_t v : {0, -1, std::numeric_limits<int32_t>::min()}) offer_value(list, v, "NOPE", 7);
  EXPECT_EQ(places(list), nobody_from({}));
  // Not even below a real entry, while places are still free.
  offer_value(list, 3, "REAL", 8);
  offer_value(list, 0, "NOPE", 9);
  offer_value(list, -4, "NOPE", 10);
  EXPECT_EQ(places(list), nobody_from({"REAL #8=3"}));
}

TEST(OfferValue, FullListDropsTheBottomAndRefusesTiesWithIt) {
  TopTenList list = fresh_list();
  for (int i = 1; i <= 10; ++i) offer_value(list, 100 - i, "U", i);  // 99 .. 90
  offer_value(list, 90, "TIES LAST", 11);
  offer_value(list, 89, "BELOW", 12);
  EXPECT_EQ(list.entries[9].entry_value, 90);
  EXPECT_STREQ(list.entries[9].entry_label.data(), "U #10");

  offer_value(list, 1000, "TOP", 13);
  std::vector<std::string> want = {"TOP #13=1000"};
  for (int i = 1; i <= 9; ++i)
    want.push_back("U #" + std::to_string(i) + "=" + std::to_string(100 - i));
  EXPECT_EQ(places(list), want);

  offer_value(list, 95, "MIDDLE", 14);  // below the 95 already there, above 94
  EXPECT_STREQ(list.entries[5].entry_label.data(), "U #5");
  EXPECT_STREQ(list.entries[6].entry_label.data(), "MIDDLE #14");
  EXPECT_STREQ(list.entries[7].entry_label.data(), "U #6");
  EXPECT_STREQ(list.entries[9].entry_label.data(), "U #8");
}

TEST(OfferValue, LabelIsCutToEightyCharacters) {
  TopTenList list = fresh_list();
  std::string name(78, 'N');
  offer_value(list, 1, name, 12345);
  EXPECT_EQ(std::string(list.entries[0].entry_label.data()), name + " #");
  std::string huge(1024, 'H');  // a name that fills its whole record
  offer_value(list, 2, huge, 1);
  EXPECT_EQ(std::string(list.entries[0].entry_label.data()), std::string(80, 'H'));
  offer_value(list, 3, "", 42);
  EXPECT_STREQ(list.entries[0].entry_label.data(), " #42");
}

TEST(MinutesOnline, TruncatesAndStaysDefined) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float seconds;
    int32_t minutes;
  } cases[] = {
      {119.9f, 1},
      {120.0f, 2},
      {59.99f, 0},
      {0.0f, 0},
      {-59.9f, 0},
      {-120.0f, -2},
      {64424509440.0f, 1073741824},  // 2^30 minutes, exactly
      {1e30f, INT32_MAX},
      {-1e30f, INT32_MIN},
      {inf, INT32_MAX},
      {-inf, INT32_MIN},
      {std::nanf(""), 0},
      {-std::nanf(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(minutes_online(c.seconds), c.minutes) << c.seconds;
}

using Record = std::array<uint8_t, kUserRecordSize>;

void put16(Record& r, std::size_t off, uint16_t v) {
  r[off] = static_cast<uint8_t>(v);
  r[off + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Record& r, std::size_t off, uint32_t v) {
  put16(r, off, static_cast<uint16_t>(v));
  put16(r, off + 2, static_cast<uint16_t>(v >> 16));
}

void put_seconds(Record& r, float seconds) {
  uint32_t bits;
  std::memcpy(&bits, &seconds, 4);
  put32(r, 876, bits);
}

TEST(RankUser, EachListTakesItsField) {
  Record r{};
  std::memcpy(r.data(), "ALL", 3);
  put16(r, 694, 11);     // posts
  put16(r, 696, 40000);  // the three e-mail counts, summed without wrapping
  put16(r, 698, 40000);
  put16(r, 722, 40000);
  put16(r, 720, 65535);       // calls: widened without sign
  put16(r, 714, 4);           // files up
  put32(r, 788, 70001);       // KB up
  put16(r, 716, 6);           // files down
  put32(r, 792, 0x7FFFFFFF);  // KB down
  put_seconds(r, 3600.5f);    // 60 minutes
  TopTenLists lists;
  reset_lists(lists);
  ASSERT_TRUE(rank_user(lists, r, 9));
  const int32_t want[kTopTenListCount] = {11, 120000, 65535, 60, 4, 70001, 6, 0x7FFFFFFF};
  for (std::size_t i = 0; i < kTopTenListCount; ++i) {
    EXPECT_EQ(places(lists[i]), nobody_from({"ALL #9=" + std::to_string(want[i])})) << "list " << i;
  }
}

TEST(RankUser, NegativeKilobytesNeverRank) {
  Record r{};
  put32(r, 788, 0xFFFFFFF6);  // -10
  put32(r, 792, 0x80000000);
  TopTenLists lists;
  reset_lists(lists);
  rank_user(lists, r, 1);
  EXPECT_EQ(places(lists[5]), nobody_from({}));
  EXPECT_EQ(places(lists[7]), nobody_from({}));
}

// Minutes on line are worked out only for a user who would place; the
// boundary must be exact: 120 seconds beat a full list of 1-minute users.
TEST(RankUser, TimeOnlineAgainstAFullList) {
  TopTenLists lists;
  reset_lists(lists);
  Record r{};
  put_seconds(r, 60.0f);
  for (int k = 1; k <= 10; ++k) rank_user(lists, r, k);
  ASSERT_EQ(lists[3].entries[9].entry_value, 1);
  put_seconds(r, 119.99f);
  rank_user(lists, r, 11);
  EXPECT_STREQ(lists[3].entries[9].entry_label.data(), " #10");
  put_seconds(r, 120.0f);
  rank_user(lists, r, 12);
  EXPECT_STREQ(lists[3].entries[0].entry_label.data(), " #12");
  EXPECT_EQ(lists[3].entries[0].entry_value, 2);
  put_seconds(r, std::nanf(""));
  rank_user(lists, r, 13);
  put_seconds(r, std::numeric_limits<float>::infinity());
  rank_user(lists, r, 14);
  EXPECT_EQ(lists[3].entries[0].entry_value, INT32_MAX);
  EXPECT_STREQ(lists[3].entries[1].entry_label.data(), " #12");
}

TEST(RankUser, InactiveRecordOffersNothing) {
  TopTenLists lists;
  reset_lists(lists);
  Record r{};
  std::memcpy(r.data(), "SLEEPER", 7);
  put16(r, 694, 50);
  r[576] = 3;  // bit 0 set, with another flag beside it
  EXPECT_FALSE(rank_user(lists, r, 4));
  EXPECT_EQ(lists[0].entries[0].entry_value, 0);
  r[576] = 2;  // other flags alone do not make a record inactive
  EXPECT_TRUE(rank_user(lists, r, 4));
  EXPECT_STREQ(lists[0].entries[0].entry_label.data(), "SLEEPER #4");
}

// The byte-image scan (fuzz harnesses) must rank exactly as the file scan.
TEST(ScanUsers, ByteImageMatchesFileScan) {
  std::vector<uint8_t> image(kUserRecordSize, 0xFF);  // record 0: never ranked
  for (int k = 1; k <= 30; ++k) {
    Record r{};
    std::snprintf(reinterpret_cast<char*>(r.data()), 16, "USER%d", k);
    put16(r, 694, static_cast<uint16_t>((k * 37) % 23));
    put16(r, 720, static_cast<uint16_t>(k));
    if (k % 4 == 0) r[576] = 1;
    image.insert(image.end(), r.begin(), r.end());
  }
  image.resize(image.size() + 500, 0x7F);  // a partial record, ignored
  // The top caller is the last user taken: users 4, 8, ... are inactive and
  // the scan ends once more than total_users active ones were taken.
  struct Case {
    uint16_t total_users;
    int32_t top_caller;
  } cases[] = {{0, 1}, {5, 7}, {20, 27}, {100, 30}};
  for (const Case& c : cases) {
    TopTenLists from_bytes, from_file;
    scan_user_bytes(image, c.total_users, from_bytes);
    std::FILE* f = fmemopen(image.data(), image.size(), "rb");
    ASSERT_NE(f, nullptr);
    scan_users(f, c.total_users, from_file);
    std::fclose(f);
    for (std::size_t i = 0; i < kTopTenListCount; ++i) {
      EXPECT_EQ(places(from_bytes[i]), places(from_file[i])) << c.total_users << " list " << i;
    }
    EXPECT_EQ(from_bytes[2].entries[0].entry_value, c.top_caller) << c.total_users;
  }
}

}  // namespace
