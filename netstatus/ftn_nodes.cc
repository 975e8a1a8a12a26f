/*
 * Turns fido_callout.json into rows for the nodes with mail waiting. load_ftn_nodes decodes the
 * JSON into keys, parses each key into an address, derives four flow file names from its net and
 * node, and sums the sizes of the files those name. JSON that does not parse, or a key that spells
 * no address, costs only rows; a flow file that cannot be read whole fails the entire load.
 */
#include "netstatus/ftn_nodes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "bbsdata/host_paths.h"
#include "bbsdata/json_file.h"
#include "bbsdata/json_members.h"
#include "netstatus/ftn_flow.h"
#include "platform/console.h"

namespace {

// One to five decimal digits of at most 65535 at the front of text,
// consumed.
std::optional<uint16_t> take_part(std::string_view& text) {
  uint16_t value = 0;
  // For an unsigned value from_chars takes no sign or leading blank, and it reports 65536 as out
  // of range. The digit count turns away "000001", whose value would fit.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const auto digits = static_cast<std::size_t>(end - text.data());
  if (error != std::errc{} || digits > 5) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

bool take_char(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<FtnAddress> parse_ftn_address(std::string_view key) {
  FtnAddress a;
  std::optional<uint16_t> part = take_part(key);
  if (!part || !take_char(key, ':')) return std::nullopt;
  a.zone = *part;
  if (!(part = take_part(key)) || !take_char(key, '/')) return std::nullopt;
  a.net = *part;
  if (!(part = take_part(key))) return std::nullopt;
  a.node = *part;
  if (take_char(key, '.')) {
    if (!(part = take_part(key))) return std::nullopt;
    a.point = *part;
  }
  // Leftover text, as in "1:2/3.4x", spoils the key. An accepted key is thus at most four parts of
  // 5 digits and 3 separators, 23 bytes, which the memcpy in load_ftn_nodes relies on.
  if (!key.empty()) return std::nullopt;
  return a;
}

bool decode_fido_callout(std::string_view text, std::vector<FidoCallout>* nodes, std::string* err) {
  nodes->clear();
  JsonDocument doc;
  if (!parse_json(text, &doc, err)) return false;
  const JsonValue* list = json_array(doc, "callout");
  if (list == nullptr) {
    *err = "has no \"callout\" array";
    return false;
  }
  nodes->reserve(std::min<std::size_t>(list->Size(), kFtnMaxNodes));
  for (const JsonValue& entry : list->GetArray()) {
    if (nodes->size() == kFtnMaxNodes) break;
    FidoCallout node;
    node.key = json_text(entry, "key");
    if (const JsonValue* value = json_member(entry, "value")) {
      if (const JsonValue* config = json_member(*value, "callout_config")) {
        node.auto_callouts = json_bool(*config, "auto_callouts");
      }
    }
    // An entry without a usable key is kept too and counts toward kFtnMaxNodes; load_ftn_nodes
    // drops it when the empty key fails to parse.
    nodes->push_back(std::move(node));
  }
  return true;
}

std::array<std::string, 4> ftn_flow_files(const std::string& outbound_dir, FtnAddress address) {
  std::array<std::string, 4> files;
  const char flavours[] = {'c', 'f', 'd', 'i'};
  for (std::size_t i = 0; i < files.size(); ++i) {
    char name[16];
    // Net 261 and node 38 give "01050026.clo": 12 characters and the NUL, within name's 16.
    std::snprintf(name, sizeof name, "%04x%04x.%clo", unsigned{address.net}, unsigned{address.node},
                  flavours[i]);
    files[i] = join_path(outbound_dir, name);
  }
  return files;
}

bool ftn_bytes_waiting(const std::string& outbound_dir, FtnAddress address, int64_t* bytes,
                       std::string* err) {
  *bytes = 0;
  for (const std::string& file : ftn_flow_files(outbound_dir, address)) {
    int64_t named = 0;
    if (!flow_file_bytes(file, &named, err)) return false;
    *bytes = add_bytes(*bytes, named);
  }
  return true;
}

std::string ftn_outbound_dir(const NetworkEntry& net) {
  // An empty outbound_dir is the network's directory itself.
  return net.outbound_dir.empty() ? net.net_dir : join_path(net.net_dir, net.outbound_dir);
}

bool load_ftn_nodes(const NetworkEntry& net, RecordTable<FtnNode>& table, std::string* err) {
  table = {};
  const std::optional<std::string> text = json_file_text(join_path(net.net_dir, kFidoCalloutName));
  if (!text) return true;
  std::vector<FidoCallout> nodes;
  std::string parse_err;
  if (!decode_fido_callout(*text, &nodes, &parse_err)) {
    // The file exists but yields no rows; parse_err stays here, and the caller sees a successful
    // load.
    table.present = true;
    return true;
  }
  const std::string outbound = ftn_outbound_dir(net);
  // Rows gather here and reach table only at the end, so a failing flow file leaves table empty.
  RecordTable<FtnNode> read;
  read.present = true;
  for (const FidoCallout& node : nodes) {
    if (console_hang_up_pending()) break;  // the report will not be seen
    const std::optional<FtnAddress> address = parse_ftn_address(node.key);
    if (!address) continue;
    int64_t bytes = 0;
    if (!ftn_bytes_waiting(outbound, *address, &bytes, err)) return false;
    if (bytes == 0) continue;
    FtnNode row;
    std::memcpy(row.address.data(), node.key.data(), node.key.size());  // at most 23 bytes
    row.auto_callouts = node.auto_callouts;
    row.bytes_waiting = bytes;
    read.rows.push_back(row);
  }
  table = std::move(read);
  return true;
}
