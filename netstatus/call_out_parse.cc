#include "netstatus/call_out_parse.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::size_t kNodeCount = 65536;

// Each letter's option bit, 0 for a byte that is none: a table, as the
// scan asks it of every byte.
constexpr std::array<uint16_t, 256> make_flag_bits() {
  std::array<uint16_t, 256> bits{};
  bits['&'] = kCallOutAmpersand;
  bits['-'] = kCallOutMinus;
  bits['='] = kCallOutEquals;
  bits['+'] = kCallOutPlus;
  bits['~'] = kCallOutTilde;
  bits['!'] = kCallOutBang;
  bits[';'] = kCallOutSemicolon;
  bits['^'] = kCallOutCaret;
  return bits;
}
constexpr std::array<uint16_t, 256> kFlagBits = make_flag_bits();
uint16_t flag_bit(uint8_t c) { return kFlagBits[c]; }

bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// A quoted text ends at its closing quote, or at the end of its line
// whatever its length: a long session password must not swallow the next
// entry. Returns where the scan goes on.
const uint8_t* past_quote(const uint8_t* p, const uint8_t* end) {
  while (p < end && *p != '"' && *p != '\r' && *p != '\n') ++p;
  return p < end ? p + 1 : end;
}

// A number as strtol reads it (white space, a sign, digits), saturated at
// the 64-bit limits.
struct Number {
  int64_t value = 0;
  bool sign = false;  // a sign was read
  bool negative = false;
  const uint8_t* end = nullptr;
};

bool c_space(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool line_blank(uint8_t c) { return c == ' ' || c == '\t'; }

// kCSpace: C's white space before the number (the older reading's strtol),
// else the blanks of one line.
template <bool kCSpace>
Number read_number(const uint8_t* p, const uint8_t* end) {
  Number n;
  while (p < end && (kCSpace ? c_space(*p) : line_blank(*p))) ++p;
  if (p < end && (*p == '+' || *p == '-')) {
    n.sign = true;
    n.negative = *p == '-';
    ++p;
  }
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  uint64_t magnitude = 0;
  bool overflow = false;
  for (; p < end && is_digit(*p); ++p) {
    const uint64_t d = *p - '0';
    // Most numbers are far below the limit: one comparison.
    if (magnitude < kLimit / 10 - 1 || (!overflow && magnitude <= (kLimit - d) / 10)) {
      magnitude = magnitude * 10 + d;
    } else {
      overflow = true;
    }
  }
  if (overflow || magnitude >= kLimit) {
    n.value = n.negative ? INT64_MIN : INT64_MAX;
  } else {
    n.value = n.negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  }
  n.end = p;
  return n;
}

// ---- the older reading: the whole text one stream of marks ----
//
// A number is read in place (its marks scanned as well: only its sign is
// one, and acts after the number's own marker), the value kept modulo its
// field's width. Each '@' starts its node afresh; its last entry counts.
std::vector<CallOutNode> parse_classic(std::span<const uint8_t> text) {
  std::vector<CallOutNode> state(kNodeCount);
  std::vector<bool> present(kNodeCount);
  CallOutNode entry;  // scratch before the first '@'
  bool begun = false;
  const auto store = [&] {
    if (begun) state[entry.node_number] = entry;
  };
  const uint8_t* p = text.data();
  const uint8_t* const end = p + text.size();
  while (p < end) {
    const uint8_t c = *p++;
    if (const uint16_t bit = flag_bit(c)) {
      entry.option_bits |= bit;
    } else if (c == '"') {
      p = past_quote(p, end);
    } else if (c == '@' || c == '(' || c == ')') {
      const Number n = read_number<true>(p, end);
      p = n.end;
      const auto wrapped = static_cast<uint64_t>(n.value);  // two's complement
      if (c == '@') {
        store();
        entry = CallOutNode{};
        entry.node_number = static_cast<uint16_t>(wrapped);
        begun = true;
        present[entry.node_number] = true;
      } else if (c == '(') {
        entry.min_hour = static_cast<uint8_t>(wrapped);
      } else {
        entry.max_hour = static_cast<uint8_t>(wrapped);
      }
      if (n.sign) entry.option_bits |= n.negative ? kCallOutMinus : kCallOutPlus;
    }
    // '%' and '/' set values nothing reads, and their numbers hold no
    // marks but a sign, which is scanned as one: passed over like any byte.
  }
  store();
  std::vector<CallOutNode> nodes;
  for (std::size_t n = 0; n < kNodeCount; ++n) {
    if (present[n]) nodes.push_back(state[n]);
  }
  return nodes;
}

// ---- WWIV 5's reading: one node a line ----

int64_t clamp(int64_t v, int64_t low, int64_t high) { return std::min(std::max(v, low), high); }

// One line, trimmed, that starts with '@': its node and the marks after
// it. A number takes its sign; a second '@' is no mark.
CallOutNode parse_line(const uint8_t* p, const uint8_t* end) {
  CallOutNode node;
  Number n = read_number<false>(p, end);
  node.node_number = static_cast<uint16_t>(clamp(n.value, 0, 65535));
  p = n.end;
  while (p < end) {
    const uint8_t c = *p++;
    if (const uint16_t bit = flag_bit(c)) {
      node.option_bits |= bit;
      if (c == '!') p = read_number<false>(p, end).end;
    } else if (c == '"') {
      while (p < end && *p != '"') ++p;  // the password, to its quote or the line's end
      if (p < end) ++p;
    } else if (c == '(' || c == ')' || c == '%' || c == '/') {
      n = read_number<false>(p, end);
      p = n.end;
      // An hour is a signed byte, clamped as WWIV clamps it; kept as its
      // byte, so that a negative one reads as 128 and above: no window.
      const auto hour = static_cast<uint8_t>(static_cast<int8_t>(clamp(n.value, -128, 127)));
      if (c == '(') node.min_hour = hour;
      if (c == ')') node.max_hour = hour;
    }
  }
  return node;
}

std::vector<CallOutNode> parse_wwiv5(std::span<const uint8_t> text) {
  std::vector<CallOutNode> state(kNodeCount);
  std::vector<bool> seen(kNodeCount);
  const uint8_t* p = text.data();
  const uint8_t* const end = p + text.size();
  while (p < end) {
    const auto* lf = static_cast<const uint8_t*>(std::memchr(p, '\n', end - p));
    const uint8_t* line_end = lf != nullptr ? lf : end;
    const uint8_t* next = lf != nullptr ? lf + 1 : end;
    const uint8_t* q = p;
    while (q < line_end && (line_blank(*q) || *q == '\r')) ++q;
    while (line_end > q && (line_blank(line_end[-1]) || line_end[-1] == '\r')) --line_end;
    if (q < line_end && *q == '@') {
      const CallOutNode node = parse_line(q + 1, line_end);
      if (!seen[node.node_number]) {  // the first line of a node is kept
        seen[node.node_number] = true;
        state[node.node_number] = node;
      }
    }
    p = next;
  }
  std::vector<CallOutNode> nodes;
  for (std::size_t n = 0; n < kNodeCount; ++n) {
    if (seen[n]) nodes.push_back(state[n]);
  }
  return nodes;
}

}  // namespace

std::vector<CallOutNode> parse_call_out(std::span<const uint8_t> text, CallOutRules rules) {
  return rules == CallOutRules::wwiv5 ? parse_wwiv5(text) : parse_classic(text);
}
