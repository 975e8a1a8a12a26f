// CALLOUT.NET's text: the nodes of a network that the BBS calls out to,
// with the options and hours of each. Only fourteen marker characters mean
// anything; every other byte of the text is passed over. Grammar:
// doc/formats.md.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// The option bits of a node, one per letter, as the parser sets them.
constexpr uint16_t kCallOutAmpersand = 1;   // '&'
constexpr uint16_t kCallOutMinus = 2;       // '-' (WWIV 4: no calls weekdays 7-22, Sundays 16-22)
constexpr uint16_t kCallOutEquals = 4;      // '=' (WWIV 4: no calls weekdays 7-17; WWIV 5: hidden)
constexpr uint16_t kCallOutPlus = 8;        // '+': never call
constexpr uint16_t kCallOutTilde = 16;      // '~' (WWIV 4: never call)
constexpr uint16_t kCallOutBang = 32;       // '!'
constexpr uint16_t kCallOutSemicolon = 64;  // ';'
constexpr uint16_t kCallOutCaret = 128;     // '^'

// What the report and the window test read of a node: its last entry in
// the file decides, so one state per node is all a network keeps.
struct CallOutNode {
  uint16_t node_number = 0;  // '@'
  uint16_t option_bits = 0;  // kCallOut* above
  uint8_t min_hour = 255;    // '(' ; 255: no limit
  uint8_t max_hour = 255;    // ')' ; 255: no limit
};

// What a call-out text has given so far, read in pieces of any size: a
// number or a quoted text cut by the end of one piece goes on in the next,
// so the file never has to be whole in memory. It is large (a state for
// every possible node), so keep one and reuse it; every member starts at
// zero, so a static one costs no space in the program file.
struct CallOutNumber {  // a number being read after the marker that wants it
  uint8_t marker = 0;   // 0: none
  bool digits = false;  // past its white space and its sign
  bool negative = false;
  bool sign = false;
  bool overflow = false;
  uint64_t magnitude = 0;
};
// The entry being read. A node's state is one word: option bits, min
// hour << 16, max hour << 24.
struct CallOutCurrent {
  bool begun = false;  // an '@' has begun it; before the first, marks go nowhere
  uint16_t node = 0;   // the node of the latest '@'
  uint32_t state = 0;  // its state so far
};
struct CallOutParse {
  // The entry being read is kept aside and stored when the next begins (or
  // the text ends), so that its marks touch no table. Only the nodes marked
  // present hold a state of this text.
  std::array<uint32_t, 65536> state{};
  std::array<uint64_t, 1024> present{};
  std::array<uint16_t, 65536> seen{};  // after finish: the nodes present, ascending
  std::size_t seen_count = 0;
  CallOutCurrent entry;
  CallOutNumber number;   // cut by the end of the last piece
  bool in_quote = false;  // likewise
};

// Feed every piece in order, then finish; reset makes the record ready for
// another text.
void call_out_feed(CallOutParse& parse, std::span<const uint8_t> piece);
void call_out_finish(CallOutParse& parse);
void call_out_reset(CallOutParse& parse);
// After finish: the nodes seen (parse.seen_count of them), in ascending
// node order, each in the state of its last entry.
CallOutNode call_out_node(const CallOutParse& parse, std::size_t i);
