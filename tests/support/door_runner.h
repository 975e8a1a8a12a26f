// Runs the real door binary on a board folder, through a pipe or a
// pseudo-terminal, and collects what it wrote; also the ways a caller's line
// can fail: standard input a socket whose far end is shut, standard output
// closed or a pipe nobody reads any more, a pseudo-terminal on which a
// signal arrives at a prompt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TestBoard;

// The present of the sample boards and of the runs that show them: the
// generator's --now, and the clock that faketime pins for the door
// (DoorOptions::frozen_time), in UTC; one instant, two spellings.
constexpr int64_t kFrozenSeconds = 1799841600;
inline const std::string kFrozenTime = "2027-01-13 12:00:00";

struct DoorStep {
  std::string wait_for;  // sent only once the output so far contains this ("" at once)
  std::string send;
};

enum class LineInput {
  pipe,         // the keys of the steps, then end of input
  shut_socket,  // a socket whose other end is closed before the door starts
};

enum class LineOutput {
  pipe,    // read to the end
  closed,  // descriptor 1 closed before the door starts
  broken,  // a pipe whose reading end is closed just before step `break_after` is sent
};

// A DOOR32 chain: the caller's connection handed to the door, as the
// handle door32.sys names (descriptor kDoor32Handle), standard input
// /dev/null and standard output a pipe of its own (DoorRun::stdout_output).
enum class Door32Line {
  none,
  tcp,          // a loopback TCP connection: the door holds the BBS's end
  socket_pair,  // an SSH caller: one end of a socket pair, the other end
                // (the host's, kDoor32FarEnd) inherited by the door as well
};
constexpr int kDoor32Handle = 6;
constexpr int kDoor32FarEnd = 7;

struct DoorOptions {
  std::string dir;                                // the board: working directory of the run
  std::vector<std::string> args = {"CHAIN.TXT"};  // after argument 0
  std::string input;                              // pipe mode: fed whole, then end of input
  bool close_stdin = false;                       // pipe mode: standard input closed outright
  bool pty = false;                               // run on a pseudo-terminal
  std::vector<DoorStep> steps;                    // pty mode and faulty runs: keys sent at prompts
  bool hang_up_at_end = false;                    // pty mode: close the master after the steps
  std::string frozen_time;  // "YYYY-MM-DD hh:mm:ss" (UTC): clock pinned by faketime
  // > 1: faketime runs every clock of the door this many times as fast,
  // its waits included (idle limits of minutes pass in seconds).
  int clock_speed = 0;
  std::vector<std::pair<std::string, std::string>> env;  // set for the door
  long address_limit = 0;                                // RLIMIT_AS for the door, bytes; 0: none
  int timeout_ms = 20000;
  // Runs this command instead of the door (e.g. a shell around it); the
  // working directory, limits and clock apply as usual.
  std::vector<std::string> command;
  // Pipes: standard error apart from standard output, into DoorRun::error.
  bool split_error = false;

  // Faulty runs only (run_door_faulty); standard error goes nowhere there.
  LineInput line_input = LineInput::pipe;
  LineOutput line_output = LineOutput::pipe;
  std::size_t break_after = 0;   // LineOutput::broken: the step before which the pipe breaks
  bool keep_input_open = false;  // pipes: standard input stays open once every step is sent
  int signal = 0;                // pty: sent to the door once every step is sent
  int signal_delay_ms = 0;       // pty: ... and this long after the last step
  // pty: once every step is sent the host reads nothing more, as a caller
  // whose connection has stalled.
  bool stop_reading = false;
  // pty: once every step is sent the host reads nothing for this long, then
  // reads on (a caller's line that stalls for a while).
  int pause_reading_ms = 0;
  // pty: typed halfway through that pause (a caller who types while the
  // line is held up).
  std::string type_while_paused;
  // pty: the host moves one byte per loop and stops reading the moment it
  // sees that the door has exited, as WWIV 5's relay does.
  bool byte_pump = false;
  // Faulty runs: the door on a DOOR32 connection; door32.sys is written
  // into dir under door32_file ("": none). Once every step is sent the
  // caller hangs up (closes its end) unless keep_input_open.
  Door32Line door32 = Door32Line::none;
  // pty: typed before the door starts (while the terminal is still cooked).
  std::string type_ahead;
  std::string door32_file = "door32.sys";
  // The descriptor the connection is handed down as, and door32.sys names.
  int door32_handle = kDoor32Handle;
  // DOOR32: standard input a terminal outside the door's session (wwivd
  // started from the sysop's shell), not /dev/null; DoorRun::
  // terminal_restored then says whether its settings were left alone.
  bool door32_terminal = false;
  // DOOR32: once every step is sent the caller sends this pattern over and
  // over, up to flood_bytes in all or until the line refuses it.
  std::string flood;
  std::size_t flood_bytes = 0;
  // pty: once every step is sent the host reads at most this many bytes a
  // second (a slow caller's line); 0: as fast as they come.
  long read_bytes_per_second = 0;
};

