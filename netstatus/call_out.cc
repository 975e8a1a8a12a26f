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
enum MarkerKind : uint8_t {
  kNone = 0,
  kAt,
  kQuote,
  kOpenHour,
  kCloseHour,
  kFlag,  // its bit is in flag_bit; '!' is one too, its number unread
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

inline bool is_space(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(uint8_t c) { return static_cast<uint8_t>(c - '0') <= 9; }

#ifdef VETHRASK_SSE2
// The marker bytes among 16: one bit each. Twelve compares cost less than
// the table look-ups they replace, and most bytes of a file are no markers.
inline unsigned marker_mask(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  auto eq = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  __m128i m = _mm_or_si128(_mm_or_si128(eq('@'), eq('"')), _mm_or_si128(eq('('), eq(')')));
  m = _mm_or_si128(m, _mm_or_si128(_mm_or_si128(eq('&'), eq('-')), _mm_or_si128(eq('='), eq('+'))));
  m = _mm_or_si128(m, _mm_or_si128(_mm_or_si128(eq('~'), eq('!')), _mm_or_si128(eq(';'), eq('^'))));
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

// The first marker at or after p, or end.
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

void CallOutParser::begin_entry(uint16_t node) {
  if (present_[node] == 0) {
    present_[node] = 1;
    seen_[seen_count_++] = node;
  }
  state_[node] = State{0, 255, 255};
  current_ = node;
}

// The number after a marker as strtol reads it (saturated at the 64-bit
// limits), stored modulo the field's width. Its white space and digits are
// no markers, so the scan goes on after them; a sign it took is a marker
// and acts as one, after the number's own marker.
void CallOutParser::end_number() {
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  uint64_t value;  // two's complement of the saturated long
  if (number_overflow_ || number_magnitude_ >= kLimit) {
    value = number_negative_ ? kLimit : kLimit - 1;
  } else {
    value = number_negative_ ? 0 - number_magnitude_ : number_magnitude_;
  }
  const uint8_t marker = number_marker_;
  number_marker_ = 0;
  if (marker == '@') {
    begin_entry(static_cast<uint16_t>(value));
  } else if (current_ >= 0) {
    State& s = state_[static_cast<std::size_t>(current_)];
    (marker == '(' ? s.min_hour : s.max_hour) = static_cast<uint8_t>(value);
  }
  if (number_signed_) flag(number_negative_ ? 2 : 8);
}

void CallOutParser::feed(std::span<const uint8_t> piece) {
  const uint8_t* p = piece.data();
  const uint8_t* const end = p + piece.size();
  while (p < end) {
    if (number_marker_ != 0) {
      if (!number_digits_) {
        while (p < end && is_space(*p)) ++p;
        if (p == end) return;
        if (*p == '+' || *p == '-') {
          number_signed_ = true;
          number_negative_ = *p == '-';
          ++p;
        }
        number_digits_ = true;
      }
      for (; p < end && is_digit(*p); ++p) {
        const uint64_t d = *p - '0';
        if (number_overflow_) continue;
        if (number_magnitude_ > ((uint64_t{1} << 63) - d) / 10) {
          number_overflow_ = true;
        } else {
          number_magnitude_ = number_magnitude_ * 10 + d;
        }
      }
      if (p == end) return;
      end_number();
      continue;
    }
    if (in_quote_) {
      // To the closing quote, or to the end of the line, whatever its
      // length: a long session password must not swallow the next entry.
      p = quote_end(p, end);
      if (p == end) return;
      in_quote_ = false;
      ++p;  // the quote, or the line end (no marker either way)
      continue;
    }
    p = next_marker(p, end);
    if (p == end) return;
    const uint8_t marker = *p++;
    switch (kMarkers.kind[marker]) {
      case kQuote:
        in_quote_ = true;
        break;
      case kFlag:
        flag(kMarkers.flag_bit[marker]);
        break;
      case kOpenHour:
      case kCloseHour:
        if (current_ < 0) break;  // before the first '@': no entry to set
        [[fallthrough]];
      case kAt:
        number_marker_ = marker;
        number_digits_ = number_negative_ = number_signed_ = number_overflow_ = false;
        number_magnitude_ = 0;
        break;
      default:
        break;
    }
  }
}

void CallOutParser::finish() {
  // A number or a quoted text that reaches the end of the text ends there.
  if (number_marker_ != 0) end_number();
  in_quote_ = false;
  std::sort(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(seen_count_));
}

void CallOutParser::reset() {
  for (std::size_t i = 0; i < seen_count_; ++i) present_[seen_[i]] = 0;
  seen_count_ = 0;
  current_ = -1;
  number_marker_ = 0;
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
