// The caller's bytes as a telnet server takes them, for a door handed the
// caller's own connection: commands and options are not keys. Enter's CR
// NUL or CR LF, and a NUL on its own, are read_key's (platform/keys.h), the
// one place that folds Enter on every line. Pure, so that every platform
// shares it.
#pragma once

#include <cstddef>
#include <cstdint>

struct TelnetFilter {
  enum class State : uint8_t { data, command, option, subnegotiation, sub_command };
  State state = State::data;
};

// The byte that byte makes, 0..255, or -1 when it makes none (a part of a
// command). IAC IAC is the byte 0xFF.
int telnet_filter_byte(TelnetFilter& filter, uint8_t byte);

// Output for a caller: a 0xFF byte would start a command (on telnet) or
// need doubling that shows as two characters (over SSH, where no telnet is
// in between), so it goes out as a space. Returns how many bytes
// of data were copied into out (as many as fit).
std::size_t telnet_safe_copy(const char* data, std::size_t size, char* out, std::size_t room);
