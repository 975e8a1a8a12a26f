// The setup check's lines about the host's JSON files as texts: what WWIV
// accepts there and a strict reader would not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "door/check_fact.h"

// A line naming the first raw byte 128-255 inside a text of the JSON file
// at path (WWIV stores a CP437 letter so), or nothing when it has none.
std::optional<CheckFact> raw_byte_fact(const std::string& path);

// The text as the sysop's terminal (most likely UTF-8) shows it: as it is
// when it is UTF-8 already, else taken as the host's CP437 and converted.
std::string check_line_text(std::string_view line);
