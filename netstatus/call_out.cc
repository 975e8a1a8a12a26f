#include "netstatus/call_out.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "bbsdata/alloc.h"
#include "bbsdata/file_io.h"
#include "console/console.h"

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
  const uint16_t bits[] = {1, 2, 4, 8, 16, 32, 64, 128};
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
// The bytes among 16 that may be markers, one bit each: '!' to '-' as one
// range (with '#', '$', '%', '\'', '*' and ',', which the caller passes
// over), and five more. Seven compares instead of twelve, on every byte of
// the file.
inline unsigned marker_mask(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  auto eq = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  // '!' .. '-' moved to -128 .. -116, below every other byte as signed
  // (the add wraps: unsigned lanes).
  using U8x16 = unsigned char __attribute__((vector_size(16)));
  const auto moved = (__m128i)((U8x16)v + static_cast<unsigned char>(0x5F));
  const __m128i low = _mm_cmpgt_epi8(_mm_set1_epi8(-115), moved);
  __m128i m = _mm_or_si128(_mm_or_si128(low, eq('@')), _mm_or_si128(eq(';'), eq('=')));
  m = _mm_or_si128(m, _mm_or_si128(eq('^'), eq('~')));
  return static_cast<unsigned>(_mm_movemask_epi8(m));
}

// The bytes among 16 that end a quoted text.
inline unsigned quote_end_mask(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i m = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                           _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
  return static_cast<unsigned>(_mm_movemask_epi8(m));
}
#endif

