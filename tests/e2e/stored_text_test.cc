// Texts of the host's files reach the caller shown, never obeyed: on every
// screen that shows one, each byte 1-31 and 127 as '?', the rest as it is.
// A board holding hostile texts must give, byte for byte, the run of a board
// whose texts hold those '?' already: same characters, same columns.
#include <gtest/gtest.h>

#include <string>

#include "support/board.h"
#include "support/door_runner.h"

namespace {

// The door's rule, written out again here.
std::string shown(std::string text) {
  for (char& c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 1 && b <= 31) || b == 127) c = '?';
  }
  return text;
}

// No byte of the output may act on a terminal but the door's own line
// ends and the backspace of its Yes/No (colour is off).
std::string stray_controls(const std::string& output) {
  std::string found;
  for (char c : output) {
    const auto b = static_cast<unsigned char>(c);
    if (((b >= 1 && b <= 31) || b == 127) && c != '\r' && c != '\n' && c != '\b') {
      found += std::to_string(b) + " ";
    }
  }
  return found;
}

void replace_all(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

// A board whose every shown text is `text` (a drop file line cannot hold CR
// or LF, so the caller's name is `name`) and whose data directory is `dir`:
// the caller's name, the system and sysop names, the dates of STATUS.DAT and
// ZLOG.DAT, a user in USER.LST, a network's name.
void write_board(TestBoard& board, const std::string& text, const std::string& name,
                 const std::string& dir, uint16_t calls_today) {
  Drop drop;
  drop.ansi = "0";
  drop.user_name = name;
  drop.data_dir = dir + "/";
  board.write_minimal(drop);
  board.write("CONFIG.DAT", Bytes(5660).text(204, dir + "/").text(772, text).text(836, text));
  board.write(dir + "/STATUS.DAT", Bytes(151)
                                       .text(0, text.substr(0, 8))
                                       .text(9, text)
                                       .text(53, text.substr(0, 8))
                                       .u16(71, 1)
                                       .u16(75, calls_today)
                                       .u32(94, 1234)
                                       .u16(102, 53));
  board.write(dir + "/ZLOG.DAT", Bytes(21).text(0, text.substr(0, 8)).u16(11, 3));
  board.write(dir + "/USER.LST", Bytes(2048).text(1024, text).u16(1024 + 694, 5));
  board.write(dir + "/NETWORKS.DAT", Bytes(network_record(text.substr(0, 15), "net/a/", 1))
                                         .append(network_record("Other", "net/b/", 1)));
  for (const char* net : {"net/a/", "net/b/"}) {
    board.write(std::string(net) + "CALLOUT.NET", "@2\r\n");
    board.write(std::string(net) + "CONTACT.NET", contact_record(2, 0, 0, 0, 100));
  }
  board.write("net/a/DEAD.NET", "dead");
}

struct Runs {
  std::string screens;  // every screen once
  std::string check;    // --check
};

Runs run_board(const TestBoard& board) {
  DoorOptions o;
  o.dir = board.dir();
  o.input = "y123abcd4q";
  o.frozen_time = "2026-12-22 10:30:00";
  Runs runs;
  runs.screens = run_door_binary(o).output;
  o.input.clear();
  o.args = {"--check", "CHAIN.TXT"};
  runs.check = run_door_binary(o).output;
  replace_all(runs.check, board.dir(), "<board>");
  std::string windows = "Z:" + board.dir();  // the folder as Wine shows it
  replace_all(windows, "/", "\\");
  replace_all(runs.check, windows, "<board>");
  return runs;
}

TEST(StoredText, ShownNeverObeyedOnEveryScreen) {
  if (!have_faketime()) GTEST_SKIP() << "faketime is not installed";
  // A real folder of that name; Windows allows no control byte or '?' in one.
  const std::string dir = door_is_windows() ? "data" : "d\x1b[2Jir";
  struct Case {
    const char* what;
    std::string text;
    std::string in_check;  // the name as the check shows it, when not as the screens do
  } cases[] = {
      {"title, clear screen", "EVIL\x1b]0;x\x07\x1b[2J", ""},
      {"answer-back request", "\x1b[6nME", ""},
      {"line ends, backspace, DEL",
       "A\rB\nC\bD\x7f"
       "E",
       ""},
      // The check's line is no UTF-8: its CP437 is converted for the
      // sysop's terminal (Ç │ █ ¢).
      {"the first and last controls, CP437 kept",
       "\x01Z\x1f\x80\xb3\xdb\x9b"
       "2J",
       "?Z?\xC3\x87\xE2\x94\x82\xE2\x96\x88\xC2\xA2"
       "2J"},
  };
  for (const Case& c : cases) {
    for (uint16_t calls : {5, 60}) {  // the greeting names the caller, or the sysop
      SCOPED_TRACE(std::string(c.what) + (calls > 50 ? ", a busy day" : ""));
      std::string name = c.text;
      replace_all(name, "\r", "");
      replace_all(name, "\n", "");
      TestBoard hostile, plain;
      write_board(hostile, c.text, name, dir, calls);
      write_board(plain, shown(c.text), shown(name), shown(dir), calls);
      const Runs got = run_board(hostile);
      const Runs want = run_board(plain);
      EXPECT_EQ(got.screens, want.screens);
      EXPECT_EQ(got.check, want.check);
      EXPECT_EQ(stray_controls(got.screens), "");
      EXPECT_EQ(stray_controls(got.check), "");
      // The texts were shown, not left out: the user's place, the network's
      // report row and the check's names.
      EXPECT_NE(got.screens.find(shown(c.text) + " #1"), std::string::npos) << got.screens;
      EXPECT_NE(got.screens.find("  " + shown(c.text.substr(0, 15)) + " "), std::string::npos)
          << got.screens;
      const std::string in_check = c.in_check.empty() ? shown(c.text) : c.in_check;
      EXPECT_NE(got.check.find("sysop name: \"" + in_check + "\""), std::string::npos) << got.check;
    }
  }
}

// The check's lines go to the sysop's terminal, most likely UTF-8, which
// may obey a C1 control spelt as UTF-8 (C2 9B is CSI): one '?' for it.
TEST(StoredText, TheCheckShowsUtf8ControlsToo) {
  TestBoard board;
  Drop drop;
  drop.user_name =
      "EVIL\xc2\x9b"
      "2J";
  board.write_minimal(drop);
  DoorOptions o;
  o.dir = board.dir();
  o.args = {"--check", "CHAIN.TXT"};
  const std::string check = run_door_binary(o).output;
  EXPECT_NE(check.find("caller: \"EVIL?2J\""), std::string::npos) << check;
  EXPECT_EQ(check.find("\xc2\x9b"), std::string::npos);
}

// A stored 0xFF would start a telnet command on the caller's way out
// (WWIV's STDIO relay does not double it), and the next character would be
// lost: on a terminal, as on the socket, it goes out as a blank.
TEST(StoredText, NoRawIacReachesAStdioCaller) {
  if (door_is_windows()) GTEST_SKIP() << "a pseudo-terminal is POSIX only";
  TestBoard board;
  Drop drop;
  drop.ansi = "0";
  board.write_minimal(drop);
  board.write("CONFIG.DAT", TestBoard::minimal_config().text(772, "Vethrask\xffTest"));
  DoorOptions o;
  o.dir = board.dir();
  o.pty = true;
  // Today's screen always names the board; the greeting only sometimes.
  o.steps = {{"screens? ", "y"}, {"Q]", "1"}, {" Statistics for ", ""}, {"Q]", "q"}};
  o.timeout_ms = 10000;
  const DoorRun r = run_door_faulty(o);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.output.find("-[ Vethrask Test Statistics for "), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find('\xff'), std::string::npos);
}

}  // namespace
