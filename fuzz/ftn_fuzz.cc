// An FTN network as WWIV 5 keeps it: networks.json (read as the network
// list in place of NETWORKS.DAT), the network's fido_callout.json and the
// flow file of one node, shown on the network screen.
//
// Input: networks.json's length (16 bits) and bytes, fido_callout.json's
// length (16 bits) and bytes, a byte that says where the flow text is cut
// in two for a second reading, then the flow file of 21:4/100 (the rest).
// Numbers are little-endian. Runs in the scratch folder, where
// net/out/bundle (1234 bytes) is a file a flow line may name.
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/board.h"
#include "bbsdata/host_paths.h"
#include "fuzz/harness.h"
#include "netstatus/ftn_flow.h"
#include "netstatus/ftn_nodes.h"
#include "netstatus/network_tables.h"
#include "platform/files.h"
#include "screens/network_stats.h"
#include "text/color.h"

namespace {

std::string_view as_text(Input in) { return {reinterpret_cast<const char*>(in.data()), in.size()}; }

Input take_part(Input& in) {
  const uint16_t length = take_u16(in);
  Input part = in.first(std::min<std::size_t>(length, in.size()));
  in = in.subspan(part.size());
  return part;
}

// The paths a flow text names, by a plain reading of the rules: each line
// trimmed of WWIV's blanks, the first 1,000 that start with a prefix.
std::vector<std::string> reference_paths(Input flow) {
  std::vector<std::string> paths;
  const std::string all(reinterpret_cast<const char*>(flow.data()), flow.size());
  int named = 0;
  for (std::size_t from = 0; from < all.size() && named < kFlowMaxNamed;) {
    std::size_t lf = all.find('\n', from);
    if (lf == std::string::npos) lf = all.size();
    const std::string line = all.substr(from, lf - from);
    from = lf + 1;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || std::strchr("^#~", line[first]) == nullptr ||
        line[first] == '\0') {
      continue;
    }
    ++named;
    const std::string path = line.substr(first + 1, line.find_last_not_of(" \t\r") - first);
    if (path.size() <= kFlowPathMax && path.find('\0') == std::string::npos) paths.push_back(path);
  }
  return paths;
}

std::vector<std::string> named_paths(Input flow) {
  std::vector<std::string> paths;
  flow_paths(flow, [&paths](std::string_view path) { paths.emplace_back(path); });
  return paths;
}

bool same_entry(const NetworkEntry& a, const NetworkEntry& b) {
  return a.net_name == b.net_name && a.net_dir == b.net_dir && a.node_number == b.node_number &&
         a.type == b.type && a.fido_address == b.fido_address && a.outbound_dir == b.outbound_dir;
}