#ifdef VETHRASK_SSE2
// The marker bytes among 64, one bit each.
inline uint64_t marker_mask64(const uint8_t* p) {
  return static_cast<uint64_t>(marker_mask(p)) | static_cast<uint64_t>(marker_mask(p + 16)) << 16 |
         static_cast<uint64_t>(marker_mask(p + 32)) << 32 |
         static_cast<uint64_t>(marker_mask(p + 48)) << 48;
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

// One parse record for the whole run: it holds a state for every node,
// too much to build for each network, and it is cleared by what it saw.
CallOutParse& shared_parse() {
  static CallOutParse parse;
  return parse;
}

inline void begin_entry(CallOutParse& parse, uint16_t node, int32_t& current,
                        CallOutState& entry) {
  if (current >= 0) parse.state[static_cast<std::size_t>(current)] = entry;
  uint64_t& word = parse.present[node >> 6];
  const uint64_t bit = uint64_t{1} << (node & 63);
  if ((word & bit) == 0) {
    word |= bit;
    parse.seen[parse.seen_count++] = node;
  }
  entry = CallOutState{0, 255, 255};
  current = node;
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
    // Up to eight digits at once, without a branch per digit: node numbers
    // and hours are short.
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t t = w ^ 0x3030303030303030ull;
    const uint64_t other = (t & 0xF0F0F0F0F0F0F0F0ull) | ((t + 0x0606060606060606ull) & 0x1010101010101010ull);
    if (other != 0) {
      const int digits = std::countr_zero(other) / 8;
      if (digits > 0) {
        uint64_t v = t << (8 * (8 - digits));  // the first digit the most significant
        v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
        v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
        m = (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
        p += digits;
      }
      n.magnitude = m;
      return p;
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

// The number's value, stored modulo the field's width. Its white space and
// digits are no markers, so the scan goes on after them; a sign it took is
// a marker and acts as one, after the number's own marker.
inline void apply_number(CallOutParse& parse, const CallOutNumber& n, int32_t& current,
                         CallOutState& entry) {
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  uint64_t value;  // two's complement of the saturated long
  if (n.overflow || n.magnitude >= kLimit) {
    value = n.negative ? kLimit : kLimit - 1;
  } else {
    value = n.negative ? 0 - n.magnitude : n.magnitude;
  }
  if (n.marker == '@') {
    begin_entry(parse, static_cast<uint16_t>(value), current, entry);
  } else if (current >= 0) {
    (n.marker == '(' ? entry.min_hour : entry.max_hour) = static_cast<uint8_t>(value);
  }
  if (n.sign && current >= 0) entry.option_bits |= n.negative ? 2 : 8;
}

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
  int32_t current = parse.current;
  CallOutState entry = parse.entry;
  bool stopped = false;  // the piece ended inside a number or a quoted text
  // Acts on the byte at `at`, which may be a marker; returns where the
  // scan goes on.
  auto step = [&](const uint8_t* at) -> const uint8_t* {
    const uint8_t marker = *at++;
    const uint8_t kind = kMarkers.kind[marker];
    // Without a branch: 0 for every byte but a flag, and before the first
    // '@' the entry is scratch that the first '@' starts afresh.
    entry.option_bits |= kMarkers.flag_bit[marker];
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
    if (kind != kAt && current < 0) return at;  // before the first '@': no entry to set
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
  // The markers of 64 bytes at a time, found once and taken bit by bit; a
  // number or a quoted text that moves the scan makes the bits it passed
  // over stale.
  while (end - p >= 64) {
    const uint8_t* const block = p;
    const uint8_t* const block_end = block + 64;
    uint64_t mask = marker_mask64(block);
    while (mask != 0) {
      const uint8_t* at = block + std::countr_zero(mask);
      mask &= mask - 1;
      if (at < p) continue;
      p = step(at);
      if (p >= block_end) break;
    }
    if (stopped) break;
    if (p < block_end) p = block_end;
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

void call_out_finish(CallOutParse& parse) {
  // A number or a quoted text that reaches the end of the text ends there.
  if (parse.number.marker != 0) apply_number(parse, parse.number, parse.current, parse.entry);
  if (parse.current >= 0) parse.state[static_cast<std::size_t>(parse.current)] = parse.entry;
  parse.number = CallOutNumber{};
  parse.in_quote = false;
  parse.current = -1;
  std::sort(parse.seen.begin(), parse.seen.begin() + static_cast<std::ptrdiff_t>(parse.seen_count));
}

void call_out_reset(CallOutParse& parse) {
  for (std::size_t i = 0; i < parse.seen_count; ++i) parse.present[parse.seen[i] >> 6] = 0;
  parse.seen_count = 0;
  parse.current = -1;
  parse.number = CallOutNumber{};
  parse.in_quote = false;
}

CallOutNode call_out_node(const CallOutParse& parse, std::size_t i) {
  const uint16_t n = parse.seen[i];
  const CallOutState& s = parse.state[n];
  return CallOutNode{n, s.option_bits, s.min_hour, s.max_hour};
}

void free_call_out(NetworkEntry& net) {
  net.call_out_table.reset();
  net.call_out_count = 0;
}

LoadStatus load_call_out(NetworkEntry& net, const std::string& path) {
  free_call_out(net);
  FilePtr f = open_file(path, "rb");
  if (!f) return LoadStatus::absent;
  CallOutParse& parse = shared_parse();
  call_out_reset(parse);
  // Read piece by piece, never mapped: the BBS truncates and rewrites its
  // files while a door runs, and a mapped file that shrinks raises SIGBUS.
  const std::span<uint8_t> buffer = read_buffer();
  std::setvbuf(f.get(), nullptr, _IONBF, 0);
  for (;;) {
    if (console_hang_up_pending()) break;  // the report will not be seen
    // A hole of a sparse file is NULs, which mean nothing here: one NUL
    // stands for all of them, as it ends a number the same way.
    if (skip_file_hole(f.get(), 1)) {
      static constexpr uint8_t kNul[1] = {0};
      call_out_feed(parse, kNul);
    }
    std::size_t got = read_fully(f.get(), buffer);
    if (got == 0) break;
    call_out_feed(parse, buffer.first(got));
    if (got < buffer.size()) break;
  }
  f.reset();
  call_out_finish(parse);

  const std::size_t count = parse.seen_count;
  MallocPtr<CallOutNode> table(
      static_cast<CallOutNode*>(alloc_buffer(static_cast<int64_t>(count * sizeof(CallOutNode)))));
  if (!table) return LoadStatus::out_of_memory;
  for (std::size_t i = 0; i < count; ++i) table.get()[i] = call_out_node(parse, i);
  net.call_out_table = std::move(table);
  net.call_out_count = static_cast<int32_t>(count);
  return LoadStatus::loaded;
}

const CallOutNode* find_call_out(const NetworkEntry& net, uint16_t node) {
  const CallOutNode* first = net.call_out_table.get();
  if (first == nullptr) return nullptr;
  const CallOutNode* last = first + net.call_out_count;
  const CallOutNode* at = std::lower_bound(
      first, last, node, [](const CallOutNode& s, uint16_t n) { return s.node_number < n; });
  return at != last && at->node_number == node ? at : nullptr;
}
