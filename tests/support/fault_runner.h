// Runs the door the ways a caller's line can fail: standard input a socket
// whose far end is shut, standard output closed or a pipe nobody reads any
// more, a pseudo-terminal on which a signal arrives at a prompt. Also
// snapshots of a board folder, to prove that a run changed no file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/door_runner.h"

enum class FaultInput {
  pipe,         // the keys of the steps, then end of input
  shut_socket,  // a socket whose other end is closed before the door starts
};

enum class FaultOutput {
  pipe,    // read to the end
  closed,  // descriptor 1 closed before the door starts
  broken,  // a pipe whose reading end is closed just before step `break_after` is sent
};

struct FaultStep {
  std::string wait_for;  // sent once the output so far holds this ("" at once)
  std::string send;
};

struct FaultOptions {
  std::string dir;
  FaultInput input = FaultInput::pipe;
  FaultOutput output = FaultOutput::pipe;
  std::vector<FaultStep> steps;
  std::size_t break_after = 0;  // FaultOutput::broken: the step before which the pipe breaks
  bool pty = false;             // a pseudo-terminal instead of pipes (steps as above)
  int signal = 0;               // pty: sent to the door once every step is sent
  int signal_delay_ms = 0;      // pty: ... and this long after the last step
  // pty: once every step is sent the host reads nothing more, as a caller
  // whose connection has stalled.
  bool stop_reading = false;
  // pty: the host moves one byte per loop and stops reading the moment it
  // sees that the door has exited, as WWIV 5's relay does.
  bool byte_pump = false;
  int timeout_ms = 20000;
};

struct FaultRun {
  std::string output;             // what could be read of standard output
  int exit_status = -1;           // exit code, or 128 + signal number
  bool timed_out = false;
  bool terminal_restored = false;  // pty: the terminal's settings afterwards equal those before
  bool ended_before_signal = false;  // the door was gone before the signal could be sent
  long ms_after_signal = -1;         // from the signal to the door's end
};

FaultRun run_door_faulty(const FaultOptions& options);

// Every regular file under dir, by path relative to dir, with its bytes.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::string& dir);

// "" when after holds exactly the files of before with the same bytes, the
// sysop log (log, relative to the board) apart, which may only have grown
// at its end (or appeared); otherwise what differs.
std::string changed_files(const Snapshot& before, const Snapshot& after, const std::string& log);
