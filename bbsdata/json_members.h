// Parsing the BBS's JSON files and taking their members, the way WWIV
// reads them: a member that is missing or of the wrong type keeps its
// default. Only the readers' own sources include this (it brings in
// RapidJSON); nothing here throws but memory running out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/json_library.h"

// Deeper than this, a file is no JSON that WWIV wrote (its own nest a few
// levels); it counts as not parsing, and is never built up.
constexpr int kJsonMaxDepth = 64;

// Parses text into *doc as WWIV's reader does: a byte 128-255 in a string
// is kept as it is, whether or not it forms UTF-8; an escape is decoded to
// UTF-8; of two members with the same name the first is the one found.
// False when the text does not parse, nests deeper than kJsonMaxDepth or
// holds more than kJsonMaxValues values, with *err saying why and where
// ("does not parse: it ends at line 3 before the JSON does", "does not
// parse: a fault at line 7", "does not parse: it nests deeper than 64
// levels").
bool parse_json(std::string_view text, JsonDocument* doc, std::string* err);

// The member key of object (nullptr when object is no object or has none).
const JsonValue* json_member(const JsonValue& object, const char* key);
// The member key of object when it is an array, else nullptr.
const JsonValue* json_array(const JsonValue& object, const char* key);
// A text member as stored, cut at a NUL; fallback when missing or not a text.
std::string json_text(const JsonValue& object, const char* key, std::string_view fallback = {});
// An unsigned member of at most 65535; else 0.
uint16_t json_u16(const JsonValue& object, const char* key);
// A boolean member; fallback when missing or not a boolean.
bool json_bool(const JsonValue& object, const char* key, bool fallback = false);
