#include "text/shown_text.h"

std::string shown_text(std::string_view raw) {
  std::string text(raw);
  show_in_place(text);
  return text;
}

void show_in_place(std::span<char> text) {
  for (char& c : text) c = shown_byte(c);
}
