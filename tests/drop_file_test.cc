#include "door/drop_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "door/activity_log.h"

namespace {

DropInfo parse(const std::string& text) {
  return parse_drop_file(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Lines 0..19 with the used ones filled, joined by the given line end.
std::string drop(const std::string& end, const std::string& width = "80") {
  std::string lines[20] = {"3", "Wanderer", "x", "x", "x", "x", "x",  "x",  width,       "x",
                           "x", "0",        "1", "1", "1", "x", "g/", "d/", "SYSOP.LOG", "x"};
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

TEST(DropFile, LineEnds) {
  for (const char* end : {"\r\n", "\n"}) {
    DropInfo d = parse(drop(end));
    EXPECT_EQ(d.user_name, "Wanderer") << end;
    EXPECT_EQ(d.screen_width, 80);
    EXPECT_EQ(d.cosysop_flag, 0);
    EXPECT_EQ(d.sysop_flag, 1);
    EXPECT_EQ(d.ansi_flag, 1);
    EXPECT_EQ(d.remote_flag, 1);
    EXPECT_EQ(d.data_dir, "d/");
    EXPECT_EQ(d.log_path, "g/SYSOP.LOG");
  }
  // CR alone: the byte after each CR belongs to no line, so each following
  // line loses its first character.
  DropInfo cr = parse(drop("\r"));
  EXPECT_EQ(cr.user_name, "anderer");
  EXPECT_EQ(cr.data_dir, "/");
  EXPECT_EQ(cr.log_path, "/YSOP.LOG");
}

TEST(DropFile, LastLineWithoutEndIsDropped) {
  std::string text = drop("\r\n");
  text = text.substr(0, text.find("SYSOP.LOG") + 9);  // line 18 left open
  DropInfo d = parse(text);
  EXPECT_EQ(d.data_dir, "d/");
  EXPECT_EQ(d.log_path, "g/");
  EXPECT_EQ(parse("no line end at all").user_name, "");
}

TEST(DropFile, OnlyFirst1024BytesAndFiftyLines) {
  std::string padding(1100, 'x');
  DropInfo d = parse("0\r\n" + padding + "\r\n");
  EXPECT_EQ(d.user_name, "");  // its CR lies past byte 1024
  std::string many;
  for (int i = 0; i < 60; ++i) many += "7\r\n";
  EXPECT_EQ(parse(many).screen_width, 7);
}

TEST(DropFile, Numbers) {
  struct Case {
    const char* line;
    int16_t value;
  } cases[] = {
      {" 80", 80}, {"80 wide", 80}, {"-1", -1},   {"+12", 12},  {"abc", 0},
      {"", 0},     {"\t 7", 7},     {"65536", 0}, {"65537", 1}, {"40000", -25536},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(drop("\r\n", c.line)).screen_width, c.value) << c.line;
  }
  // Far beyond 16 bits: the low 16 bits of 10^22 - 1 are 0xFFFF.
  EXPECT_EQ(parse(drop("\r\n", "9999999999999999999999")).screen_width, -1);
  // Every digit counts, the first ones too: 123456789012345678901 % 65536.
  EXPECT_EQ(parse(drop("\r\n", "-123456789012345678901")).screen_width, -27701);
}

// Line 15 as WWIV writes it ("%10.2f"), and what no limit looks like.
TEST(DropFile, SecondsLeft) {
  struct Case {
    const char* line;
    double seconds;
  } cases[] = {
      {"     562.00", 562},
      {"8", 8},
      {"   15276.00 ", 15276},
      {"0.25", 0.25},
      {"      0.00", 0},
      {"-30.00", 0},
      {"", 0},
      {"abc", 0},
      {"12 minutes", 0},
      {"1e3", 0},
      {".", 0},
      {"1.2.3", 0},
      // Past a year: a year, the same as no limit for any run.
      {"99999999999999999999", 366.0 * 24 * 60 * 60},
  };
  for (const Case& c : cases) {
    std::string text = "0\r\nName\r\n";
    for (int line = 2; line < 15; ++line) text += (line == 12 ? "1" : "x") + std::string("\r\n");
    DropInfo d = parse(text + c.line + "\r\n");
    EXPECT_DOUBLE_EQ(d.seconds_left, c.seconds) << c.line;
    EXPECT_EQ(d.sysop_flag, 1);
  }
  std::string no_flag = "0\r\nName\r\n";
  for (int line = 2; line < 15; ++line) no_flag += "x\r\n";
  EXPECT_EQ(parse(no_flag).sysop_flag, 0);
}

TEST(DropFile, TextsKeptWhole) {
  std::string lines = "0\r\n  " + std::string(40, 'n') + " \r\n";
  EXPECT_EQ(parse(lines).user_name, "  " + std::string(40, 'n') + " ");
  // Shown, never obeyed: control bytes as '?', CP437 as it is.
  EXPECT_EQ(parse("0\r\nA\x1b[2J\x07\x7f\xdb\r\n").user_name, "A?[2J??\xdb");
}

TEST(DropFile, EmptyFile) {
  DropInfo d = parse("");
  EXPECT_EQ(d.user_name, "");
  EXPECT_EQ(d.ansi_flag, 0);
  EXPECT_EQ(d.log_path, "");
}

// The log goes where the drop file says, unless a co-sysop sits at the
// local console (co-sysop flag set, remote flag 0).
// door32.sys: the handle on line 1 (from 0), LF or CR LF line ends; no
// number, no handle.
TEST(Door32, Handle) {
  struct Case {
    std::string text;
    std::optional<int64_t> handle;
  };
  const Case cases[] = {
      {"0\n6\n38400\nWWIV 5.9.0\n1\nSysop\n", 6},
      {"2\r\n1234567890\r\n38400\r\n", 1234567890},
      {"0\n 7 \n", 7},
      {"0\n\n", std::nullopt},
      {"0\n6x\n", std::nullopt},
      {"0\n-1\n", std::nullopt},
      {"0\n6", std::nullopt},  // a line without its end is no line
      {"0\n1234567890123456789\n", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_door32_handle(std::span<const uint8_t>(
                  reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size())),
              c.handle)
        << c.text;
  }
}

TEST(Door32, PathsFromEitherArgument) {
  const DropPaths from_chain = drop_file_paths("/nonexistent/e/1/temp/chain.txt");
  EXPECT_EQ(from_chain.chain, "/nonexistent/e/1/temp/chain.txt");
  EXPECT_EQ(from_chain.door32, "/nonexistent/e/1/temp/DOOR32.SYS");
  EXPECT_FALSE(from_chain.door32_given);
  const DropPaths from_door32 = drop_file_paths("/nonexistent/temp/door32.sys");
  EXPECT_EQ(from_door32.door32, "/nonexistent/temp/door32.sys");
  EXPECT_EQ(from_door32.chain, "/nonexistent/temp/CHAIN.TXT");
  EXPECT_TRUE(from_door32.door32_given);
  EXPECT_EQ(drop_file_paths("DOOR32.SYS").chain, "CHAIN.TXT");
}

TEST(ActivityLog, PathAndWhenItIsWritten) {
  struct Case {
    int16_t cosysop, remote;
    bool enabled;
  } cases[] = {{0, 0, true},  {0, 1, true},   {1, 1, true},
               {1, 0, false}, {-1, 0, false}, {2, 3, true}};
  for (const Case& c : cases) {
    DropInfo d;
    d.log_path = "gfiles/inst-001.log";
    d.cosysop_flag = c.cosysop;
    d.remote_flag = c.remote;
    ActivityLog log = make_activity_log(d);
    EXPECT_EQ(log.path, "gfiles/inst-001.log");
    EXPECT_EQ(log.enabled, c.enabled) << c.cosysop << " " << c.remote;
  }
}

}  // namespace