std::string screen(const Board& board) {
  show_network_stats(board);
  return take_output();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Relative paths in a flow file are the working directory's, as the
  // BBS root is the door's.
  if (chdir(scratch_dir().c_str()) != 0) return 1;
  const std::string bundle(1234, 'b');
  write_scratch("net/out/bundle", {reinterpret_cast<const uint8_t*>(bundle.data()), bundle.size()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const Input networks_json = take_part(in);
  const Input fido_callout = take_part(in);
  take_u8(in);  // once a cut of the flow text; kept so that saved inputs read alike
  const Input flow = in;
  reset_door();

  // The network list: networks.json when it parses, else NETWORKS.DAT.
  write_scratch("data/networks.json", networks_json);
  const uint8_t fallback[100] = {0, 'F', 'a', 'l', 'l', 'b', 'a', 'c', 'k'};
  write_scratch("data/NETWORKS.DAT", fallback);
  SystemConfig config;
  config.cfg_data_dir = scratch_dir() + "data/";
  HostPaths paths = make_host_paths("");
  add_config_paths(paths, config);
  NetworkList list = load_network_list(paths, config);
  std::vector<NetworkEntry> entries;
  std::string err;
  const bool parsed = decode_networks_json(as_text(networks_json), &entries, &err);
  fuzz_check(parsed == err.empty(), "a refusal, and only a refusal, says why");
  const std::optional<std::vector<NetworkEntry>> decoded =
      parsed ? std::optional(std::move(entries)) : std::nullopt;
  fuzz_check(list.networks.size() >= 1 && list.networks.size() <= 127, "one to 127 networks");
  if (decoded) {
    fuzz_check(list.source == NetworkSource::networks_json && !list.json_rejected,
               "a networks.json that parses is the list");
    if (!decoded->empty()) {
      fuzz_check(decoded->size() == list.networks.size(),
                 "the file read and its text decoded agree");
      for (std::size_t i = 0; i < decoded->size(); ++i) {
        fuzz_check(same_entry((*decoded)[i], list.networks[i]),
                   "the file read and its text decoded agree");
      }
    }
  } else {
    fuzz_check(list.source == NetworkSource::networks_dat && list.json_rejected &&
                   list.networks.size() == 1 && list.networks[0].net_name == "Fallback",
               "a networks.json that does not parse leaves NETWORKS.DAT's list");
  }
  for (const NetworkEntry& net : list.networks) {
    fuzz_check(net.net_name.find_first_of(std::string(" \0", 2)) == std::string::npos,
               "a name is one word without a NUL");
    fuzz_check(
        net.type == NetworkType::ftn || (net.fido_address.empty() && net.outbound_dir.empty()),
        "only an FTN network has an address and an outbound directory");
  }

  // fido_callout.json's nodes.
  write_scratch("net/fido_callout.json", fido_callout);
  std::vector<FidoCallout> callouts;
  err.clear();
  const bool listed = decode_fido_callout(as_text(fido_callout), &callouts, &err);
  fuzz_check(listed == err.empty() && (listed || callouts.empty()),
             "a refusal, and only a refusal, says why, and lists no node");
  const std::optional<std::vector<FidoCallout>> nodes =
      listed ? std::optional(std::move(callouts)) : std::nullopt;
  if (nodes) {
    fuzz_check(nodes->size() <= kFtnMaxNodes, "at most 65535 nodes");
    for (const FidoCallout& node : *nodes) {
      fuzz_check(node.key.find('\0') == std::string::npos, "a key is a C text");
      if (parse_ftn_address(node.key))
        fuzz_check(node.key.size() <= kFtnAddressMax, "an address fits");
    }
  }

  // The flow file; its bytes are those of the files it names.
  write_scratch("net/out/00040064.flo", flow);
  const std::vector<std::string> whole = named_paths(flow);
  fuzz_check(whole == reference_paths(flow), "a flow text names what the rules name");
  int64_t sum = 0;
  for (const std::string& path : whole) sum = add_bytes(sum, regular_file_size(path).value_or(0));
  int64_t bytes = -1;
  fuzz_check(flow_file_bytes(scratch_dir() + "net/out/00040064.flo", &bytes, &err) && bytes == sum,
             "the bytes waiting are the named files' sizes");
  fuzz_check(
      ftn_bytes_waiting(scratch_dir() + "net/out", FtnAddress{21, 4, 100, 0}, &bytes, &err) &&
          bytes == sum,
      "only 21:4/100's normal flow file is there");

  // The screen, with every network's files in net/ and an FTN network's
  // flow files in net/out/.
  Board board;
  board.config.system_name = "Fuzz BBS";
  board.status.net_version = 53;
  board.networks = std::move(list.networks);
  for (NetworkEntry& net : board.networks) {
    net.net_dir = scratch_dir() + "net/";
    if (net.type == NetworkType::ftn) net.outbound_dir = "out/";
  }
  set_color_flag(1);
  const std::string colored = strip_colors(screen(board));
  for (const NetworkEntry& net : board.networks) {
    if (net.type != NetworkType::ftn || net.node_number == 0) continue;
    RecordTable<FtnNode> rows;
    fuzz_check(load_ftn_nodes(net, rows, &err), "flow files within their bound load");
    fuzz_check(rows.loaded() && rows.rows.size() <= (nodes ? nodes->size() : 0),
               "an FTN network's rows are nodes of fido_callout.json");
  }
  set_color_flag(0);
  fuzz_check(strip_colors(screen(board)) == colored, "without colour the text is the same");
  return 0;
}
