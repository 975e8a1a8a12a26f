#include "platform/telnet.h"

#include <cstddef>

namespace {
constexpr uint8_t kIac = 255;
constexpr uint8_t kSe = 240;
constexpr uint8_t kSb = 250;
constexpr uint8_t kWill = 251;
constexpr uint8_t kDont = 254;
}  // namespace

int telnet_filter_byte(TelnetFilter& f, uint8_t byte) {
  using State = TelnetFilter::State;
  switch (f.state) {
    case State::command:
      if (byte == kIac) {
        f.state = State::data;
        break;  // a data byte 0xFF, taken below
      }
      f.state = byte == kSb                      ? State::subnegotiation
                : byte >= kWill && byte <= kDont ? State::option
                                                 : State::data;
      return -1;
    case State::option:
      f.state = State::data;
      return -1;
    case State::subnegotiation:
      if (byte == kIac) f.state = State::sub_command;
      return -1;
    case State::sub_command:
      // IAC SE ends it; IAC IAC is a data byte inside it, and anything
      // else is taken leniently as more of it.
      f.state = byte == kSe ? State::data : State::subnegotiation;
      return -1;
    case State::data:
      if (byte == kIac) {
        f.state = State::command;
        return -1;
      }
      break;
  }
  return byte;
}

std::size_t telnet_safe_copy(const char* data, std::size_t size, char* out, std::size_t room) {
  const std::size_t n = size < room ? size : room;
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<uint8_t>(data[i]) == kIac ? ' ' : data[i];
  }
  return n;
}
