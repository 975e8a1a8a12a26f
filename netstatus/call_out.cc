#include "netstatus/call_out.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "bbsdata/alloc.h"
#include "bbsdata/file_io.h"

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

// One parser for the whole run: it holds a state for every node, too much
// to build for each network, and it is cleared by what it saw.
CallOutParser& shared_parser() {
  static CallOutParser parser;
  return parser;
}

}  // namespace

inline void CallOutParser::begin_entry(uint16_t node, int32_t& current, State& entry) {
  if (current >= 0) state_[static_cast<std::size_t>(current)] = entry;
  uint64_t& word = present_[node >> 6];
  const uint64_t bit = uint64_t{1} << (node & 63);
  if ((word & bit) == 0) {
    word |= bit;
    seen_[seen_count_++] = node;
  }
  entry = State{0, 255, 255};
  current = node;
}

// Goes on reading n at p: white space, a sign, digits, as strtol does
// (saturated at the 64-bit limits). Returns where the scan goes on: end
// when the piece ended first. By value, so that the scan position stays in
// a register.
inline const uint8_t* CallOutParser::read_number(const uint8_t* p, const uint8_t* end, Number& n) {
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
inline void CallOutParser::apply_number(const Number& n, int32_t& current, State& entry) {
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  uint64_t value;  // two's complement of the saturated long
  if (n.overflow || n.magnitude >= kLimit) {
    value = n.negative ? kLimit : kLimit - 1;
  } else {
    value = n.negative ? 0 - n.magnitude : n.magnitude;
  }
  if (n.marker == '@') {
    begin_entry(static_cast<uint16_t>(value), current, entry);
  } else if (current >= 0) {
    (n.marker == '(' ? entry.min_hour : entry.max_hour) = static_cast<uint8_t>(value);
  }
  if (n.sign && current >= 0) entry.option_bits |= n.negative ? 2 : 8;
}

void CallOutParser::feed(std::span<const uint8_t> piece) {
  const uint8_t* p = piece.data();
  const uint8_t* const end = p + piece.size();
  // What the last piece cut off goes on first.
  if (number_.marker != 0) {
    p = read_number(p, end, number_);
    if (p == end) return;
    apply_number(number_, current_, entry_);
    number_.marker = 0;
  }
  if (in_quote_) {
    p = quote_end(p, end);
    if (p == end) return;
    in_quote_ = false;
    ++p;
  }
  int32_t current = current_;
  State entry = entry_;
#ifdef VETHRASK_SSE2
  // The markers of 64 bytes at a time, found once: a number or a quoted
  // text moves the scan within the block, and the next marker is then the
  // next bit, not a new search.
  const uint8_t* block = nullptr;
  uint64_t mask = 0;
  auto next = [&](const uint8_t* from) {
    for (;;) {
      if (block != nullptr && from < block + 64) {
        const uint64_t m = mask & (~uint64_t{0} << (from - block));
        if (m != 0) return block + std::countr_zero(m);
        from = block + 64;
      }
      if (end - from < 64) {
        block = nullptr;
        return next_marker(from, end);
      }
      block = from;
      mask = marker_mask64(from);
    }
  };
#else
  auto next = [&](const uint8_t* from) { return next_marker(from, end); };
#endif
  for (;;) {
    p = next(p);
    if (p == end) break;
    const uint8_t marker = *p++;
    const uint8_t kind = kMarkers.kind[marker];
    // Without a branch: 0 for every byte but a flag, and before the first
    // '@' the entry is scratch that the first '@' starts afresh.
    entry.option_bits |= kMarkers.flag_bit[marker];
    if (kind <= kFlag) continue;
    if (kind == kQuote) {
      // To the closing quote, or to the end of the line, whatever its
      // length: a long session password must not swallow the next entry.
      p = quote_end(p, end);
      if (p == end) {
        in_quote_ = true;
        break;
      }
      ++p;  // the quote, or the line end (no marker either way)
      continue;
    }
    if (kind != kAt && current < 0) continue;  // before the first '@': no entry to set
    Number n;
    n.marker = marker;
    p = read_number(p, end, n);
    if (p == end) {
      number_ = n;
      break;
    }
    apply_number(n, current, entry);
  }
  current_ = current;
  entry_ = entry;
}

void CallOutParser::finish() {
  // A number or a quoted text that reaches the end of the text ends there.
  if (number_.marker != 0) apply_number(number_, current_, entry_);
  if (current_ >= 0) state_[static_cast<std::size_t>(current_)] = entry_;
  number_ = Number{};
  in_quote_ = false;
  current_ = -1;
  std::sort(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(seen_count_));
}

void CallOutParser::reset() {
  for (std::size_t i = 0; i < seen_count_; ++i) present_[seen_[i] >> 6] = 0;
  seen_count_ = 0;
  current_ = -1;
  number_ = Number{};
  in_quote_ = false;
}

CallOutNode CallOutParser::node(std::size_t i) const {
  const uint16_t n = seen_[i];
  const State& s = state_[n];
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
  CallOutParser& parser = shared_parser();
  parser.reset();
  // Read piece by piece, never mapped: the BBS truncates and rewrites its
  // files while a door runs, and a mapped file that shrinks raises SIGBUS.
  const std::span<uint8_t> buffer = read_buffer();
  std::setvbuf(f.get(), nullptr, _IONBF, 0);
  for (;;) {
    std::size_t got = read_fully(f.get(), buffer);
    if (got == 0) break;
    parser.feed(buffer.first(got));
    if (got < buffer.size()) break;
  }
  f.reset();
  parser.finish();

  const std::size_t count = parser.node_count();
  MallocPtr<CallOutNode> table(
      static_cast<CallOutNode*>(alloc_buffer(static_cast<int64_t>(count * sizeof(CallOutNode)))));
  if (!table) return LoadStatus::out_of_memory;
  for (std::size_t i = 0; i < count; ++i) table.get()[i] = parser.node(i);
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
