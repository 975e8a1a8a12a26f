#include "netstatus/network_tables.h"

#include "bbsdata/host_paths.h"

NetworkTables& network_tables(NetworkTableCache& cache, const NetworkEntry& net) {
  return cache.by_network[&net];
}

// A table whose file could not be opened stays absent, and is tried again
// the next time it is needed.
LoadStatus need_call_out(const NetworkEntry& net, NetworkTables& tables) {
  if (tables.call_out.loaded()) return LoadStatus::loaded;
  return load_call_out(tables.call_out, find_host_file(net.net_dir, "CALLOUT.NET").path);
}

LoadStatus need_contacts(const NetworkEntry& net, NetworkTables& tables) {
  if (tables.contacts.loaded()) return LoadStatus::loaded;
  return load_contacts(tables.contacts, find_host_file(net.net_dir, "CONTACT.NET").path);
}

LoadStatus need_ftn_nodes(const NetworkEntry& net, NetworkTables& tables) {
  if (tables.ftn_nodes.loaded()) return LoadStatus::loaded;
  return load_ftn_nodes(net, tables.ftn_nodes);
}