struct DoorRun {
  std::string output;         // standard output (and error) as written; a DOOR32 run's connection
  std::string stdout_output;  // a DOOR32 run: what reached standard output and error
  bool line_ended = false;    // a DOOR32 run the caller kept: the door's side shut it
  std::size_t flooded = 0;    // DoorOptions::flood: the bytes that went out
  long ended_ms = -1;         // faulty runs: when the door ended, ms after it started
  std::string error;          // standard error, with DoorOptions::split_error
  int exit_status = -1;       // exit code, or 128 + signal number
  bool timed_out = false;
  bool terminal_restored = false;    // faulty pty runs: the settings afterwards equal those before
  bool ended_before_signal = false;  // the door was gone before the signal could be sent
  long ms_after_signal = -1;         // from the signal to the door's end
  // Faulty runs: when each step's keys went out, and when each piece of
  // the output came (its offset in output), in ms since the door started.
  std::vector<long> step_ms;
  std::vector<std::pair<std::size_t, long>> arrivals;
  // The ms at which the byte at offset of output came; -1 past the end.
  long arrival_of(std::size_t offset) const;
};

DoorRun run_door_binary(const DoorOptions& options);
// The door on a failing line, keys sent step by step as the output asks for
// them: pipes (or the shut socket) unless options.pty.
DoorRun run_door_faulty(const DoorOptions& options);

// True when faketime is installed (clock-pinned tests need it).
bool have_faketime();

// Path of the door binary under test, and of the board generator.
// VETHRASK_DOOR, when set, names the door's command instead, words split on
// blanks: "wine /path/build-windows/vethrask.exe" tests the Windows build,
// and door_binary() is then its last word.
const char* door_binary();
const char* make_board_binary();

// tools/make_board's sample board in board's folder: seed 7, the long
// user name whose top-ten row is wider than 80 columns, its present
// kFrozenSeconds, further options after those ("--wwiv5", "--networks 3").
// A failure fails the test (ASSERT_NO_FATAL_FAILURE at the call).
void make_board(const TestBoard& board, const std::string& options = "");

// True when the door under test is a Windows program (VETHRASK_DOOR ends in
// ".exe"). Tests of POSIX-only behaviour (ptys, signals, stty, RLIMIT_AS)
// skip themselves then.
bool door_is_windows();
// Whether the door runs under valgrind (make test-valgrind): valgrind takes
// descriptors, fatal signals and address space of its own.
bool door_is_under_valgrind();

// The native build of the door, whatever VETHRASK_DOOR says: the reference
// the Windows build is compared with.
const char* native_door_binary();

// The command that runs the door with args: VETHRASK_DOOR's words (a
// wrapper such as wine or valgrind may come first), else the door binary.
std::vector<std::string> door_command_line(const std::vector<std::string>& args);

// A waitpid status as the tests compare it: the exit code, or 128 plus the
// number of the signal that ended the process.
int decode_wait_status(int status);

// Argument 0 as the door itself sees it: door_binary() on POSIX, its
// Windows path under Wine ("Z:\path\vethrask.exe").
std::string door_argument_zero();
