#include "netstatus/call_out_parse.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VETHRASK_SSE2 1
#endif

namespace {

// The markers that change what a network keeps. '%' and '/' set values
// nothing reads, and a number never moves the scan, so they are passed over.
// Ordered so that one compare tells the bytes that only set a bit (or
// nothing) from those that begin something.
enum MarkerKind : uint8_t {
  kNone = 0,
  kFlag,  // its bit is in flag_bit; '!' is one too, its number unread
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
  const uint16_t bits[] = {kCallOutAmpersand, kCallOutMinus,  kCallOutEquals,     kCallOutPlus,
                           kCallOutTilde,     kCallOutBang,   kCallOutSemicolon, kCallOutCaret};
  for (int i = 0; i < 8; ++i) {
    t.kind[static_cast<uint8_t>(flags[i])] = kFlag;
    t.flag_bit[static_cast<uint8_t>(flags[i])] = bits[i];
  }
  return t;
}

constexpr MarkerTable kMarkers = make_marker_table();

constexpr bool kWordsAtATime = std::endian::native == std::endian::little;

inline bool is_space(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(uint8_t c) { return static_cast<uint8_t>(c - '0') <= 9; }

#ifdef VETHRASK_SSE2
using U8x16 = unsigned char __attribute__((vector_size(16)));

// The bytes among 16 that may be markers: '!' to '-' and ';' to '@' as
// ranges (with '#', '$', '\'', '*', ',', '<', '>' and '?', which the
// caller passes over), then '^' and '~', which differ in one bit; '%',
// in the range and as common as the hours, sets nothing and is taken out.
// Each range is moved to the bottom of the signed bytes (the add wraps:
// unsigned lanes) and taken with one compare.
inline __m128i marker_bytes(__m128i v) {
  const auto moved = [&](unsigned char by) { return (__m128i)((U8x16)v + by); };
  const __m128i low = _mm_cmpgt_epi8(_mm_set1_epi8(-115), moved(0x5F));  // '!' .. '-'
  const __m128i mid = _mm_cmpgt_epi8(_mm_set1_epi8(-122), moved(0x45));  // ';' .. '@'
  const __m128i high = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('~'));
  const __m128i percent = _mm_cmpeq_epi8(v, _mm_set1_epi8('%'));
  return _mm_andnot_si128(percent, _mm_or_si128(_mm_or_si128(low, mid), high));
}

// The bytes among 16 that end a quoted text.
inline __m128i quote_end_bytes(__m128i v) {
  return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                   _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
}

inline __m128i load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline unsigned marker_mask(const uint8_t* p) {
  return static_cast<unsigned>(_mm_movemask_epi8(marker_bytes(load16(p))));
}

inline unsigned quote_end_mask(const uint8_t* p) {
  return static_cast<unsigned>(_mm_movemask_epi8(quote_end_bytes(load16(p))));
}

// The markers of 64 bytes, and the bytes among them that end a quoted text.
struct BlockMasks {
  uint64_t markers;
  uint64_t quotes;
  uint64_t line_ends;
};

inline BlockMasks block_masks(const uint8_t* p) {
  BlockMasks b{0, 0, 0};
  for (std::ptrdiff_t i = 0; i < 4; ++i) {
    const __m128i v = load16(p + 16 * i);
    const auto bits = [](__m128i m) { return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m))); };
    b.markers |= bits(marker_bytes(v)) << (16 * i);
    b.quotes |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))) << (16 * i);
    b.line_ends |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))))
                   << (16 * i);
  }
  return b;
}

// Each bit the parity of the bits at and below it.
inline uint64_t prefix_xor(uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}
#endif

// The first byte at or after p that may be a marker, or end.
inline const uint8_t* next_marker(const uint8_t* p, const uint8_t* end) {
#ifdef VETHRASK_SSE2
  while (end - p >= 16) {
    unsigned m = marker_mask(p);
    if (m != 0) return p + std::countr_zero(m);
    p += 16;
  }
#endif
  const auto& kind = kMarkers.kind;
  while (end - p >= 4 && (kind[p[0]] | kind[p[1]] | kind[p[2]] | kind[p[3]]) == kNone) p += 4;
  while (p < end && kind[*p] == kNone) ++p;
  return p;
}

