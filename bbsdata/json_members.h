// Parsing the BBS's JSON files and taking their members, the way WWIV
// reads them: a member that is missing or of the wrong type keeps its
// default. Only the readers' own sources include this (it brings in
// nlohmann/json); nothing here throws but memory running out.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

using Json = nlohmann::json;

// Deeper than this, a file is no JSON that WWIV wrote (its own nest a few
// levels); it counts as not parsing, and is never built up.
constexpr int kJsonMaxDepth = 64;

// The document, or a discarded value when the text does not parse, nests
// too deep or holds more than kJsonMaxValues values. Read as WWIV reads
// it: a byte 128-255 in a string is kept as it is, whether or not it forms
// UTF-8 (json_text gives it back); of two members with the same name the
// first wins.
Json parse_json(std::string_view text);
// The same, and when the text does not parse, why and where in err ("it
// ends at line 3 before the JSON does", "a fault at line 7", "it nests
// deeper than 64 levels").
Json parse_json(std::string_view text, std::string* err);

// A string value of parse_json's document as the file stored it: each
// code point U+0080-U+00FF as the one byte of that number. Other escapes
// stay as the parser decoded them, in UTF-8.
std::string json_stored_bytes(std::string_view parsed);

// The member key of object (nullptr when object is no object or has none).
const Json* json_member(const Json& object, const char* key);
// The member key of object when it is an array, else nullptr.
const Json* json_array(const Json& object, const char* key);
// A text member as stored (json_stored_bytes), cut at a NUL; fallback when missing or not a text.
std::string json_text(const Json& object, const char* key, std::string_view fallback = {});
// An unsigned member of at most 65535; else 0.
uint16_t json_u16(const Json& object, const char* key);
// A boolean member; fallback when missing or not a boolean.
bool json_bool(const Json& object, const char* key, bool fallback = false);

// The readers' one guard around a decoder: what decode returns, or its
// empty result ({}: no list, the default configuration) when the JSON
// library throws on what the file gave it, so that such a file counts as
// not parsing. Memory running out is no fault of the file: std::bad_alloc
// goes on to main, as everywhere in the door.
template <class Decode>
auto decode_json_guarded(Decode&& decode) -> decltype(decode()) {
  try {
    return decode();
  } catch (const Json::exception&) {
    return {};
  }
}
