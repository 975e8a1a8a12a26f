#include "netstatus/pending_list.h"

#include "bbsdata/host_paths.h"
#include "bbsdata/record_bytes.h"
#include "netstatus/callout_window.h"

LoadStatus read_pending_list(const NetworkEntry& net, NetworkTables& tables, LocalClock local,
                             std::vector<PendingNode>& nodes) {
  nodes.clear();
  if (need_call_out(net, tables) == LoadStatus::out_of_memory) return LoadStatus::out_of_memory;
  FilePtr f = open_unbuffered_file(find_host_file(net.net_dir, "CONTACT.NET").path);
  if (!f) return LoadStatus::absent;
  // Read to the end even after a hang-up: the list goes to the page.
  each_contact_record(f.get(), false, [&](std::span<const uint8_t> record) {
    const ContactEntry contact = decode_contact(record);
    if (contact.bytes_pending == 0 && contact.last_transfer == 0) return true;
    const CallOutNode* entry = find_call_out(tables.call_out.records(), contact.node_number);
    if (entry == nullptr || is_hidden_node(*entry, net.call_out_rules)) return true;
    if (nodes.size() == kPendingListMaxNodes) return false;
    PendingNode node;
    node.node = contact.node_number;
    node.callable_now = is_callable_now(*entry, local, net.call_out_rules) != 0;
    node.bytes_waiting = contact.bytes_pending;
    node.bytes_sent = get_u32(record, 26);
    node.bytes_received = get_u32(record, 22);
    node.failed_calls = get_u16(record, 4);
    node.last_mail_session = contact.last_transfer;
    node.last_call = contact.last_attempt;
    nodes.push_back(node);
    return true;
  });
  return LoadStatus::loaded;
}
