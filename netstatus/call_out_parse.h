// CALLOUT.NET's text: the nodes of a network that the BBS calls out to,
// with the options and hours of each, read whole in one pass by the rules
// of the board's WWIV. Grammar, both readings: doc/formats.md.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bbsdata/networks.h"

// The option bits of a node, one per letter, as the parser sets them.
constexpr uint16_t kCallOutAmpersand = 1;   // '&'
constexpr uint16_t kCallOutMinus = 2;       // '-' (WWIV 4: no calls weekdays 7-22, Sundays 16-22)
constexpr uint16_t kCallOutEquals = 4;      // '=' (WWIV 4: no calls weekdays 7-17; WWIV 5: hidden)
constexpr uint16_t kCallOutPlus = 8;        // '+': never call
constexpr uint16_t kCallOutTilde = 16;      // '~' (WWIV 4: never call)
constexpr uint16_t kCallOutBang = 32;       // '!'
constexpr uint16_t kCallOutSemicolon = 64;  // ';'
constexpr uint16_t kCallOutCaret = 128;     // '^'

// What the report and the window test read of a node.
struct CallOutNode {
  uint16_t node_number = 0;  // '@'
  uint16_t option_bits = 0;  // kCallOut* above
  uint8_t min_hour = 255;    // '(' ; 255: no limit
  uint8_t max_hour = 255;    // ')' ; 255: no limit
};

// The nodes of text, one each, in ascending node order. WWIV 5's reading
// (one node a line, its first line kept) for CallOutRules::wwiv5; the
// older one (a stream of marks, the last entry of a node kept) otherwise.
std::vector<CallOutNode> parse_call_out(std::span<const uint8_t> text, CallOutRules rules);
