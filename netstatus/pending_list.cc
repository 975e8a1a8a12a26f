/*
 * Joins a network's contact records to their call-out entries, keeping the contacts' file order.
 * The lookup is built once, and a contact whose node has no entry there gives no row.
 */
#include "netstatus/pending_list.h"

#include "netstatus/callout_window.h"

std::vector<PendingNode> pending_list(const NetworkEntry& net, const NetworkTables& tables,
                                      LocalClock local) {
  std::vector<PendingNode> nodes;
  const CallOutLookup call_out(tables.call_out.records());
  for (const ContactEntry& contact : tables.contacts.records()) {
    if (contact.bytes_pending == 0 && contact.last_transfer == 0) continue;
    const CallOutNode* entry = call_out.find(contact.node_number);
    if (entry == nullptr || is_hidden_node(*entry, net.call_out_rules)) continue;
    // Tested after the filters, so skipped records use no place. Repeated node numbers each give a
    // row, so the contacts alone do not bound the list at 65,536.
    if (nodes.size() == kPendingListMaxNodes) break;
    PendingNode node;
    node.node = contact.node_number;
    node.callable_now = is_callable_now(*entry, local, net.call_out_rules) != 0;
    node.bytes_waiting = contact.bytes_pending;
    node.bytes_sent = contact.bytes_sent;
    node.bytes_received = contact.bytes_received;
    node.failed_calls = contact.failed_calls;
    node.last_mail_session = contact.last_transfer;
    node.last_call = contact.last_attempt;
    nodes.push_back(node);
  }
  return nodes;
}
