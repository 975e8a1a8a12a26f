// What every fuzz harness shares: a scratch folder of its own process for
// the files a reader opens by path, captured screen output, scripted keys,
// a pinned clock, and checks that stop the run with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using Input = std::span<const uint8_t>;

// The scratch folder, with a trailing '/', created on first use and removed
// when the process ends. One per process, so parallel fuzzers never meet.
const std::string& scratch_dir();
// Writes bytes as scratch_dir() + name (replacing it); returns the full path.
std::string write_scratch(const std::string& name, Input bytes);
void remove_scratch(const std::string& name);

// Puts the door's process-wide settings back to their start-up state:
// colour off, clock pinned to `now`, output captured into a fresh string,
// no keys (every key read meets the end of input). The records a harness
// reads are its own locals.
void reset_door(int64_t now = 1'800'000'000);
// Keys for the next reads; after them every read meets the end of input.
void script_keys(std::string_view keys);
// Everything printed since reset_door or the last take_output.
std::string take_output();

// The text with every colour sequence the door writes (ESC [ digits and
// semicolons m) removed: a screen shown without colour must equal its
// coloured form read this way.
std::string strip_colors(std::string_view text);

// Aborts with the message when ok is false, so that the fuzzer keeps the
// input; the message names the check that failed.
void fuzz_check(bool ok, const char* what);

// Little-endian numbers from the front of the input, consumed; zero when
// the input is used up.
uint8_t take_u8(Input& in);
uint16_t take_u16(Input& in);
uint32_t take_u32(Input& in);
