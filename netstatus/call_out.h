// CALLOUT.NET: the nodes of a network that the BBS calls out to, with the
// options and hours of each. Only fourteen marker characters mean anything;
// every other byte of the text is passed over.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "bbsdata/networks.h"
#include "netstatus/load_status.h"

// What the report and the window test read of a node: its last entry in
// the file decides, so one state per node is all a network keeps.
struct CallOutNode {
  uint16_t node_number = 0;  // '@'
  uint16_t option_bits = 0;  // '&' 1, '-' 2, '=' 4, '+' 8, '~' 16, '!' 32, ';' 64, '^' 128
  uint8_t min_hour = 255;    // '(' ; 255: no limit
  uint8_t max_hour = 255;    // ')' ; 255: no limit
};

// Reads a call-out text in pieces of any size: a number or a quoted text
// cut by the end of one piece goes on in the next, so the file never has
// to be whole in memory. Feed every piece in order, then finish; reset
// makes it ready for another text. It is large (a state for every possible
// node), so keep one and reuse it.
class CallOutParser {
 public:
  void feed(std::span<const uint8_t> piece);
  void finish();
  void reset();
  // After finish: the nodes seen, in ascending node order, each in the
  // state of its last entry.
  std::size_t node_count() const { return seen_count_; }
  CallOutNode node(std::size_t i) const;

 private:
  struct State {
    uint16_t option_bits;
    uint8_t min_hour;
    uint8_t max_hour;
  };
  // A number being read after the marker that wants it.
  struct Number {
    uint8_t marker = 0;   // 0: none
    bool digits = false;  // past its white space and its sign
    bool negative = false;
    bool sign = false;
    bool overflow = false;
    uint64_t magnitude = 0;
  };
  static const uint8_t* read_number(const uint8_t* p, const uint8_t* end, Number& n);
  void apply_number(const Number& n, int32_t& current, State& entry);
  void begin_entry(uint16_t node, int32_t& current, State& entry);

  // The entry being read is kept aside and stored when the next begins (or
  // the text ends): the scan then touches the large table only by stores,
  // and asks only the small bit map, which stays in the cache, what it saw.
  std::array<State, 65536> state_{};
  std::array<uint64_t, 1024> present_{};
  std::array<uint16_t, 65536> seen_{};  // the nodes present, first sight first
  std::size_t seen_count_ = 0;
  int32_t current_ = -1;  // the node of the latest '@'; none before the first
  State entry_{};         // its state so far
  Number number_;         // cut by the end of the last piece
  bool in_quote_ = false; // likewise
};

// Reads CALLOUT.NET at path into net's node table, replacing any it had.
// absent when the file cannot be opened; out_of_memory after the memory
// report when the small table of nodes cannot be had.
LoadStatus load_call_out(NetworkEntry& net, const std::string& path);
// Releases net's table; afterwards it is absent, count 0.
void free_call_out(NetworkEntry& net);

// The state of node in net's table, or nullptr when the node has none.
const CallOutNode* find_call_out(const NetworkEntry& net, uint16_t node);
