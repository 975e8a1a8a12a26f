// networks.json, the list WWIV 5 itself reads, and the choice between it
// and NETWORKS.DAT.
#include <string>
#include <string_view>

#include "bbsdata/host_paths.h"
#include "bbsdata/json_file.h"
#include "bbsdata/json_members.h"
#include "bbsdata/networks.h"
#include "bbsdata/system_data.h"
#include "text/shown_text.h"

namespace {

NetworkType json_network_type(const Json& entry) {
  const std::string type = json_text(entry, "type");
  if (type == "fido") return NetworkType::ftn;
  if (type == "internet") return NetworkType::internet;
  // "wwivnet", and anything WWIV would not write, as a news network is saved.
  return NetworkType::wwivnet;
}

NetworkEntry json_network(const Json& entry) {
  NetworkEntry net;
  const std::string name = json_text(entry, "name");
  net.net_name = shown_text(name.substr(0, name.find(' ')));
  net.net_dir = json_text(entry, "dir");
  net.node_number = json_u16(entry, "sysnum");
  net.type = json_network_type(entry);
  if (net.type == NetworkType::ftn) {
    if (const Json* fido = json_member(entry, "fido")) {
      net.fido_address = shown_text(json_text(*fido, "fido_address"));
      net.outbound_dir = json_text(*fido, "outbound_dir");
    }
  }
  return net;
}

std::optional<std::vector<NetworkEntry>> decode_list(std::string_view text) {
  const Json doc = parse_json(text);
  const Json* list = json_array(doc, "networks");
  if (list == nullptr) return std::nullopt;
  std::vector<NetworkEntry> networks;
  for (const Json& entry : *list) {
    if (networks.size() == static_cast<std::size_t>(kMaxNetworks)) break;
    // An entry that is no object has every member missing.
    networks.push_back(json_network(entry));
  }
  return networks;
}

}  // namespace

std::optional<std::vector<NetworkEntry>> decode_networks_json(std::string_view text) {
  // A list the library refuses is NETWORKS.DAT's.
  return decode_json_guarded([text] { return decode_list(text); });
}

NetworkList load_network_list(const HostPaths& paths, const SystemConfig& config) {
  NetworkList list;
  if (const std::optional<std::string> text = read_json_file(paths.networks_json)) {
    std::optional<std::vector<NetworkEntry>> networks = decode_networks_json(*text);
    if (networks) {
      list.source = NetworkSource::networks_json;
      list.networks = std::move(*networks);
      // An empty list gets the default network, as an empty NETWORKS.DAT does.
      if (list.networks.empty()) {
        list.networks = decode_network_table({}, config.cfg_data_dir, config.cfg_node_number);
      }
      return list;
    }
    list.json_rejected = true;
  }
  list.networks =
      load_network_table(paths.networks.path, config.cfg_data_dir, config.cfg_node_number);
  return list;
}
