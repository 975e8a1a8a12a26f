/*
 * Applies shown_byte to whole texts; the UTF-8 variant also looks one byte ahead.
 */
#include "text/shown_text.h"

std::string shown_text(std::string_view raw) {
  std::string text(raw);
  show_in_place(text);
  return text;
}

void show_in_place(std::span<char> text) {
  for (char& c : text) c = shown_byte(c);
}

std::string shown_utf8_text(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A C2 that ends the text is paired with 0, which is no C1 byte, and so stays.
    const auto next = i + 1 < raw.size() ? static_cast<unsigned char>(raw[i + 1]) : 0;
    if (raw[i] == '\xc2' && next >= 0x80 && next <= 0x9f) {
      text += '?';
      ++i;
    } else {
      text += shown_byte(raw[i]);
    }
  }
  return text;
}
