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

NetworkType json_network_type(const JsonValue& entry) {
  const std::string type = json_text(entry, "type");
  if (type == "fido") return NetworkType::ftn;
  if (type == "internet") return NetworkType::internet;
  // "wwivnet", and anything WWIV would not write, as a news network is saved.
  return NetworkType::wwivnet;
}

NetworkEntry json_network(const JsonValue& entry) {
  NetworkEntry net;
  const std::string name = json_text(entry, "name");
  net.net_name = shown_text(name.substr(0, name.find(' ')));
  net.net_dir = json_text(entry, "dir");
  net.node_number = json_u16(entry, "sysnum");
  net.type = json_network_type(entry);
  if (net.type == NetworkType::ftn) {
    if (const JsonValue* fido = json_member(entry, "fido")) {
      net.fido_address = shown_text(json_text(*fido, "fido_address"));
      net.outbound_dir = json_text(*fido, "outbound_dir");
    }
  }
  return net;
}

}  // namespace

bool decode_networks_json(std::string_view text, std::vector<NetworkEntry>* networks,
                          std::string* err) {
  networks->clear();
  JsonDocument doc;
  if (!parse_json(text, &doc, err)) return false;
  const JsonValue* list = json_array(doc, "networks");
  if (list == nullptr) {
    *err = "has no \"networks\" array";
    return false;
  }
  for (const JsonValue& entry : list->GetArray()) {
    if (networks->size() == static_cast<std::size_t>(kMaxNetworks)) break;
    // An entry that is no object has every member missing.
    networks->push_back(json_network(entry));
  }
  return true;
}

NetworkList load_network_list(const HostPaths& paths, const SystemConfig& config) {
  NetworkList list;
  if (const std::optional<std::string> text = json_file_text(paths.networks_json)) {
    std::string err;
    if (decode_networks_json(*text, &list.networks, &err)) {
      list.source = NetworkSource::networks_json;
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
