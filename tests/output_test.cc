#include "platform/output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "support/capture.h"

namespace {

TEST(Output, LinesAcrossBufferBoundsArriveWholeAndInOrder) {
  std::string captured;
  capture_output(&captured);
  std::string expected;
  std::string line(997, 'a');
  for (int i = 0; i < 200; ++i) {
    line[0] = static_cast<char>('A' + i % 26);
    out_printf("%s%d\r\n", line.c_str(), i);
    expected += line + std::to_string(i) + "\r\n";
  }
  std::string wide(20000, 'w');  // one line longer than what is left in the buffer
  out_printf("[%s]", wide.c_str());
  expected += "[" + wide + "]";
  out_write("tail", 4);
  expected += "tail";
  capture_output(nullptr);
  EXPECT_EQ(captured, expected);
}

// A write that exactly fills what is left of the buffer, one byte short of
// that and one byte over, behind waiting output of several sizes (0: an
// empty buffer, so the write is as long as the whole buffer), through both
// ways of writing. Every byte must arrive, in order.
TEST(Output, WritesAtTheBufferBoundary) {
  for (std::size_t waiting :
       {std::size_t{0}, std::size_t{1}, std::size_t{100}, kOutputBufferSize - 2}) {
    for (int over : {-1, 0, 1}) {
      for (bool formatted : {false, true}) {
        const std::size_t size = kOutputBufferSize - waiting + static_cast<std::size_t>(over);
        std::string captured;
        capture_output(&captured);
        const std::string before(waiting, 'b');
        out_write(before.data(), before.size());
        std::string piece(size, 'p');
        piece.back() = 'E';  // the last byte, which a cut would lose
        if (formatted) {
          out_printf("%s", piece.c_str());
        } else {
          out_write(piece.data(), piece.size());
        }
        out_write("!", 1);
        capture_output(nullptr);
        EXPECT_EQ(captured, before + piece + "!")
            << "waiting " << waiting << " over " << over << (formatted ? " printf" : " write");
      }
    }
  }
}

// A telnet client's Enter is CR LF or CR NUL: the byte after the CR is part
// of that Enter, neither read nor echoed. Anywhere else LF and NUL are keys.
TEST(ReadKey, TelnetEnterIsOneKey) {
  struct Case {
    std::string keys;
    std::vector<int> read;
  } cases[] = {
      {"\r\na", {'\r', 'a'}},   {std::string("\r\0a", 3), {'\r', 'a'}},    {"\r\r\n", {'\r', '\r'}},
      {"\r\n\n", {'\r', '\n'}}, {std::string("\n\0x", 3), {'\n', 0, 'x'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    Capture capture(c.keys);
    std::vector<int> read;
    std::string echoed;
    for (int key; (key = read_key()) != kNoKey;) {
      read.push_back(key);
      echoed += static_cast<char>(key);
    }
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(capture.text(), echoed);
  }
}

// A key wait against the host's limits: 30 s idle (beep at 10), or the
// beep a minute before a longer limit; the time left may come first.
TEST(KeyWait, Plan) {
  using K = KeyWaitOutcome;
  const KeyWaitLimits idle30{30000, 10000, -1};
  const KeyWaitLimits idle180{180000, 120000, -1};
  const KeyWaitLimits both{30000, 10000, 25000};
  struct Case {
    const char* what;
    KeyWaitLimits limits;
    int64_t now, last_key;
    bool beeped;
    KeyWaitOutcome kind;
    int64_t wait_ms;
  } cases[] = {
      {"fresh", idle30, 1000, 1000, false, K::wait, 10000},
      {"waiting for the beep", idle30, 5000, 1000, false, K::wait, 6000},
      {"beep due", idle30, 11000, 1000, false, K::beep, 0},
      {"beeped: the end next", idle30, 11000, 1000, true, K::wait, 20000},
      {"idle", idle30, 31000, 1000, true, K::idle, 0},
      {"idle, never beeped (a long screen)", idle30, 40000, 1000, false, K::idle, 0},
      {"a minute before 180", idle180, 0, 0, false, K::wait, 120000},
      {"time left before the beep", both, 0, 0, false, K::wait, 10000},
      {"time left before the end", both, 10000, 0, true, K::wait, 15000},
      {"time left first", both, 25000, 0, true, K::time_up, 0},
      {"idle first", KeyWaitLimits{30000, 10000, 35000}, 36000, 0, true, K::idle, 0},
      {"no limits", KeyWaitLimits{}, 99999, 0, false, K::wait, -1},
      {"time left only", KeyWaitLimits{0, 0, 5000}, 1000, 0, false, K::wait, 4000},
  };
  for (const Case& c : cases) {
    const KeyWaitStep step = plan_key_wait(c.limits, c.now, c.last_key, c.beeped);
    EXPECT_EQ(step.kind, c.kind) << c.what;
    if (c.kind == K::wait) {
      EXPECT_EQ(step.wait_ms, c.wait_ms) << c.what;
    }
  }
}

// A limit reached ends every wait after it at once, and the caller is told
// once; until then keys are read as ever.
TEST(KeyWait, LimitReachedEndsTheWaits) {
  static int told = 0;
  told = 0;
  Capture capture("ab");
  set_key_wait_limits(KeyWaitLimits{0, 0, platform_monotonic_ms() + 60000},
                      [](KeyWaitOutcome) { ++told; });
  EXPECT_EQ(read_key(), 'a');
  EXPECT_FALSE(key_limit_reached());
  set_key_wait_limits(KeyWaitLimits{0, 0, platform_monotonic_ms()}, [](KeyWaitOutcome why) {
    EXPECT_EQ(why, KeyWaitOutcome::time_up);
    out_printf("bye");
    out_close();
    ++told;
  });
  EXPECT_EQ(read_key(), kNoKey);
  EXPECT_EQ(read_key(), kNoKey);
  EXPECT_TRUE(key_limit_reached());
  out_printf("dropped");
  EXPECT_EQ(told, 1);
  EXPECT_EQ(capture.text(), "abye");
  clear_key_wait_limits();
}

// Bytes that make no key (telnet commands) once the beep or the end is
// due: a few in front of a key typed ahead are read past, an endless run
// of them does not hold the end off.
TEST(KeyWait, BytesThatMakeNoKeyDoNotHoldADueEndOff) {
  struct Source {
    int commands_before_key;  // -1: never a key
    int given = 0;
    static int next(void* self) {
      Source* s = static_cast<Source*>(self);
      return s->given++ == s->commands_before_key ? 'k' : kNoKeyYet;
    }
  };
  static KeyWaitOutcome told;
  for (int before : {20, -1}) {
    SCOPED_TRACE(before);
    std::string shown;
    capture_output(&shown);
    Source source{before};
    set_key_source(&Source::next, &source);
    told = KeyWaitOutcome::wait;
    // The idle end long due by the time of the first read.
    set_key_wait_limits(KeyWaitLimits{5, 5, -1}, [](KeyWaitOutcome why) { told = why; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int key = read_key();
    set_key_source(nullptr, nullptr);
    capture_output(nullptr);
    clear_key_wait_limits();
    if (before >= 0) {
      EXPECT_EQ(key, 'k');
      EXPECT_EQ(told, KeyWaitOutcome::wait);
      EXPECT_EQ(shown, "k");
    } else {
      EXPECT_EQ(key, kNoKey);
      EXPECT_EQ(told, KeyWaitOutcome::idle);
      EXPECT_GT(source.given, 20);
    }
  }
}

}  // namespace
