// The setup check's view of the host's JSON files as texts: each read once,
// why one could not be read, and what WWIV accepts there that a strict
// reader would not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "door/check_fact.h"

// A JSON file as the check reads it, once, within the readers' bound.
struct CheckedJson {
  bool found = false;      // there was a regular file to read
  bool too_large = false;  // one past the bound: the readers take it as ""
  std::string text;        // its bytes, when found
  std::string problem;     // why it cannot be read at all ("not a regular
                           // file", "larger than N bytes"); "" otherwise
};
CheckedJson read_checked_json(const std::string& path);

// A line naming the first raw byte 128-255 inside a text of the JSON text
// from the file at path (WWIV stores a CP437 letter so), or nothing.
std::optional<CheckFact> raw_byte_fact(const std::string& path, std::string_view text);

// The text as the sysop's terminal (most likely UTF-8) shows it: as it is
// when it is UTF-8 already, else taken as the host's CP437 and converted.
std::string check_line_text(std::string_view line);
