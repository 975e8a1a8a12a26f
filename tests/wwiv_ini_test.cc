/*
 * Checks how the user and sysop key timeouts, in seconds, are read from INI text and from a file
 * on disk. A table feeds small texts straight to parse_key_timeouts and pins down the syntax, the
 * choice of section and the number rules. The second test goes through read_key_timeouts with an
 * edited copy of a board's own file, then with a missing and an oversized one. Defaults of 180 and
 * 600 and a floor of 30 run through both, so an expected value also tells whether a key was found.
 */
#include "bbsdata/wwiv_ini.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "support/board.h"

namespace {

using namespace std::string_literals;

// Each row changes one thing and expects both timeouts, so a rule that disturbs the other key
// shows up too. Rows are independent: parsing starts from the text alone, and a new rule needs
// only a new row.
TEST(WwivIni, KeyTimeouts) {
  struct Case {
    const char* what;
    // A std::string rather than a C string, because two rows hold a NUL byte: built with the s
    // suffix they keep their full length, where a const char* would end at the NUL.
    std::string ini;
    // Names the section [WWIV-<instance>] that is looked in before [WWIV]; empty means that [WWIV]
    // alone counts, even if a [WWIV-] exists.
    const char* instance;
    // 180 and 600 mean that the key was not found, 30 that it was found but its number came out
    // below the floor. Keep the two apart when adding a row: a misspelt key gives 180, a bad value
    // 30.
    int user, sysop;
  } cases[] = {
      {"empty", "", "", 180, 600},
      {"both set", "[WWIV]\nUSER_KEY_TIMEOUT = 90\nSYSOP_KEY_TIMEOUT=1200\n", "", 90, 1200},
      {"comments and CR LF",
       "; USER_KEY_TIMEOUT = 40\r\n[WWIV]\r\n;USER_KEY_TIMEOUT = 50\r\n"
       "USER_KEY_TIMEOUT       = 120          ; Timeout in seconds for non-sysops.\r\n",
       "", 120, 600},
      {"under 30 counts as 30", "[WWIV]\nUSER_KEY_TIMEOUT = 29\nSYSOP_KEY_TIMEOUT = -5\n", "", 30,
       30},
      // Numbers as strtol reads them, then at least 30.
      {"leading digits count", "[WWIV]\nUSER_KEY_TIMEOUT = 400abc\nSYSOP_KEY_TIMEOUT = 90.5\n", "",
       400, 90},
      {"no digits are 0, so 30", "[WWIV]\nUSER_KEY_TIMEOUT = abc\nSYSOP_KEY_TIMEOUT = 18O\n", "",
       30, 30},
      {"empty and signless values are 0", "[WWIV]\nUSER_KEY_TIMEOUT =\nSYSOP_KEY_TIMEOUT = -\n", "",
       30, 30},
      {"a signed number", "[WWIV]\nUSER_KEY_TIMEOUT = +45\n", "", 45, 600},
      {"20 digits are out of range: 0, so 30",
       "[WWIV]\nUSER_KEY_TIMEOUT = 99999999999999999999\nSYSOP_KEY_TIMEOUT = "
       "-99999999999999999999\n",
       "", 30, 30},
      // long, then cast to int: only the low 32 bits are left.
      {"long's largest is -1 as an int, so 30", "[WWIV]\nUSER_KEY_TIMEOUT = 9223372036854775807\n",
       "", 30, 600},
      {"int's largest", "[WWIV]\nUSER_KEY_TIMEOUT = 2147483647\n", "", 2147483647, 600},
      {"2^31 wraps to int's least, so 30", "[WWIV]\nUSER_KEY_TIMEOUT = 2147483648\n", "", 30, 600},
      {"5,000,000,000 keeps its low 32 bits",
       "[WWIV]\nUSER_KEY_TIMEOUT = 5000000000\nSYSOP_KEY_TIMEOUT = -4294967251\n", "", 705032704,
       45},
      {"one past long's largest", "[WWIV]\nUSER_KEY_TIMEOUT = 9223372036854775808\n", "", 30, 600},
      // Ten times 2^63 is 0 in 64 bits: the digits after it must not count.
      {"far past long's largest", "[WWIV]\nUSER_KEY_TIMEOUT = 922337203685477580800045\n", "", 30,
       600},
      {"a value in double quotes loses them",
       "[WWIV]\nUSER_KEY_TIMEOUT = \"45\"\nSYSOP_KEY_TIMEOUT = \"\"\n", "", 45, 30},
      {"before any section, or in another one",
       "USER_KEY_TIMEOUT = 40\n[CTYPES]\nSYSOP_KEY_TIMEOUT = 50\n[WWIV]\n", "", 180, 600},
      {"a later section ends [WWIV]", "[WWIV]\n[CTYPES]\nUSER_KEY_TIMEOUT = 40\n", "", 180, 600},
      // Live: a second line gave WWIV 45 s.
      {"the last of two equal keys wins",
       "[WWIV]\nUSER_KEY_TIMEOUT       = 180\nUSER_KEY_TIMEOUT = 45\n", "", 45, 600},
      // Live: the stock line in lower case left WWIV at 180 s.
      {"keys are case-sensitive", "[WWIV]\nuser_key_timeout       = 45\n", "", 180, 600},
      {"section names are case-sensitive", "[wwiv]\nUSER_KEY_TIMEOUT = 45\n", "", 180, 600},
      {"a header is the whole trimmed line",
       "[WWIV]\nUSER_KEY_TIMEOUT = 90\n[CTYPES] ; colours\nUSER_KEY_TIMEOUT = 45\n", "", 45, 600},
      {"a commented header is none, the section before goes on",
       "[CTYPES]\n[WWIV] ; main\nUSER_KEY_TIMEOUT = 45\n", "", 180, 600},
      {"a header with blanks round it", "  [WWIV]\t\r\n  USER_KEY_TIMEOUT = 45  \r\n", "", 45, 600},
      {"a ';' inside a value cuts it", "[WWIV]\nUSER_KEY_TIMEOUT = 4;5\n", "", 30, 600},
      {"the instance's section wins, key by key",
       "[WWIV-2]\nUSER_KEY_TIMEOUT = 45\n[WWIV]\nUSER_KEY_TIMEOUT = 90\nSYSOP_KEY_TIMEOUT = 900\n",
       "2", 45, 900},
      {"another instance's section is not this one's",
       "[WWIV]\nUSER_KEY_TIMEOUT = 90\n[WWIV-2]\nUSER_KEY_TIMEOUT = 45\n", "3", 90, 600},
      {"no instance: [WWIV] only",
       "[WWIV]\nUSER_KEY_TIMEOUT = 90\n[WWIV-]\nUSER_KEY_TIMEOUT = 45\n", "", 90, 600},
      {"a value without digits in the instance's section is 0 there, so 30",
       "[WWIV]\nUSER_KEY_TIMEOUT = 90\n[WWIV-1]\nUSER_KEY_TIMEOUT = soon\n", "1", 30, 600},
      // Values in triple quotes run over lines, taking keys and headers in.
      {"a value over three lines", "[WWIV]\nUSER_KEY_TIMEOUT = \"\"\"\n  45\n\"\"\"\n", "", 45,
       600},
      {"a value in triple quotes on one line", "[WWIV]\nUSER_KEY_TIMEOUT = \"\"\"45\"\"\"\n", "",
       45, 600},
      {"a key inside a long value is none",
       "[WWIV]\nNOTE = \"\"\" see\nUSER_KEY_TIMEOUT = 45\nthis\"\"\"\nSYSOP_KEY_TIMEOUT = 900\n",
       "", 180, 900},
      {"a header inside a long value is none",
       "[CTYPES]\nNOTE = \"\"\"\n[WWIV]\n\"\"\"\nUSER_KEY_TIMEOUT = 45\n", "", 180, 600},
      {"a long value left open takes the rest", "[WWIV]\nNOTE = \"\"\"\nUSER_KEY_TIMEOUT = 45\n",
       "", 180, 600},
      {"a ';' opens no comment inside a long value",
       "[WWIV]\nUSER_KEY_TIMEOUT = \"\"\"\n;\"\"\"\nSYSOP_KEY_TIMEOUT = 900\n", "", 30, 900},
      // A C string: the NUL ends the line, and what follows it up to the LF.
      {"a NUL ends the line",
       "[WWIV]\nUSER_KEY_TIMEOUT = 45\0"
       "9\nSYSOP_KEY_TIMEOUT = 900\n"s,
       "", 45, 900},
      {"a NUL before the '='", "[WWIV]\nUSER_KEY_TIMEOUT\0 = 45\n"s, "", 180, 600},
      // Only space, tab, CR and LF are blanks.
      {"a vertical tab is part of the key", "[WWIV]\nUSER_KEY_TIMEOUT\v= 45\n", "", 180, 600},
      {"a form feed makes no header",
       "[WWIV]\nUSER_KEY_TIMEOUT = 90\n[CTYPES]\f\nUSER_KEY_TIMEOUT = 45\n", "", 45, 600},
      // fgets into 4,096 bytes: at most 4,095 of a line at a time.
      {"a line of 4,095 bytes and its LF",
       "[WWIV]\n" + std::string(4095 - 21, ' ') + "USER_KEY_TIMEOUT = 45\n", "", 45, 600},
      {"a longer line is cut after 4,095 bytes",
       "[WWIV]\n" + std::string(4095 - 20, ' ') + "USER_KEY_TIMEOUT = 45\n", "", 30, 600},
      {"the rest of a long line is a line of its own",
       "[WWIV]\n" + std::string(4095, ';') + "USER_KEY_TIMEOUT = 45\n", "", 45, 600},
  };
  for (const Case& c : cases) {
    // The fallback from the instance's section to [WWIV] depends on the key being there, not on
    // its value: "soon" in [WWIV-1] gives 30, not the 90 of [WWIV]. For the wrapped numbers,
    // 5000000000 - 4294967296 = 705032704, and -4294967251 + 4294967296 = 45. In the long-line
    // rows the setting is 21 characters, so 4095 - 21 blanks fill the line exactly; one blank more
    // pushes the 5 off, and the 4 left is raised to 30.
    const KeyTimeouts t = parse_key_timeouts(c.ini, c.instance);
    // EXPECT lets the remaining rows run after a failure, and the row's description tells which
    // one it was.
    EXPECT_EQ(t.user_seconds, c.user) << c.what;
    EXPECT_EQ(t.sysop_seconds, c.sysop) << c.what;
  }
}

// The file as WWIV's installer writes it, its two values changed: both are
// found among its hundreds of other lines.
TEST(WwivIni, TheFileARealBoardHas) {
  // WWIV5_BOARD_DIR has to be a string literal, since it is joined to the file name at compile
  // time. Binary mode keeps the line ends as they are on disk.
  std::ifstream in(WWIV5_BOARD_DIR "/wwiv.ini", std::ios::binary);
  ASSERT_TRUE(in) << "no board written by WWIV 5 at " << WWIV5_BOARD_DIR;
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The new values differ from the defaults on purpose: with 180 and 600 left in, a reader that
  // found nothing would pass as well.
  for (auto [from, to] :
       {std::pair{"USER_KEY_TIMEOUT       = 180", "USER_KEY_TIMEOUT       = 240"},
        std::pair{"SYSOP_KEY_TIMEOUT      = 600", "SYSOP_KEY_TIMEOUT      = 900"}}) {
    const std::size_t at = text.find(from);
    // Must stop here: replace() at npos would throw. The search text includes the exact run of
    // blanks before the '=', so a file spaced differently ends the test at this point.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, std::string(from).size(), to);
  }
  // The edited text goes into a test board's folder; the file it came from is only read.
  TestBoard board;
  board.write("wwiv.ini", text);
  const KeyTimeouts read = read_key_timeouts(board.path("wwiv.ini"), "1");
  EXPECT_EQ(read.user_seconds, 240);
  EXPECT_EQ(read.sysop_seconds, 900);
  // A file that is not there gives the same defaults as an empty text, with no error to check for.
  const KeyTimeouts missing = read_key_timeouts(board.path("none.ini"), "");
  EXPECT_EQ(missing.user_seconds, 180);
  EXPECT_EQ(missing.sysop_seconds, 600);
  // Past the bound the file is not read at all, as a JSON file past its own.
  board.write("big.ini", "[WWIV]\nUSER_KEY_TIMEOUT = 45\n" + std::string(kWwivIniMaxBytes, ';'));
  // The padding alone is as long as the bound, so the two lines before it put the file over.
  // Reading just the first part would give 45; 180 shows that nothing was taken from it.
  EXPECT_EQ(read_key_timeouts(board.path("big.ini"), "").user_seconds, 180);
}

}  // namespace
