// The BBS's JSON files (config.json, data/chains.json) read alike: whole up
// to a bound, parsed without exceptions and to a bounded depth, member by
// member. Includes nlohmann/json, which only the door's own sources see:
// include this from .cc files of the library, never from a header.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

using Json = nlohmann::json;

// The whole text of the file at path when it is no longer than max_bytes,
// "" when it is longer (text that parses as nothing); nothing when it
// cannot be opened.
std::optional<std::string> read_json_text(const std::string& path, std::size_t max_bytes);

// text parsed; a discarded value (is_discarded()) when it does not parse or
// nests deeper than any file the BBS writes, which is never built up. Only
// memory running out can throw.
Json parse_host_json(std::string_view text);

// A member as the BBS reads it: missing or of the wrong type gives the
// default. A text ends at its first NUL, as every C text that shows it.
std::string json_text(const Json& object, const char* key, std::string_view fallback = {});
bool json_bool(const Json& object, const char* key, bool fallback);
