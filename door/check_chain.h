// The setup check's lines about the chain as WWIV 5 runs the door: its
// settings in data/chains.json, and the drop files the BBS writes for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "door/check_fact.h"

struct DropInfo;
struct DropPaths;

// For each chain in the file at chains_path whose command runs this door
// (program vethrask or vethrask.exe), one line per setting that decides
// whether the caller sees it; a line that says so when none does, when the
// file does not parse, or when there is no such file. Paths in commands are
// taken from the working directory, the BBS root.
std::vector<CheckFact> check_chains(const std::string& chains_path);

// A line when the drop file at path is the one WWIV 5 leaves between calls:
// the sysop's at the local console, in an instance's e/<n>/temp/. None
// otherwise.
std::vector<CheckFact> check_drop_file_origin(const std::string& path, const DropInfo& drop);

// The instance a drop file at path in WWIV 5's e/<n>/temp/ belongs to
// ("1"); "" elsewhere.
std::string drop_file_instance(const std::string& path);

// Which e/<n>/temp/chain.txt exist under the working directory (the BBS
// root), told without judging a caller from them; nothing without e/.
std::vector<CheckFact> check_instance_drop_files();

// How the check reaches whoever reads it: the line mode a run of the door
// would take, and whether the check itself was started by a chain for a
// caller (a drop file given, and the caller's line: door32.sys naming a
// connected socket, or a terminal that the check leads the session of, as
// WWIV's forkpty makes it; never the latter on Windows). Run by hand from a
// shell it is neither.
enum class LineMode { streams, stdio, door32 };
struct CheckLine {
  LineMode mode = LineMode::streams;
  int64_t handle = -1;  // DOOR32: the connection
  std::string reason;   // why the door takes that line, in one line
  bool chain = false;   // the report is the caller's
};
CheckLine choose_check_line(bool drop_given, std::optional<int64_t> handle);

// The door32.sys of a run (found, and the handle it names: read once by
// the caller), the mode the door takes from it, and where the report goes.
std::vector<CheckFact> check_door32(const DropPaths& paths, std::optional<int64_t> handle,
                                    const CheckLine& line);
