// Texts of the host's files as the door shows them. A name in USER.LST or a
// line of the drop file may hold any byte; shown raw, ESC, CR or BEL would
// act on the caller's terminal. Each such byte is shown as '?' instead, one
// byte for one, so that every column stays where it was. Bytes 128-255 are
// CP437 letters and box drawing, what callers' terminals expect: unchanged.
#pragma once

#include <span>
#include <string>
#include <string_view>

// The byte as shown: '?' for 1-31 and 127, else itself.
constexpr char shown_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 1 && b <= 31) || b == 127 ? '?' : c;
}

// The text with every byte as shown_byte shows it.
std::string shown_text(std::string_view raw);

// The same, in place (a fixed buffer, a record's copy).
void show_in_place(std::span<char> text);

// A text for the sysop's own terminal (--check), most likely UTF-8: as
// shown_text, and a C1 control as UTF-8 spells it (C2 80 to C2 9F), which
// such a terminal may obey, as one '?'.
std::string shown_utf8_text(std::string_view raw);