// The first byte at or after p that ends a quoted text, or end.
inline const uint8_t* quote_end(const uint8_t* p, const uint8_t* end) {
#ifdef VETHRASK_SSE2
  while (end - p >= 16) {
    unsigned m = quote_end_mask(p);
    if (m != 0) return p + std::countr_zero(m);
    p += 16;
  }
#endif
  while (p < end && *p != '"' && *p != '\r' && *p != '\n') ++p;
  return p;
}

// A node's state in one word, stored with one write: its option bits, then
// its min and max hour.
constexpr int kMinHourShift = 16;
constexpr int kMaxHourShift = 24;
constexpr uint32_t kFreshEntry = 0xFFFF0000;  // no bits, no hours

inline void set_hour(uint32_t& entry, int shift, uint8_t hour) {
  entry = (entry & ~(uint32_t{0xFF} << shift)) | uint32_t{hour} << shift;
}

// Without a branch: the state before the first '@' goes to a slot no node
// has, and the nodes seen are listed from the bit map at the end.
inline void begin_entry(CallOutParse& parse, uint16_t node, uint32_t& current,
                        uint32_t& entry) {
  parse.state[current] = entry;
  parse.present[node >> 6] |= uint64_t{1} << (node & 63);
  entry = kFreshEntry;
  current = node;
}

// The digits that begin the eight bytes at p (read as a little-endian
// word): how many, 0 to 8, and their value. No branch per digit: node
// numbers and hours are short.
struct LeadingDigits {
  int count;
  uint32_t value;
};
inline LeadingDigits leading_digits(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  const uint64_t t = w ^ 0x3030303030303030ull;
  const uint64_t other = (t & 0xF0F0F0F0F0F0F0F0ull) | ((t + 0x0606060606060606ull) & 0x1010101010101010ull);
  const int count = std::countr_zero(other) / 8;  // 8 when all eight are digits
  if (count == 0) return {0, 0};
  uint64_t v = t << (8 * (8 - count));  // the first digit the most significant
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
  return {count, static_cast<uint32_t>((v * 10000 + (v >> 32)) & 0xFFFFFFFFull)};
}

// Goes on reading n at p: white space, a sign, digits, as strtol does
// (saturated at the 64-bit limits). Returns where the scan goes on: end
// when the piece ended first. By value, so that the scan position stays in
// a register.
inline const uint8_t* read_number(const uint8_t* p, const uint8_t* end, CallOutNumber& n) {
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
  uint64_t m = n.magnitude;
  if (kWordsAtATime && m == 0 && !n.overflow && end - p >= 8) {
    const LeadingDigits d = leading_digits(p);
    if (d.count < 8) {
      n.magnitude = d.value;
      return p + d.count;
    }
  }
  if (!n.overflow) {
    // Below 10^18 no digit can overflow: the common case goes unchecked.
    while (p < end && is_digit(*p) && m < 100000000000000000ull) m = m * 10 + (*p++ - '0');
  }
  for (; p < end && is_digit(*p); ++p) {
    const uint64_t d = *p - '0';
    if (n.overflow) continue;
    if (m > ((uint64_t{1} << 63) - d) / 10) {
      n.overflow = true;
    } else {
      m = m * 10 + d;
    }
  }
  n.magnitude = m;
  return p;
}

// A number of one to seven digits at p, with eight bytes to read: its
// value, or -1 for any other shape (white space, a sign, a longer number),
// which the general reader takes.
inline int32_t short_number(const uint8_t* p) {
  if constexpr (!kWordsAtATime) return -1;
  const LeadingDigits d = leading_digits(p);
  return d.count == 0 || d.count == 8 ? -1 : static_cast<int32_t>(d.value);
}

