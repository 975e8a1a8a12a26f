// The caller's bytes as a telnet server takes them, for a door handed the
// caller's own connection: commands and options are not keys, and Enter
// comes as CR NUL or CR LF. Pure, so that every platform shares it.
#pragma once

#include <cstddef>
#include <cstdint>

struct TelnetFilter {
  enum class State : uint8_t { data, command, option, subnegotiation, sub_command };
  State state = State::data;
  bool after_cr = false;  // the byte after a CR may end that one Enter
};

// The key that byte makes, 0..255, or -1 when it makes none (a part of a
// command, a NUL, the LF or NUL of an Enter). IAC IAC is the key 0xFF.
int telnet_filter_byte(TelnetFilter& filter, uint8_t byte);

// Output for such a connection: a 0xFF byte would start a command (on
// telnet) or need doubling that shows as two characters (over SSH, where no
// telnet is in between), so it goes out as a space. Returns how many bytes
// of data were copied into out (as many as fit).
std::size_t telnet_safe_copy(const char* data, std::size_t size, char* out, std::size_t room);
