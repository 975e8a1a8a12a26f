// Which line the caller is on: the standard streams (a STDIO chain, or
// pipes), or the connection door32.sys names (a DOOR32 chain). Decided once,
// before anything is opened; --check tells the same decision.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct CallerLineFacts {
  std::optional<int64_t> handle;  // door32.sys's handle, when it names one
  bool handle_connected = false;  // ... and that is a connected socket
  bool stdio_chain = false;       // standard input as WWIV starts a STDIO chain
  bool input_terminal = false;    // standard input is a terminal
};

enum class CallerLineMode { socket, stdio };

struct CallerLine {
  CallerLineMode mode = CallerLineMode::stdio;
  std::string reason;  // one line: why, for --check
};

// The decision itself, pure: the connection when door32.sys names a
// connected socket and standard input is not a STDIO chain's; the standard
// streams otherwise. A terminal alone is no STDIO chain: WWIV forks a
// DOOR32 door into wwivd's own session, whose terminal may be the sysop's.
CallerLine choose_caller_line(const CallerLineFacts& facts);

// The facts of this process for door32.sys's handle (none: nullopt).
CallerLineFacts caller_line_facts(std::optional<int64_t> handle);