// The number's value, stored modulo the field's width. Its white space and
// digits are no markers, so the scan goes on after them; a sign it took is
// a marker and acts as one, after the number's own marker.
inline void apply_number(CallOutParse& parse, const CallOutNumber& n, uint32_t& current,
                         uint32_t& entry) {
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  uint64_t value;  // two's complement of the saturated long
  if (n.overflow || n.magnitude >= kLimit) {
    value = n.negative ? kLimit : kLimit - 1;
  } else {
    value = n.negative ? 0 - n.magnitude : n.magnitude;
  }
  if (n.marker == '@') {
    begin_entry(parse, static_cast<uint16_t>(value), current, entry);
  } else {
    set_hour(entry, n.marker == '(' ? kMinHourShift : kMaxHourShift, static_cast<uint8_t>(value));
  }
  if (n.sign) entry |= n.negative ? kCallOutMinus : kCallOutPlus;
}

#ifdef VETHRASK_SSE2
// Where the block scan stopped, and the entry it was reading.
struct BlockScan {
  const uint8_t* p;
  uint32_t current;
  uint32_t entry;
  bool stopped;         // a number reaches the end of the piece
  bool quoted = false;  // a quoted text goes on past the last block
};

// A number of another shape than short_number's: off the hot loop, whose
// state then stays in registers.
[[gnu::noinline]] BlockScan general_number(CallOutParse& parse, uint8_t marker, BlockScan s,
                                           const uint8_t* end) {
  CallOutNumber n;
  n.marker = marker;
  if (read_number(s.p + 1, end, n) == end) {
    parse.number = n;
    s.stopped = true;
  } else {
    apply_number(parse, n, s.current, s.entry);
  }
  return s;
}

// The markers of 64 bytes at a time, found once and taken bit by bit.
// Only a quoted text hides markers (its bits are cleared); a number's
// bytes are none but its sign, itself a marker that sets the bit the
// number's reader sets, so the scan never has to move past a number.
[[gnu::noinline]] BlockScan scan_blocks(CallOutParse& parse, BlockScan s, const uint8_t* end) {
  const uint8_t* p = s.p;
  uint32_t current = s.current;
  uint32_t entry = s.entry;
  bool quoted = false;
  // Eight bytes past the block's last marker, for short_number.
  while (end - p >= 64 + 8) {
    const uint8_t* const block = p;
    const BlockMasks b = block_masks(block);
    const uint64_t quote_ends = b.quotes | b.line_ends;
    uint64_t mask = b.markers;
    p = block + 64;
    // Where every quoted text of the block closes with a quote, as WWIV
    // writes them, the texts are the runs of odd quote parity: their bits
    // go at once. A line end inside one ends it instead, and the block is
    // taken quote by quote.
    const uint64_t inside = prefix_xor(b.quotes) ^ (quoted ? ~uint64_t{0} : 0);
    if ((inside & b.line_ends) == 0) {
      mask &= ~(inside | b.quotes);
      quoted = (inside >> 63) != 0;
    } else if (quoted) {
      mask &= ~uint64_t{0} << std::countr_zero(quote_ends) << 1;
      quoted = false;
    }
    while (mask != 0) {
      const int i = std::countr_zero(mask);
      mask &= mask - 1;
      const uint8_t* const at = block + i;
      const uint8_t marker = *at;
      const uint8_t kind = kMarkers.kind[marker];
      entry |= kMarkers.flag_bit[marker];
      if (kind <= kFlag) continue;
      if (kind == kQuote) {
        const uint64_t rest = quote_ends & (~uint64_t{1} << i);
        if (rest == 0) {
          quoted = true;
          break;
        }
        mask &= ~uint64_t{0} << std::countr_zero(rest) << 1;
        continue;
      }
      const int32_t value = short_number(at + 1);
      if (value >= 0) {
        if (kind == kAt) {
          begin_entry(parse, static_cast<uint16_t>(value), current, entry);
        } else {
          set_hour(entry, kind == kOpenHour ? kMinHourShift : kMaxHourShift, static_cast<uint8_t>(value));
        }
        continue;
      }
      const BlockScan n = general_number(parse, marker, BlockScan{at, current, entry, false}, end);
      current = n.current;
      entry = n.entry;
      if (n.stopped) return BlockScan{end, current, entry, true};
    }
  }
  return BlockScan{p, current, entry, false, quoted};
}
#endif

}  // namespace

