#include "netstatus/call_out_parse.h"

#include <bit>

namespace {

// The markers that change what a network keeps. '%' and '/' set values
// nothing reads, and a number never moves the scan, so they are passed over
// like any other byte; so is the number after '!'.
enum MarkerKind : uint8_t {
  kNone = 0,
  kFlag,  // its bit is in flag_bit
  kQuote,
  kAt,
  kOpenHour,
  kCloseHour,
};

struct MarkerTable {
  std::array<uint8_t, 256> kind{};
  std::array<uint16_t, 256> flag_bit{};
};

constexpr MarkerTable make_marker_table() {
  MarkerTable t;
  t.kind['@'] = kAt;
  t.kind['"'] = kQuote;
  t.kind['('] = kOpenHour;
  t.kind[')'] = kCloseHour;
  const char flags[] = "&-=+~!;^";
  const uint16_t bits[] = {kCallOutAmpersand, kCallOutMinus, kCallOutEquals,    kCallOutPlus,
                           kCallOutTilde,     kCallOutBang,  kCallOutSemicolon, kCallOutCaret};
  for (int i = 0; i < 8; ++i) {
    t.kind[static_cast<uint8_t>(flags[i])] = kFlag;
    t.flag_bit[static_cast<uint8_t>(flags[i])] = bits[i];
  }
  return t;
}

constexpr MarkerTable kMarkers = make_marker_table();

// A node's state in one word: its option bits, then its min and max hour.
constexpr int kMinHourShift = 16;
constexpr int kMaxHourShift = 24;
constexpr uint32_t kFreshEntry = 0xFFFF0000;  // no bits, no hours

bool is_space(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }
// A quoted text ends at its closing quote, or at the end of its line
// whatever its length: a long session password must not swallow the next
// entry.
bool ends_quote(uint8_t c) { return c == '"' || c == '\r' || c == '\n'; }

// Goes on reading n at p as strtol does (white space, a sign, digits),
// saturated at the 64-bit limits. Returns where the number ended: end when
// the piece ended first, so that the next piece goes on with it.
const uint8_t* read_number(const uint8_t* p, const uint8_t* end, CallOutNumber& n) {
  if (!n.digits) {
    while (p < end && is_space(*p)) ++p;
    if (p == end) return end;
    if (*p == '+' || *p == '-') {
      n.sign = true;
      n.negative = *p == '-';
      ++p;
    }
    n.digits = true;
  }
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  for (; p < end && is_digit(*p); ++p) {
    const uint64_t d = *p - '0';
    if (n.overflow || n.magnitude > (kLimit - d) / 10) {
      n.overflow = true;
    } else {
      n.magnitude = n.magnitude * 10 + d;
    }
  }
  return p;
}

// Stores the number's value, modulo the field's width, in the field its
// marker names. Its white space and digits are no markers, so the scan goes
// on after them; a sign it took is a marker and acts as one, after the
// number's own marker (so after '@' it marks the entry that '@' began).
void apply_number(CallOutParse& parse, CallOutCurrent& entry, const CallOutNumber& n) {
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  uint64_t value;  // two's complement of the saturated long
  if (n.overflow || n.magnitude >= kLimit) {
    value = n.negative ? kLimit : kLimit - 1;
  } else {
    value = n.negative ? 0 - n.magnitude : n.magnitude;
  }
  if (n.marker == '@') {
    if (entry.begun) parse.state[entry.node] = entry.state;
    entry.node = static_cast<uint16_t>(value);
    entry.state = kFreshEntry;
    entry.begun = true;
    parse.present[entry.node >> 6] |= uint64_t{1} << (entry.node & 63);
  } else {
    const int shift = n.marker == '(' ? kMinHourShift : kMaxHourShift;
    const uint32_t hour = static_cast<uint8_t>(value);
    entry.state = (entry.state & ~(uint32_t{0xFF} << shift)) | hour << shift;
  }
  if (n.sign) entry.state |= n.negative ? kCallOutMinus : kCallOutPlus;
}

}  // namespace

void call_out_feed(CallOutParse& parse, std::span<const uint8_t> piece) {
  const uint8_t* p = piece.data();
  const uint8_t* const end = p + piece.size();
  // Before the first '@' the entry's state is scratch, which that '@'
  // starts afresh, so marks there need no test.
  CallOutCurrent entry = parse.entry;
  // What the last piece cut off goes on first.
  if (parse.in_quote) {
    while (p < end && !ends_quote(*p)) ++p;
    if (p == end) return;
    parse.in_quote = false;
    ++p;  // the quote, or the line end: no marker either way
  } else if (parse.number.marker != 0) {
    p = read_number(p, end, parse.number);
    if (p == end) return;
    apply_number(parse, entry, parse.number);
    parse.number = CallOutNumber{};
  }
  while (p < end) {
    const uint8_t c = *p++;
    const uint8_t kind = kMarkers.kind[c];
    if (kind == kNone) continue;
    if (kind == kFlag) {
      entry.state |= kMarkers.flag_bit[c];
      continue;
    }
    if (kind == kQuote) {
      while (p < end && !ends_quote(*p)) ++p;
      if (p == end) {
        parse.in_quote = true;
        break;
      }
      ++p;
      continue;
    }
    // A number follows; the byte after it may be a marker. Most are a few
    // digits right after their marker, read here; any other shape (white
    // space, a sign, many digits, the end of the piece) by read_number.
    CallOutNumber n;
    n.marker = c;
    const uint8_t* q = p;
    while (q < end && is_digit(*q) && q - p < 18) n.magnitude = n.magnitude * 10 + (*q++ - '0');
    if (q > p && q < end && !is_digit(*q)) {
      apply_number(parse, entry, n);
      p = q;
      continue;
    }
    n.magnitude = 0;
    p = read_number(p, end, n);
    if (p == end) {
      parse.number = n;
      break;
    }
    apply_number(parse, entry, n);
  }
  parse.entry = entry;
}

void call_out_finish(CallOutParse& parse) {
  // A number that reaches the end of the text ends there, as one cut by
  // any other byte does; so does a quoted text.
  if (parse.number.marker != 0) apply_number(parse, parse.entry, parse.number);
  if (parse.entry.begun) parse.state[parse.entry.node] = parse.entry.state;
  parse.entry = CallOutCurrent{};
  parse.number = CallOutNumber{};
  parse.in_quote = false;
  parse.seen_count = 0;
  for (std::size_t w = 0; w < parse.present.size(); ++w) {
    for (uint64_t bits = parse.present[w]; bits != 0; bits &= bits - 1) {
      parse.seen[parse.seen_count++] =
          static_cast<uint16_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }
  }
}

void call_out_reset(CallOutParse& parse) {
  // A node's state is written whole when its entry ends, so only the marks
  // of the nodes present need clearing.
  parse.present.fill(0);
  parse.seen_count = 0;
  parse.entry = CallOutCurrent{};
  parse.number = CallOutNumber{};
  parse.in_quote = false;
}

CallOutNode call_out_node(const CallOutParse& parse, std::size_t i) {
  const uint16_t n = parse.seen[i];
  const uint32_t s = parse.state[n];
  return CallOutNode{n, static_cast<uint16_t>(s), static_cast<uint8_t>(s >> kMinHourShift),
                     static_cast<uint8_t>(s >> kMaxHourShift)};
}
