/*
 * Collects facts about standard input and door32.sys's handle, then picks the caller's line from
 * those facts alone, the first matching case giving both mode and reason.
 */
#include "door/caller_line.h"

#include "platform/console.h"

CallerLine choose_caller_line(const CallerLineFacts& facts) {
  // Tested before the handle, so a STDIO chain keeps the standard streams even when door32.sys
  // names a connected socket.
  if (facts.stdio_chain) {
    return {CallerLineMode::stdio,
            "standard input is the terminal of a session the door leads, as WWIV starts a "
            "STDIO chain"};
  }
  if (!facts.handle) {
    return {CallerLineMode::stdio, facts.input_terminal
                                       ? "door32.sys names no connection; standard input is a "
                                         "terminal"
                                       : "door32.sys names no connection"};
  }
  // The return above leaves only facts with a handle, so the dereference needs no test.
  const std::string handle = std::to_string(*facts.handle);
  if (!facts.handle_connected) {
    return {CallerLineMode::stdio, "handle " + handle + " of door32.sys is no connected socket"};
  }
  std::string reason = "door32.sys names the connected socket " + handle;
  // A terminal only lengthens the reason; the mode is socket either way.
  if (facts.input_terminal) {
    reason +=
        "; the terminal on standard input is not the door's own session's (WWIV forks a "
        "DOOR32 door into wwivd's session)";
  }
  return {CallerLineMode::socket, reason};
}

CallerLineFacts caller_line_facts(std::optional<int64_t> handle) {
  CallerLineFacts facts;
  facts.handle = handle;
  // Without a handle the && stops short: the console is not asked and the fact is false.
  facts.handle_connected = handle && console_is_connection(*handle);
  facts.stdio_chain = console_input_is_stdio_chain();
  facts.input_terminal = console_input_is_terminal();
  return facts;
}
