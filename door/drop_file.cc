#include "door/drop_file.h"

#include <array>
#include <charconv>
#include <string_view>

#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"
#include "text/decimal.h"
#include "text/shown_text.h"

namespace {

constexpr int kMaxLines = 50;

struct Lines {
  std::array<std::string_view, kMaxLines> text{};
};

// A CR ends a line and the byte after it belongs to no line, which is how a
// CR LF file reads. A line feed not directly after a CR also ends a line, so
// that the LF-only files of a Linux host read the same. Text after the last
// line end is not a line.
Lines split_lines(std::span<const uint8_t> bytes) {
  Lines lines;
  const char* base = reinterpret_cast<const char*>(bytes.data());
  std::size_t start = 0;
  int count = 0;
  std::size_t i = 0;
  while (i < bytes.size() && count < kMaxLines) {
    if (bytes[i] == '\r') {
      lines.text[count++] = std::string_view(base + start, i - start);
      i += 2;
      start = i;
    } else if (bytes[i] == '\n') {
      lines.text[count++] = std::string_view(base + start, i - start);
      i += 1;
      start = i;
    } else {
      ++i;
    }
  }
  return lines;
}

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal as atoi reads it, kept to its low 16 bits: any length of digits is
// well defined. 10^16 is a multiple of 2^16, so the last 16 digits decide
// those bits, and 16 digits fit in 64.
int16_t parse_number(std::string_view line) {
  const CLeadingNumber n = c_leading_number(line);
  std::string_view digits = n.digits;
  if (digits.size() > 16) digits.remove_prefix(digits.size() - 16);
  uint64_t value = 0;
  if (!digits.empty()) std::from_chars(digits.data(), digits.data() + digits.size(), value);
  auto low = static_cast<uint16_t>(value);
  if (n.negative) low = static_cast<uint16_t>(0u - low);
  return static_cast<int16_t>(low);
}

// A text line as the BBS meant it: up to its first NUL, if any. Kept whole,
// a NUL would cut every path built from the line at the NUL, so that a
// file other than the one the lines name (a data file, say) is opened.
std::string_view text_of(std::string_view line) { return line.substr(0, line.find('\0')); }

// Seconds as the BBS writes them, "%10.2f": blanks, digits, a fraction.
// Anything else, and any value not above 0, reads as 0 (no limit).
double parse_seconds(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_c_space(line[i])) ++i;
  double value = 0;
  bool digits = false;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + (line[i] - '0');
    digits = true;
  }
  if (i < line.size() && line[i] == '.') {
    double place = 0.1;
    for (++i; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      value += (line[i] - '0') * place;
      place /= 10;
      digits = true;
    }
  }
  while (i < line.size() && is_c_space(line[i])) ++i;
  if (!digits || i != line.size()) return 0;
  // More than a year reads as a year: the limit is the same for any run.
  constexpr double kMost = 366.0 * 24 * 60 * 60;
  return value < kMost ? value : kMost;
}

// The parse of the file's first kDropFileMaxBytes; nothing when it cannot
// be opened.
template <typename Result, typename Parse>
std::optional<Result> parse_file(const std::string& path, Parse parse) {
  std::array<uint8_t, kDropFileMaxBytes> bytes{};
  FilePtr f = open_drop_file(path);
  if (!f) return std::nullopt;
  const std::size_t got = read_fully(f.get(), bytes);
  return parse(std::span<const uint8_t>(bytes.data(), got));
}

}  // namespace

DropInfo parse_drop_file(std::span<const uint8_t> bytes) {
  if (bytes.size() > kDropFileMaxBytes) bytes = bytes.first(kDropFileMaxBytes);
  Lines lines = split_lines(bytes);
  DropInfo info;
  info.user_number = parse_number(lines.text[0]);
  info.user_name = shown_text(text_of(lines.text[1]));
  info.screen_width = parse_number(lines.text[8]);
  info.cosysop_flag = parse_number(lines.text[11]);
  info.sysop_flag = parse_number(lines.text[12]);
  info.ansi_flag = parse_number(lines.text[13]);
  info.remote_flag = parse_number(lines.text[14]);
  info.seconds_left = parse_seconds(lines.text[15]);
  info.gfiles_dir = text_of(lines.text[16]);
  info.data_dir = text_of(lines.text[17]);
  info.log_path = join_path(info.gfiles_dir, text_of(lines.text[18]));
  return info;
}

std::optional<DropInfo> read_drop_file(const std::string& path) {
  return parse_file<DropInfo>(path, parse_drop_file);
}

std::optional<int64_t> parse_door32_handle(std::span<const uint8_t> bytes) {
  if (bytes.size() > kDropFileMaxBytes) bytes = bytes.first(kDropFileMaxBytes);
  const Lines lines = split_lines(bytes);
  std::string_view line = lines.text[1];
  while (!line.empty() && is_c_space(line.front())) line.remove_prefix(1);
  while (!line.empty() && is_c_space(line.back())) line.remove_suffix(1);
  // Up to 18 digits: any handle a system gives fits, and no sum overflows.
  if (line.empty() || line.size() > 18) return std::nullopt;
  // Unsigned, so that a sign is refused as any other byte.
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error != std::errc{} || end != line.data() + line.size()) return std::nullopt;
  return static_cast<int64_t>(value);
}

std::optional<int64_t> read_door32_handle(const std::string& path) {
  return parse_file<int64_t>(path, parse_door32_handle);
}

DropPaths drop_file_paths(const std::string& argument) {
  const std::size_t name = name_start(argument);
  const std::string dir = argument.substr(0, name);
  DropPaths paths;
  if (lower_case(std::string_view(argument).substr(name)) == "door32.sys") {
    paths.door32 = argument;
    paths.door32_given = true;
    paths.chain = find_host_file(dir, "CHAIN.TXT").path;
  } else {
    paths.chain = argument;
    paths.door32 = find_host_file(dir, "DOOR32.SYS").path;
  }
  return paths;
}
