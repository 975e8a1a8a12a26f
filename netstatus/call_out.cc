#include "netstatus/call_out.h"

#include <algorithm>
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

// The decimal number at pos as strtol reads it (leading white space, a sign,
// digits; saturated at the 64-bit limits), but never past the end of text.
int64_t number_at(std::span<const uint8_t> text, std::size_t pos) {
  std::size_t end = text.size();
  while (pos < end && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
  bool negative = false;
  if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  constexpr uint64_t kLimit = uint64_t{1} << 63;  // magnitude of INT64_MIN
  uint64_t magnitude = 0;
  bool overflow = false;
  for (; pos < end && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    if (overflow) continue;
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > kLimit) overflow = true;
  }
  if (overflow) return negative ? INT64_MIN : INT64_MAX;
  if (negative) return magnitude == kLimit ? INT64_MIN : -static_cast<int64_t>(magnitude);
  return magnitude == kLimit ? INT64_MAX : static_cast<int64_t>(magnitude);
}

uint8_t byte_at(std::span<const uint8_t> text, std::size_t pos) {
  return static_cast<uint8_t>(number_at(text, pos));
}

void begin_entry(CallOutEntry& e, uint16_t node) {
  e.node_number = node;
  e.percent_value = 0;
  e.option_bits = 0;
  e.slash_value = 0;
  e.min_hour = 255;
  e.max_hour = 255;
  e.quoted_text.fill('\0');
  e.exclam_value = 0;
}

bool by_node_then_entry(const CallOutIndex& a, const CallOutIndex& b) {
  return a.node_number != b.node_number ? a.node_number < b.node_number
                                        : a.entry_index < b.entry_index;
}

// The sorted index of a freshly parsed table; nullptr when memory is short,
// and the table is then searched entry by entry.
CallOutIndex* build_index(const CallOutEntry* table, int32_t count) {
  auto* index = static_cast<CallOutIndex*>(
      std::malloc(static_cast<std::size_t>(count) * sizeof(CallOutIndex) + 1));
  if (index == nullptr) return nullptr;
  for (int32_t i = 0; i < count; ++i) index[i] = {table[i].node_number, i};
  std::sort(index, index + count, by_node_then_entry);
  return index;
}

}  // namespace

int64_t count_call_out_markers(std::span<const uint8_t> text) {
  return std::count(text.begin(), text.end(), uint8_t{'@'});
}

int64_t parse_call_out(std::span<const uint8_t> text, std::span<CallOutEntry> table) {
  const std::size_t end = text.size();
  const uint8_t* bytes = text.data();
  CallOutEntry* current = nullptr;  // none until the first '@'
  std::size_t begun = 0;
  std::size_t pos = 0;
  while (pos < end) {
    uint8_t kind = kMarkers.kind[bytes[pos]];
    if (kind == kNone) {
      ++pos;
      continue;
    }
    std::size_t marker = pos++;
    // A number is read without moving the scan: its sign is then acted on
    // as a marker of its own.
    switch (kind) {
      case kAt:
        if (begun == table.size()) {
          current = nullptr;  // no room: the caller sized the table too small
          break;
        }
        current = &table[begun++];
        begin_entry(*current, static_cast<uint16_t>(number_at(text, pos)));
        break;
      case kQuote: {
        std::size_t n = 0;
        while (n < kQuotedMax && pos + n < end && bytes[pos + n] != '"') ++n;
        if (current != nullptr) {
          current->quoted_text.fill('\0');
          std::memcpy(current->quoted_text.data(), bytes + pos, n);
        }
        // After the closing quote, or after the 20th byte when none came.
        pos = std::min(pos + n + 1, end);
        break;
      }
      default:
        if (current == nullptr) break;  // before the first '@': no entry to act on
        switch (kind) {
          case kPercent: current->percent_value = byte_at(text, pos); break;
          case kSlash: current->slash_value = byte_at(text, pos); break;
          case kOpenHour: current->min_hour = byte_at(text, pos); break;
          case kCloseHour: current->max_hour = byte_at(text, pos); break;
          case kExclaim: {
            current->option_bits = static_cast<uint16_t>(current->option_bits | 32);
            uint8_t value = byte_at(text, pos);
            current->exclam_value = value == 0 ? 1 : value;
            break;
          }
          case kFlag:
            current->option_bits =
                static_cast<uint16_t>(current->option_bits | kMarkers.flag_bit[bytes[marker]]);
            break;
          default: break;
        }
        break;
    }
  }
  return static_cast<int64_t>(begun);
}

void free_call_out() {
  if (current_network < 0 || current_network >= network_count) return;
  NetworkEntry& net = network_table[static_cast<std::size_t>(current_network)];
  net.call_out_table.reset();
  net.call_out_index.reset();
  net.call_out_count = 0;
}

LoadStatus load_call_out() {
  free_call_out();
  if (current_net_dir == nullptr) return LoadStatus::absent;
  NetworkEntry& net = network_table[static_cast<std::size_t>(current_network)];
  std::string path = std::string(current_net_dir) + "CALLOUT.NET";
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
  int64_t begun =
      parse_call_out(text, {table.get(), static_cast<std::size_t>(markers) + 2});
  net.call_out_count = static_cast<int32_t>(begun);
  net.call_out_index.reset(build_index(table.get(), net.call_out_count));
  net.call_out_table = std::move(table);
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
  const CallOutIndex* end = index + net.call_out_count;
  const CallOutIndex* after = std::upper_bound(
      index, end, node, [](uint16_t n, const CallOutIndex& slot) { return n < slot.node_number; });
  if (after == index || after[-1].node_number != node) return -1;
  return after[-1].entry_index;
}
