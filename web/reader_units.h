// Byte counts and ages in the words a visitor of the page reads, where the
// screens and the JSON keep the host's own figures.
#pragma once

#include <cstdint>
#include <string>

// A byte count in SI units, powers of 1000: "0 bytes", "1 byte", "999 bytes",
// then "1.0 kB" up to "99.9 kB" with one decimal, "100 kB" to "999 kB" whole,
// and so on through MB, GB, TB, PB and EB; rounded half up, so that 999,950
// bytes is "1.0 MB". A negative count is shown whole, in bytes.
std::string byte_size_text(int64_t bytes);

// A count with its thousands grouped: "3,896,287".
std::string grouped_number(int64_t n);

// The exact count with its thousands grouped: "3,896,287 bytes", "1 byte".
std::string exact_bytes_text(int64_t bytes);

// The time since stamp (seconds since 1970) as of now, in words, truncated
// as the screen's clock text is: "never" for a stamp of 0, "unknown" for one
// that is not in the past (the screen's "Time corrupted"), else "42 s",
// "3 min", "5 h 12 min", "5 h", "1 day 11 h", "12 days".
std::string age_text(uint32_t stamp, int64_t now);
