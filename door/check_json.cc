/*
 * Reads a JSON file once into a CheckedJson and words what its bytes hold for the sysop.
 * raw_byte_fact reports on the text so read, and is_utf8 decides whether check_line_text converts
 * a line from CP437.
 */
#include "door/check_json.h"

#include <cstdio>
#include <utility>

#include "bbsdata/file_io.h"
#include "bbsdata/json_file.h"
#include "web/cp437.h"

namespace {

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates).
bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    unsigned least = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // C0 and C1 could only start overlong forms, and F5 up would pass 0x10FFFF, so none of them is
    // a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      least = 0x10000;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    // The mask keeps the lead's payload bits: for C3 A9 the length is 2, so 0x1F leaves 3, and the
    // loop makes 0xE9.
    unsigned code = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

CheckedJson read_checked_json(const std::string& path) {
  CheckedJson read;
  std::optional<std::string> text;
  if (!read_whole_file(path, kJsonMaxBytes, &text, &read.problem)) {
    // After a failed read, a path that still has a regular file's size counts as too large; a read
    // that succeeds without text leaves found false.
    read.too_large = regular_file_size(path).has_value();
  } else if (text) {
    read.found = true;
    read.text = std::move(*text);
  }
  return read;
}

std::optional<CheckFact> raw_byte_fact(const std::string& path, std::string_view text) {
  const std::optional<RawHighByte> raw = first_raw_high_byte(text);
  if (!raw) return std::nullopt;
  return make_fact(Verdict::ok,
                   "%s: line %d holds the byte 0x%02X (%c) in a text: a CP437 letter, as WWIV "
                   "stores it; read as it is",
                   path.c_str(), raw->line, unsigned{raw->byte}, static_cast<char>(raw->byte));
}

std::string check_line_text(std::string_view line) {
  // CP437 bytes that happen to form valid UTF-8 stay unconverted.
  return is_utf8(line) ? std::string(line) : to_utf8(line);
}
