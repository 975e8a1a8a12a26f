#include "netstatus/pending_list.h"

#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"
#include "netstatus/call_out.h"
#include "netstatus/callout_window.h"
#include "netstatus/contacts.h"

LoadStatus read_pending_list(NetworkEntry& net, LocalClock local, std::vector<PendingNode>& nodes) {
  nodes.clear();
  const NetworkFiles files = network_files(net.net_dir);
  if (!net.call_out_table.loaded() && load_call_out(net, files.call_out.path) == LoadStatus::out_of_memory) {
    return LoadStatus::out_of_memory;
  }
  FilePtr f = open_file(files.contacts.path, "rb");
  if (!f) return LoadStatus::absent;
  // Whole records, as the report reads them: the BBS rewrites this file
  // while the export runs.
  const std::span<uint8_t> buffer =
      read_buffer().first(kReadBufferSize / kContactRecordSize * kContactRecordSize);
  std::setvbuf(f.get(), nullptr, _IONBF, 0);
  for (;;) {
    skip_file_hole(f.get(), kContactRecordSize);
    const std::size_t got = read_fully(f.get(), buffer);
    for (std::size_t at = 0; at + kContactRecordSize <= got; at += kContactRecordSize) {
      const std::span<const uint8_t> record = buffer.subspan(at, kContactRecordSize);
      const ContactEntry contact = decode_contact(record);
      if (contact.bytes_pending == 0 && contact.last_transfer == 0) continue;
      const CallOutNode* entry = find_call_out(net, contact.node_number);
      if (entry == nullptr || is_hidden_node(*entry, net.call_out_rules)) continue;
      if (nodes.size() == kPendingListMaxNodes) return LoadStatus::loaded;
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
    }
    if (got < buffer.size()) break;
  }
  return LoadStatus::loaded;
}
