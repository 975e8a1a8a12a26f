// USER.LST's records ranked into the eight top-ten lists that the top ten
// screen shows. Layout: doc/formats.md.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"

// USER.LST: one 1024-byte record per user number, record 0 unused.
constexpr std::size_t kUserRecordSize = 1024;
constexpr std::size_t kTopTenPlaces = 10;
constexpr std::size_t kTopTenListCount = 8;
// A label holds at most this many characters ("NAME #17", cut if longer).
constexpr std::size_t kLabelMax = 80;
// The label of a place no user holds.
constexpr std::string_view kNobodyLabel = ">NOBODY<";

struct TopTenEntry {
  std::array<char, kLabelMax + 1> entry_label{};
  int32_t entry_value = 0;
  // A user holds the place; else the label is kNobodyLabel. Readers ask
  // this, never the label.
  bool has_user = false;
};

// Entry 0 is the top place; values never rise towards the bottom.
struct TopTenList {
  std::array<TopTenEntry, kTopTenPlaces> entries{};
};

// Posters, e-mailers, callers, time online, uploaders (files, KB),
// downloaders (files, KB): the order of the pages, left then right.
using TopTenLists = std::array<TopTenList, kTopTenListCount>;

// Each list's title, in the lists' order: the screen's page headings and
// the page's table captions alike.
constexpr std::array<std::string_view, kTopTenListCount> kTopTenTitles = {
    "Top Ten Posters",
    "Top Ten E-Mailers",
    "Top Ten Callers",
    "Top Ten Time Online",
    "Top Ten Uploaders (Files)",
    "Top Ten Uploaders (KB)",
    "Top Ten Downloaders (Files)",
    "Top Ten Downloaders (KB)",
};

// Ten places of kNobodyLabel with value 0, held by no user, in every list.
void reset_lists(TopTenLists& lists);

// Inserts the user below every entry whose value is at least value, when
// that leaves the user inside the ten; the bottom entry drops out.
void offer_value(TopTenList& list, int32_t value, std::string_view name, int64_t user_number);

// time_online (seconds) as whole minutes: truncated, NaN as 0, clamped to
// the 32-bit range.
int32_t minutes_online(float seconds);

// Offers one record to the lists; false (nothing offered) when inactive.
bool rank_user(TopTenLists& lists, std::span<const uint8_t, kUserRecordSize> record,
               int64_t user_number);

// Reads a whole USER.LST from its start, record 0 first, and ranks its users
// until more than total_users active ones have been taken or the records end.
void scan_users(std::FILE* file, uint16_t total_users, TopTenLists& lists);
// The same over a byte image of the file.
void scan_user_bytes(std::span<const uint8_t> file, uint16_t total_users, TopTenLists& lists);

// USER.LST opened for scan_users, which reads whole blocks into its own
// buffer (so stdio keeps none); nullptr when it cannot be opened.
FilePtr open_user_list(const std::string& path);
