// The history archive's text, as parse_archive reads it.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"
#include "web/history_archive.h"

// Takes arbitrary bytes as an archive and checks both outcomes of the parse: a refusal must give a
// one-line reason and no days, while accepted days must be in order and survive both a rewrite and
// a merge.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ArchiveDay> days;
  std::string err;
  if (!parse_archive(text, "h.csv", days, &err)) {
    fuzz_check(err.rfind("h.csv: line ", 0) == 0, "a refusal names the file and the line");
    fuzz_check(err.find('\n') == std::string::npos, "a refusal is one line");
    fuzz_check(days.empty(), "a refused archive gives no day");
    return 0;
  }
  // Equal neighbours fail too, so no day may appear twice; an archive of no days or one has no
  // pair to compare.
  for (std::size_t i = 1; i < days.size(); ++i) {
    fuzz_check(days[i - 1].day < days[i].day, "days strictly oldest first");
  }
  // What the door writes reads back as the same days.
  std::vector<ArchiveDay> again;
  fuzz_check(parse_archive(archive_text(days), "h.csv", again, &err), "its own text is an archive");
  fuzz_check(again == days, "its own text reads back the same");
  // A merge drops nothing.
  std::vector<ArchiveDay> merged = days;
  // Rounds down: of 5 days the first 2 are merged in again, of 1 none.
  const auto half = static_cast<std::ptrdiff_t>(days.size() / 2);
  merge_days(merged, std::vector<ArchiveDay>(days.begin(), days.begin() + half));
  fuzz_check(merged == days, "merging its own days changes nothing");
  return 0;
}