void call_out_feed(CallOutParse& parse, std::span<const uint8_t> piece) {
  const uint8_t* p = piece.data();
  const uint8_t* const end = p + piece.size();
  // What the last piece cut off goes on first.
  if (parse.number.marker != 0) {
    p = read_number(p, end, parse.number);
    if (p == end) return;
    apply_number(parse, parse.number, parse.current, parse.entry);
    parse.number.marker = 0;
  }
  if (parse.in_quote) {
    p = quote_end(p, end);
    if (p == end) return;
    parse.in_quote = false;
    ++p;
  }
  uint32_t current = parse.current;
  uint32_t entry = parse.entry;
  bool stopped = false;  // the piece ended inside a number or a quoted text
  // Acts on the byte at `at`, which may be a marker; returns where the
  // scan goes on.
  auto step = [&](const uint8_t* at) -> const uint8_t* {
    const uint8_t marker = *at++;
    const uint8_t kind = kMarkers.kind[marker];
    // Without a branch: 0 for every byte but a flag, and before the first
    // '@' the entry is scratch that the first '@' starts afresh.
    entry |= kMarkers.flag_bit[marker];
    if (kind <= kFlag) return at;
    if (kind == kQuote) {
      // To the closing quote, or to the end of the line, whatever its
      // length: a long session password must not swallow the next entry.
      const uint8_t* q = quote_end(at, end);
      if (q == end) {
        parse.in_quote = true;
        stopped = true;
        return end;
      }
      return q + 1;  // the quote, or the line end (no marker either way)
    }
    CallOutNumber n;
    n.marker = marker;
    const uint8_t* q = read_number(at, end, n);
    if (q == end) {
      parse.number = n;
      stopped = true;
      return end;
    }
    apply_number(parse, n, current, entry);
    return q;
  };
#ifdef VETHRASK_SSE2
  if (end - p >= 64 + 8) {
    const BlockScan done = scan_blocks(parse, BlockScan{p, current, entry, false}, end);
    p = done.p;
    current = done.current;
    entry = done.entry;
    stopped = done.stopped;
    if (done.quoted && !stopped) {
      p = quote_end(p, end);
      if (p == end) {
        parse.in_quote = true;
        stopped = true;
      } else {
        ++p;
      }
    }
  }
#endif
  while (!stopped) {
    p = next_marker(p, end);
    if (p == end) break;
    p = step(p);
  }
  parse.current = current;
  parse.entry = entry;
}

namespace {

// Ends the entry being read: a number or a quoted text that reaches the end
// of the text ends there, as one cut by an '@' does.
void close_entry(CallOutParse& parse) {
  if (parse.number.marker != 0) apply_number(parse, parse.number, parse.current, parse.entry);
  parse.state[parse.current] = parse.entry;
  parse.number = CallOutNumber{};
  parse.in_quote = false;
  parse.current = CallOutParse::kNoNode;
  parse.entry = 0;
}

}  // namespace

void call_out_join(CallOutParse& earlier, CallOutParse& later) {
  close_entry(earlier);
  close_entry(later);
  // A node of the later part has its last entry there.
  for (std::size_t w = 0; w < later.present.size(); ++w) {
    for (uint64_t bits = later.present[w]; bits != 0; bits &= bits - 1) {
      const std::size_t node = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      earlier.state[node] = later.state[node];
    }
    earlier.present[w] |= later.present[w];
  }
}

void call_out_finish(CallOutParse& parse) {
  close_entry(parse);
  parse.seen_count = 0;
  for (std::size_t w = 0; w < parse.present.size(); ++w) {
    for (uint64_t bits = parse.present[w]; bits != 0; bits &= bits - 1) {
      parse.seen[parse.seen_count++] = static_cast<uint16_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }
  }
}

void call_out_reset(CallOutParse& parse) {
  parse.present.fill(0);
  parse.seen_count = 0;
  parse.current = CallOutParse::kNoNode;
  parse.number = CallOutNumber{};
  parse.in_quote = false;
}

CallOutNode call_out_node(const CallOutParse& parse, std::size_t i) {
  const uint16_t n = parse.seen[i];
  const uint32_t s = parse.state[n];
  return CallOutNode{n, static_cast<uint16_t>(s), static_cast<uint8_t>(s >> kMinHourShift),
                     static_cast<uint8_t>(s >> kMaxHourShift)};
}
