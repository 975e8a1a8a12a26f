#include "netstatus/call_out.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bbsdata/alloc.h"
#include "bbsdata/file_io.h"

namespace {

enum MarkerKind : uint8_t {
  kNone = 0,
  kAt,
  kPercent,
  kSlash,
  kQuote,
  kOpenHour,
  kCloseHour,
  kExclaim,
  kFlag,  // one of the flag markers; its bit is in flag_bit
};

struct MarkerTable {
  std::array<uint8_t, 256> kind{};
  std::array<uint16_t, 256> flag_bit{};
};

constexpr MarkerTable make_marker_table() {
  MarkerTable t;
  t.kind['@'] = kAt;
  t.kind['%'] = kPercent;
  t.kind['/'] = kSlash;
  t.kind['"'] = kQuote;
  t.kind['('] = kOpenHour;
  t.kind[')'] = kCloseHour;
  t.kind['!'] = kExclaim;
  const char flags[] = "&-=+~;^";
  const uint16_t bits[] = {1, 2, 4, 8, 16, 64, 128};
  for (int i = 0; i < 7; ++i) {
    t.kind[static_cast<uint8_t>(flags[i])] = kFlag;
    t.flag_bit[static_cast<uint8_t>(flags[i])] = bits[i];
  }
  return t;
}

constexpr MarkerTable kMarkers = make_marker_table();

constexpr std::size_t kQuotedMax = 19;

struct Number {
  int64_t value;
  const uint8_t* resume;  // where the scan goes on: nothing it skips is a marker
};

// The decimal number at p as strtol reads it (leading white space, a sign,
// digits; saturated at the 64-bit limits), but never past end. The number
// does not move the scan; as its white space and digits are no markers the
// scan may skip them, but a sign it took is a marker and is scanned again.
Number number_at(const uint8_t* p, const uint8_t* end) {
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  const uint8_t* resume = nullptr;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    resume = p++;
  }
  uint64_t magnitude = 0;
  // Eighteen digits cannot overflow; longer numbers are rare and checked.
  const uint8_t* fast_end = end - p > 18 ? p + 18 : end;
  while (p < fast_end && static_cast<uint8_t>(*p - '0') <= 9)
    magnitude = magnitude * 10 + (*p++ - '0');
  constexpr uint64_t kLimit = uint64_t{1} << 63;  // magnitude of INT64_MIN
  bool overflow = false;
  for (; p < end && static_cast<uint8_t>(*p - '0') <= 9; ++p) {
    if (overflow) continue;
    if (magnitude > (kLimit - static_cast<uint64_t>(*p - '0')) / 10) {
      overflow = true;
    } else {
      magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
    }
  }
  if (resume == nullptr) resume = p;
  int64_t value;
  if (overflow) {
    value = negative ? INT64_MIN : INT64_MAX;
  } else if (negative) {
    value = magnitude == kLimit ? INT64_MIN : -static_cast<int64_t>(magnitude);
  } else {
    value = magnitude == kLimit ? INT64_MAX : static_cast<int64_t>(magnitude);
  }
  return {value, resume};
}

// Nearly every entry has a quoted text (its password), so finding its end
// and storing it go a word at a time where the text allows; byte by byte
// near the end of the text or on a big-endian host.
constexpr bool kWordsAtATime = std::endian::native == std::endian::little;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kOnes = 0x0101010101010101ull;

// The high bit of each byte of w that equals c, and no other bit.
inline uint64_t bytes_equal(uint64_t w, uint8_t c) {
  w ^= kOnes * c;
  return ~(((w & kLow7) + kLow7) | w | kLow7);
}

inline uint64_t load_word(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The bytes of a quoted text starting at p: up to its closing quote, at most
// kQuotedMax, never more than room.
inline std::size_t quoted_length(const uint8_t* p, std::size_t room) {
  if (kWordsAtATime && room >= 24) {
    std::size_t a = static_cast<std::size_t>(std::countr_zero(bytes_equal(load_word(p), '"'))) / 8;
    std::size_t b =
        static_cast<std::size_t>(std::countr_zero(bytes_equal(load_word(p + 8), '"'))) / 8;
    std::size_t c =
        static_cast<std::size_t>(std::countr_zero(bytes_equal(load_word(p + 16), '"'))) / 8;
    std::size_t n = a < 8 ? a : 8 + (b < 8 ? b : 8 + c);
    return n < kQuotedMax ? n : kQuotedMax;
  }
  std::size_t limit = room < kQuotedMax ? room : kQuotedMax;
  std::size_t n = 0;
  while (n < limit && p[n] != '"') ++n;
  return n;
}

// The low k bytes of a word (k from 0 to 8).
inline uint64_t keep_bytes(std::size_t k) {
  return k >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * k)) - 1;
}

