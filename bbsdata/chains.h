// data/chains.json: the chains (doors) that WWIV 5.9's chain editor keeps,
// with the settings that decide whether a door reaches its caller.
// Layout: doc/formats.md.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One chain, with the editor's defaults for what the file leaves out.
struct Chain {
  std::string command;  // B) Filename: the command line, %C for the drop file
  std::string description;
  std::string exec_mode = "none";  // E) Exec Mode: "STDIO", "none" (DOOR32, socket), ...
  std::string launch_dir = "bbs";  // F) Launch From: "bbs" (the BBS root) or "temp"
  bool multi_user = false;         // H) Multi user
  bool pause = false;              // L) Pause after
};

// The chains in the file's order, member by member: a member that is
// missing or of the wrong type keeps its default, an entry that is no
// object is a chain of defaults (so that each keeps its number). False, with
// *err set and no chain, when the text does not parse or has no "chains"
// list.
bool decode_chains_json(std::string_view text, std::vector<Chain>* chains, std::string* err);

struct ChainsRead {
  bool parsed = false;  // false: the file is there but does not parse as a chain list
  std::vector<Chain> chains;
};
// The chains of the file at path, read within config.json's bounds (size
// and depth); nothing when it cannot be opened.
std::optional<ChainsRead> read_chains(const std::string& path);

// A command line split into words as the BBS hands them to the program:
// at runs of blanks, a double-quoted part kept whole (without its quotes).
std::vector<std::string> command_words(std::string_view command);
