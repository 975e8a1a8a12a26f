/*
 * Picks the loaders by network type, so one type's tables stay unloaded for the other.
 */
#include "netstatus/network_tables.h"

#include "bbsdata/host_paths.h"

bool load_network_tables(const NetworkEntry& net, NetworkTables& tables, std::string* err) {
  tables = {};
  bool read = true;
  if (net.type == NetworkType::ftn) {
    read = load_ftn_nodes(net, tables.ftn_nodes, err);
  } else {
    read = load_call_out(find_host_file(net.net_dir, "CALLOUT.NET").path, net.call_out_rules,
                         tables.call_out, err) &&
           load_contacts(find_host_file(net.net_dir, "CONTACT.NET").path, tables.contacts, err);
  }
  // CALLOUT.NET may have loaded before CONTACT.NET failed; its rows must go too.
  if (!read) tables = {};
  return read;
}
