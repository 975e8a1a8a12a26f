// A network's call-out table: CALLOUT.NET's nodes, one state each, loaded
// into the network's entry and looked up by node number. The text's
// grammar: doc/formats.md.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "bbsdata/load_status.h"
#include "bbsdata/networks.h"
#include "netstatus/call_out_parse.h"

// How a long CALLOUT.NET is split to be read side by side: into at most
// most_parts parts (0: one per processor, up to kCallOutMostParts), each of
// at least least_part bytes. The cut after each share is looked for in the
// kCallOutCutWindow bytes there; a share without one joins the part before.
struct CallOutSplit {
  int most_parts = 0;
  int64_t least_part = int64_t{2} << 20;
};
constexpr std::size_t kCallOutMostParts = 4;
constexpr std::size_t kCallOutCutWindow = std::size_t{16} << 10;
// What each part reads through when there are several: a share of the
// read buffer small enough that memory stays under 4 MiB with their
// tables of nodes.
constexpr std::size_t kCallOutPartBuffer = std::size_t{64} << 10;

// Where the later parts of the open file f begin for that split: each just
// after a line end, at an '@'; ascending, and how many.
std::size_t find_call_out_cuts(std::FILE* f, CallOutSplit split, std::span<int64_t, kCallOutMostParts - 1> cuts);

// Reads CALLOUT.NET at path into net's node table, replacing any it had.
// absent when the file cannot be opened; out_of_memory after the memory
// report when the small table of nodes cannot be had.
LoadStatus load_call_out(NetworkEntry& net, const std::string& path, CallOutSplit split = {});
// Releases net's table; afterwards it is absent, count 0.
void free_call_out(NetworkEntry& net);

// The state of node in net's table, or nullptr when the node has none.
const CallOutNode* find_call_out(const NetworkEntry& net, uint16_t node);
