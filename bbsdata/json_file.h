// The BBS's JSON files (config.json, networks.json, a network's
// fido_callout.json): read whole, but only up to a bound, so that no such
// file can hold the door or its memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// A JSON file is read whole only up to this size; a bigger one counts as
// a file that does not parse.
constexpr std::size_t kJsonMaxBytes = std::size_t{1} << 20;

// The text of the JSON file at path, or nothing when it cannot be opened
// (no regular file there). A file over kJsonMaxBytes reads as "", which
// parses as nothing.
std::optional<std::string> read_json_file(const std::string& path);
