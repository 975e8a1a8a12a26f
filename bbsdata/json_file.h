// The BBS's JSON files (config.json, networks.json, data/chains.json, a
// network's fido_callout.json): read whole, but only up to a bound, so that
// no such file can hold the door or its memory. Layout: doc/formats.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A JSON file is read whole only up to this size; a bigger one counts as a
// file that does not parse. 24 MiB holds a fido_callout.json of 20,000
// nodes as wwivconfig writes them (about 850 bytes a node).
constexpr std::size_t kJsonMaxBytes = std::size_t{24} << 20;
// And at most this many values (texts, numbers, objects, arrays...) are
// built from one, whatever its size: about 40 bytes of memory each.
constexpr std::size_t kJsonMaxValues = std::size_t{1} << 20;

// The text of the JSON file at path as the door's readers take it: nothing
// when there is none (or no regular file), and "" (which parses as nothing)
// when it is larger than kJsonMaxBytes. read_whole_file(path, kJsonMaxBytes,
// ...) tells why a file cannot be read.
std::optional<std::string> json_file_text(const std::string& path);

// The first byte 128-255 inside a JSON text's strings: WWIV stores a CP437
// letter typed at its console so, raw, and reads it back unchanged.
struct RawHighByte {
  uint8_t byte = 0;
  int line = 0;  // from 1
};
std::optional<RawHighByte> first_raw_high_byte(std::string_view text);