// Stores the n bytes at p as the entry's quoted text, NUL-filled to the end.
inline void store_quoted(CallOutEntry& e, const uint8_t* p, std::size_t n, std::size_t room) {
  char* q = e.quoted_text.data();
  static_assert(sizeof e.quoted_text == 20);
  if (kWordsAtATime && room >= 20) {
    uint64_t w0 = load_word(p) & keep_bytes(n);
    uint64_t w1 = load_word(p + 8) & keep_bytes(n > 8 ? n - 8 : 0);
    uint32_t w2;
    std::memcpy(&w2, p + 16, 4);
    w2 &= static_cast<uint32_t>(keep_bytes(n > 16 ? n - 16 : 0));
    std::memcpy(q, &w0, 8);
    std::memcpy(q + 8, &w1, 8);
    std::memcpy(q + 16, &w2, 4);
    return;
  }
  std::memcpy(q, p, n);
  std::memset(q + n, 0, e.quoted_text.size() - n);
}

// The starting values of an entry, node_number aside.
constexpr CallOutEntry kFreshEntry = {
    .node_number = {0, 0},
    .percent_value = 0,
    .option_bits = {0, 0},
    .slash_value = 0,
    .min_hour = 255,
    .max_hour = 255,
    .quoted_text = {},
    .exclam_value = 0,
};

// Builds net's index from its freshly parsed table: one pass records each
// node's last entry, a second lists the nodes in order. Without the memory
// for it the table is searched entry by entry instead.
void build_index(NetworkEntry& net) {
  constexpr std::size_t kNodes = 65536;
  MallocPtr<int32_t> last(static_cast<int32_t*>(std::calloc(kNodes, sizeof(int32_t))));
  if (!last) return;
  const CallOutEntry* table = net.call_out_table.get();
  int32_t distinct = 0;
  for (int32_t i = 0; i < net.call_out_count; ++i) {
    int32_t& slot = last.get()[static_cast<uint16_t>(table[i].node_number)];
    distinct += slot == 0;
    slot = i + 1;  // 0 stays "no entry"
  }
  auto* index = static_cast<CallOutIndex*>(
      std::malloc(static_cast<std::size_t>(distinct) * sizeof(CallOutIndex) + 1));
  if (index == nullptr) return;
  int32_t n = 0;
  for (std::size_t node = 0; node < kNodes; ++node) {
    if (last.get()[node] != 0) index[n++] = {static_cast<uint16_t>(node), last.get()[node] - 1};
  }
  net.call_out_index.reset(index);
  net.call_out_index_size = distinct;
}

}  // namespace

int64_t count_call_out_markers(std::span<const uint8_t> text) {
  // Eight bytes at a time: a byte equal to '@' becomes 0x01 in a word of
  // per-byte counters, summed before any counter can overflow.
  const uint8_t* p = text.data();
  std::size_t left = text.size();
  int64_t count = 0;
  while (left >= 8) {
    std::size_t words = std::min<std::size_t>(left / 8, 255);
    uint64_t counters = 0;
    for (std::size_t i = 0; i < words; ++i, p += 8) {
      counters += bytes_equal(load_word(p), '@') >> 7;
    }
    left -= words * 8;
    uint64_t pairs = (counters & 0x00FF00FF00FF00FFull) + ((counters >> 8) & 0x00FF00FF00FF00FFull);
    count += static_cast<int64_t>((pairs * 0x0001000100010001ull) >> 48);
  }
  for (; left > 0; --left) count += *p++ == '@';
  return count;
}

