// The drop file the BBS writes for each call (its chain file): one value per
// line, lines numbered from 0. Only the lines below are used. Layout:
// doc/formats.md. Only door/ sees a DropInfo; everything else is handed
// the values it uses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct DropInfo {
  int16_t user_number = 0;   // line 0
  std::string user_name;     // line 1
  int16_t screen_width = 0;  // line 8
  int16_t cosysop_flag = 0;  // line 11
  int16_t sysop_flag = 0;    // line 12: 1, the sysop's own idle limit applies
  int16_t ansi_flag = 0;     // line 13
  int16_t remote_flag = 0;   // line 14
  // Line 15, the caller's time left in seconds ("     562.00"); 0 when it is
  // 0, negative, empty or not a number: no limit.
  double seconds_left = 0;
  std::string gfiles_dir;  // line 16
  std::string data_dir;    // line 17
  std::string log_path;    // gfiles_dir and line 18, joined by a separator if needed
};

// Only the first this many bytes of a drop file are read.
constexpr std::size_t kDropFileMaxBytes = 1024;

// Decodes the bytes of a drop file (at most the first kDropFileMaxBytes).
DropInfo parse_drop_file(std::span<const uint8_t> bytes);

// Reads and decodes the drop file at path; nothing when it cannot be opened.
std::optional<DropInfo> read_drop_file(const std::string& path);

// door32.sys, which WWIV writes beside the drop file for every chain run:
// its line 1 (from 0) is the handle of the caller's connection. Nothing
// when the line holds no number.
std::optional<int64_t> parse_door32_handle(std::span<const uint8_t> bytes);
// The handle from the door32.sys at path; nothing when the file cannot be
// opened or names none.
std::optional<int64_t> read_door32_handle(const std::string& path);

// The two drop files of a run, from the one argument the chain passes:
// chain.txt (%C), with door32.sys looked for beside it, or door32.sys
// itself (%E), with chain.txt read from the same folder.
struct DropPaths {
  std::string chain;
  std::string door32;
  bool door32_given = false;  // the argument named door32.sys
};
DropPaths drop_file_paths(const std::string& argument);