int64_t parse_call_out(std::span<const uint8_t> text, std::span<CallOutEntry> table) {
  const uint8_t* p = text.data();
  const uint8_t* const end = p + text.size();
  CallOutEntry* current = nullptr;  // none until the first '@'
  CallOutEntry* next = table.data();
  CallOutEntry* const table_end = next + table.size();
  const auto& kind = kMarkers.kind;
  while (p < end) {
    // Most bytes are no markers: pass over four at a time where they are.
    while (end - p >= 4 && (kind[p[0]] | kind[p[1]] | kind[p[2]] | kind[p[3]]) == kNone) p += 4;
    while (p < end && kind[*p] == kNone) ++p;
    if (p == end) break;
    const uint8_t marker = *p++;
    switch (kind[marker]) {
      case kAt: {
        Number n = number_at(p, end);
        p = n.resume;
        if (next == table_end) {
          current = nullptr;  // no room: the caller sized the table too small
          break;
        }
        current = next++;
        *current = kFreshEntry;
        current->node_number = static_cast<uint16_t>(n.value);
        break;
      }
      case kQuote: {
        std::size_t room = static_cast<std::size_t>(end - p);
        std::size_t n = quoted_length(p, room);
        if (current != nullptr) store_quoted(*current, p, n, room);
        // After the closing quote, or after the 20th byte when none came.
        p += n < room ? n + 1 : n;
        break;
      }
      case kFlag:
        if (current != nullptr) {
          current->option_bits =
              static_cast<uint16_t>(current->option_bits | kMarkers.flag_bit[marker]);
        }
        break;
      default: {
        if (current == nullptr) break;  // before the first '@': no entry to act on
        Number n = number_at(p, end);
        p = n.resume;
        uint8_t value = static_cast<uint8_t>(n.value);
        switch (kind[marker]) {
          case kPercent:
            current->percent_value = value;
            break;
          case kSlash:
            current->slash_value = value;
            break;
          case kOpenHour:
            current->min_hour = value;
            break;
          case kCloseHour:
            current->max_hour = value;
            break;
          case kExclaim:
            current->option_bits = static_cast<uint16_t>(current->option_bits | 32);
            current->exclam_value = value == 0 ? 1 : value;
            break;
          default:
            break;
        }
        break;
      }
    }
  }
  return next - table.data();
}

void free_call_out() {
  NetworkEntry* net = current_entry();
  if (net == nullptr) return;
  net->call_out_table.reset();
  net->call_out_index.reset();
  net->call_out_index_size = 0;
  net->call_out_count = 0;
}

LoadStatus load_call_out(NetworkEntry& net, const std::string& path) {
  net.call_out_table.reset();
  net.call_out_index.reset();
  net.call_out_index_size = 0;
  net.call_out_count = 0;
  // Opened for writing too, as the BBS's own tools do, though never written:
  // a file the BBS could not update is taken as absent.
  FilePtr f = open_file(path, "r+b");
  if (!f) return LoadStatus::absent;
  int64_t length = std::max<int64_t>(file_length(f.get()), 0);
  MallocPtr<uint8_t> buffer(static_cast<uint8_t*>(alloc_buffer(length + 512)));
  if (!buffer) return LoadStatus::out_of_memory;
  // A file that shrank meanwhile gives only the bytes actually read.
  std::size_t got = read_fully(f.get(), {buffer.get(), static_cast<std::size_t>(length)});
  f.reset();
  std::span<const uint8_t> text(buffer.get(), got);

  int64_t markers = count_call_out_markers(text);
  MallocPtr<CallOutEntry> table(
      static_cast<CallOutEntry*>(alloc_records(markers, sizeof(CallOutEntry))));
  if (!table) return LoadStatus::out_of_memory;
  // An '@' inside quoted text was counted but begins no entry; only the
  // entries begun are ever read.
  int64_t begun = parse_call_out(text, {table.get(), static_cast<std::size_t>(markers) + 2});
  net.call_out_count = static_cast<int32_t>(begun);
  net.call_out_table = std::move(table);
  build_index(net);
  return LoadStatus::loaded;
}

int32_t find_call_out(const NetworkEntry& net, uint16_t node) {
  const CallOutEntry* table = net.call_out_table.get();
  if (table == nullptr) return -1;
  const CallOutIndex* index = net.call_out_index.get();
  if (index == nullptr) {
    for (int32_t i = net.call_out_count - 1; i >= 0; --i) {
      if (table[i].node_number == node) return i;
    }
    return -1;
  }
  const CallOutIndex* end = index + net.call_out_index_size;
  const CallOutIndex* slot = std::lower_bound(
      index, end, node, [](const CallOutIndex& s, uint16_t n) { return s.node_number < n; });
  return slot != end && slot->node_number == node ? slot->entry_index : -1;
}
