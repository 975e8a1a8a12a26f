#include "door/check.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"
#include "bbsdata/json_file.h"
#include "bbsdata/networks.h"
#include "bbsdata/system_data.h"
#include "bbsdata/user_list.h"
#include "bbsdata/wwiv_ini.h"
#include "bbsdata/zlog.h"
#include "door/activity_log.h"
#include "door/check_chain.h"
#include "door/check_fact.h"
#include "door/check_json.h"
#include "door/drop_file.h"
#include "netstatus/call_out.h"
#include "netstatus/connection_report.h"
#include "netstatus/contacts.h"
#include "netstatus/ftn_nodes.h"
#include "platform/console.h"
#include "platform/output.h"
#include "text/clock_text.h"
#include "text/shown_text.h"

namespace {

// A host file that is not there, with both spellings looked for.
std::string not_found(const HostFile& file) {
  return file.shown + " not found (nor " + lower_case_spelling(file) + ")";
}

const char* yes_no(bool value) { return value ? "yes" : "no"; }

// The size of a file no part of the check reads, opened the way the
// readers open it; -1 when they could not open it.
int64_t host_file_size(const std::string& path) {
  // An empty file gives 0 and one that cannot be opened gives -1, so callers test for less than 0
  // to mean missing.
  FilePtr f = open_file(path, "rb");
  return f ? file_length(f.get()) : -1;
}

// The size of a file a part has read already, asked of the system.
int64_t read_file_size(const std::string& path) { return regular_file_size(path).value_or(-1); }

// A directory text as the door joins it: said when it lacks a separator,
// since older advice was to add one by hand and it is no longer needed.
std::string describe_dir(const std::string& dir) {
  // The empty text must be dealt with first, since back() on an empty string is undefined.
  if (dir.empty()) return "\"\" (the working directory)";
  std::string text = "\"" + dir + "\"";
  if (!is_separator(dir.back())) text += " (no trailing separator: the door adds one)";
  return text;
}

void check_working_directory(CheckFacts& facts) {
  const std::string cwd = current_directory();
  if (cwd.empty()) {
    facts.push_back(make_fact(Verdict::fail, "working directory: cannot be told"));
  } else {
    facts.push_back(make_fact(Verdict::ok, "working directory: %s", cwd.c_str()));
  }
}

// The values of the configuration that the screens use.
void check_config_values(CheckFacts& facts, const SystemConfig& c) {
  const bool named = !c.system_name.empty();
  facts.push_back(make_fact(named ? Verdict::ok : Verdict::warn, "system name: \"%s\"%s",
                            c.system_name.c_str(),
                            named ? "" : " (empty: the screens show no name)"));
  facts.push_back(make_fact(Verdict::ok, "sysop name: \"%s\"", c.sysop_name.c_str()));
  facts.push_back(
      make_fact(Verdict::ok, "data directory: %s", describe_dir(c.cfg_data_dir).c_str()));
  facts.push_back(make_fact(Verdict::ok, "max users: %u", unsigned{c.max_users}));
  if (c.chat_end == 0) {
    facts.push_back(make_fact(Verdict::ok, "chat window: none"));
    return;
  }
  ClockBuffer from, to;
  // The clock texts are padded for the screens' columns.
  const char* start = format_clock(from, c.chat_start, true);
  const char* end = format_clock(to, c.chat_end, true);
  facts.push_back(make_fact(Verdict::ok, "chat window: %s to %s", start + (*start == ' '),
                            end + (*end == ' ')));
}

// CONFIG.DAT (or config.dat), read once as a run reads it; nothing when
// it cannot be opened.
std::optional<SystemConfig> check_config_dat(CheckFacts& facts, const HostPaths& paths) {
  std::array<uint8_t, kConfigRecordSize> record{};
  if (!read_file_prefix(paths.config.path, record)) return std::nullopt;
  const std::string& file = paths.config.path;
  facts.push_back(make_fact(Verdict::ok, "configuration: %s, %" PRId64 " bytes", file.c_str(),
                            read_file_size(file)));
  const std::optional<int64_t> dat = path_mtime(file);
  const std::optional<int64_t> json = path_mtime(paths.config_json);
  // wwivconfig writes both in one save; only a config.json changed later
  // (by hand, or by a wwivconfig left another way) is out of step.
  if (dat && json && *json > *dat + 2) {
    facts.push_back(make_fact(Verdict::warn,
                              "configuration: config.json is newer than %s, but the door reads "
                              "%s; leave wwivconfig through its main menu to write it again, or "
                              "delete it",
                              file.c_str(), file.c_str()));
  }
  return decode_system_config(record);
}

// config.json, read once, when there is no CONFIG.DAT. A file that does
// not parse is named with the reader's why and where: a run would read it
// as empty.
std::optional<SystemConfig> check_config_json(CheckFacts& facts, const HostPaths& paths,
                                              bool* none_here) {
  const std::string& file = paths.config_json;
  const CheckedJson json = read_checked_json(file);
  if (!json.found && json.problem.empty()) {
    *none_here = true;
    const std::string cwd = current_directory();
    facts.push_back(make_fact(Verdict::fail,
                              "configuration: no CONFIG.DAT, config.dat or config.json in %s; "
                              "start the door in the BBS root (WWIV 5 chain: Launch From \"BBS "
                              "Root Directory\")",
                              cwd.empty() ? "the working directory" : cwd.c_str()));
    return std::nullopt;
  }
  if (json.too_large) {
    // Past the size read: a run takes it as empty and goes on.
    facts.push_back(make_fact(Verdict::ok, "configuration: %s, %" PRId64 " bytes", file.c_str(),
                              read_file_size(file)));
    facts.push_back(make_fact(Verdict::warn,
                              "configuration: %s is %s: read as empty, the screens show no names",
                              file.c_str(), json.problem.c_str()));
    return SystemConfig{};
  }
  if (!json.found) {
    facts.push_back(make_fact(Verdict::fail,
                              "configuration: no CONFIG.DAT or config.dat here, and %s is %s: the "
                              "door ends at once",
                              file.c_str(), json.problem.c_str()));
    return std::nullopt;
  }
  SystemConfig config;
  std::string why;
  if (!decode_config_json(json.text, &config, &why)) {
    facts.push_back(make_fact(Verdict::fail,
                              "configuration: %s %s; a run reads it as empty, with no names and no "
                              "data directory: let wwivconfig write it again",
                              file.c_str(), why.c_str()));
    return std::nullopt;
  }
  facts.push_back(make_fact(Verdict::ok, "configuration: %s, %" PRId64 " bytes", file.c_str(),
                            static_cast<int64_t>(json.text.size())));
  if (std::optional<CheckFact> raw = raw_byte_fact(file, json.text)) facts.push_back(*raw);
  return config;
}

// Which file gave the configuration, and the values the screens use; the
// configuration, if one was read. none_here: no configuration file at all.
std::optional<SystemConfig> check_config(CheckFacts& facts, const HostPaths& paths,
                                         bool* none_here) {
  std::optional<SystemConfig> config = check_config_dat(facts, paths);
  if (!config) config = check_config_json(facts, paths, none_here);
  if (config) check_config_values(facts, *config);
  return config;
}

// The result points either to fixed text or into buffer, so buffer must outlive its use and must
// not be shared by two results in one call.
const char* section_text(const std::string& section, std::string& buffer) {
  if (section.empty()) return "WWIV's default";
  buffer = "[" + section + "]";
  return buffer.c_str();
}

// wwiv.ini as a run reads it: which file, and the idle limits a caller and
// the sysop get, each with the section it came from. The instance is the
// drop file's (its e/<n>/temp/), else WWIV_INSTANCE's, as a chain gets it.
KeyTimeouts check_wwiv_ini(CheckFacts& facts, const char* drop_path) {
  std::string instance = drop_path != nullptr ? drop_file_instance(drop_path) : std::string();
  const char* how = "from the drop file's folder";
  if (instance.empty()) {
    const char* env = std::getenv("WWIV_INSTANCE");
    instance = env != nullptr ? env : "";
    how = "from WWIV_INSTANCE";
  }
  const HostFile file = find_host_file("", "WWIV.INI");
  const KeyTimeoutSources read = read_key_timeout_sources(file.path, instance);
  std::string of_instance = "no instance: [WWIV] alone";
  if (!instance.empty()) of_instance = "instance " + instance + " (" + how + ")";
  if (read.file_read) {
    facts.push_back(
        make_fact(Verdict::ok, "wwiv.ini: %s read; %s", file.path.c_str(), of_instance.c_str()));
  } else {
    facts.push_back(
        make_fact(Verdict::ok, "wwiv.ini: %s: WWIV's defaults", not_found(file).c_str()));
  }
  std::string user_buffer, sysop_buffer;
  facts.push_back(make_fact(
      Verdict::ok,
      "idle limits: a caller %d s (USER_KEY_TIMEOUT, %s), the sysop %d s (SYSOP_KEY_TIMEOUT, %s)",
      read.timeouts.user_seconds, section_text(read.user_section, user_buffer),
      read.timeouts.sysop_seconds, section_text(read.sysop_section, sysop_buffer)));
  return read.timeouts;
}

void check_log(CheckFacts& facts, const DropInfo& drop) {
  const std::string& log = drop.log_path;
  if (!make_activity_log(drop).enabled) {
    facts.push_back(make_fact(
        Verdict::ok, "sysop log: %s (not written: a co-sysop at the local console)", log.c_str()));
  } else if (log.empty()) {
    facts.push_back(make_fact(
        Verdict::warn, "sysop log: the drop file names none (lines 16 and 18): no log entries"));
  } else if (path_exists(log)) {
    // Asked of the system, never tried: the check must not touch the log.
    if (path_writable(log)) {
      facts.push_back(
          make_fact(Verdict::ok, "sysop log: %s exists and can be appended to", log.c_str()));
    } else {
      facts.push_back(make_fact(
          Verdict::warn, "sysop log: %s cannot be appended to: no log entries", log.c_str()));
    }
  } else if (const std::string folder = parent_folder(log); !path_exists(folder)) {
    facts.push_back(
        make_fact(Verdict::warn,
                  "sysop log: folder %s does not exist: no log entries (check the GFILES line)",
                  folder.c_str()));
  } else if (!path_writable(folder)) {
    facts.push_back(make_fact(
        Verdict::warn, "sysop log: %s cannot be created, folder %s is not writable: no log entries",
        log.c_str(), folder.c_str()));
  } else {
    facts.push_back(
        make_fact(Verdict::ok, "sysop log: %s, created at the first entry", log.c_str()));
  }
}

// The caller's time and idle limit as a run with this drop file has them.
CheckFact time_left_fact(const DropInfo& d, const KeyTimeouts& timeouts) {
  const bool sysop = d.sysop_flag == 1;
  const int idle = sysop ? timeouts.sysop_seconds : timeouts.user_seconds;
  if (d.seconds_left <= 0) {
    return make_fact(Verdict::ok,
                     "drop file: no time limit (line 15), sysop flag %d: the %s idle limit, %d s",
                     int{d.sysop_flag}, sysop ? "sysop's" : "caller's", idle);
  }
  if (d.seconds_left < 60) {
    return make_fact(Verdict::warn,
                     "drop file: time left %.2f s (line 15), under a minute: a run with it ends "
                     "at once with \"Time expired.\"; sysop flag %d",
                     d.seconds_left, int{d.sysop_flag});
  }
  return make_fact(Verdict::ok,
                   "drop file: time left %.2f s (line 15), sysop flag %d: the %s idle limit, %d s",
                   d.seconds_left, int{d.sysop_flag}, sysop ? "sysop's" : "caller's", idle);
}

// The drop files a run is given, read once (door32.sys's handle by the
// caller, before the line was chosen).
std::optional<DropInfo> check_drop_file(CheckFacts& facts, const DropPaths& paths,
                                        std::optional<int64_t> handle, const CheckLine& line,
                                        const KeyTimeouts& timeouts) {
  const char* drop_path = paths.chain.c_str();
  if (paths.door32_given && !path_exists(paths.door32)) {
    facts.push_back(make_fact(Verdict::fail, "door32.sys: Can't open %s", paths.door32.c_str()));
    return std::nullopt;
  }
  std::optional<DropInfo> drop = read_drop_file(drop_path);
  if (!drop) {
    facts.push_back(make_fact(Verdict::fail, "drop file: Can't open %s", drop_path));
    return std::nullopt;
  }
  const DropInfo& d = *drop;
  facts.push_back(make_fact(Verdict::ok, "drop file: %s", drop_path));
  append_facts(facts, check_drop_file_origin(drop_path, d));
  append_facts(facts, check_door32(paths, handle, line));
  facts.push_back(make_fact(Verdict::ok,
                            "caller: \"%s\", width %d, ANSI %s, co-sysop %s, remote %s",
                            d.user_name.c_str(), int{d.screen_width}, yes_no(d.ansi_flag != 0),
                            yes_no(d.cosysop_flag != 0), yes_no(d.remote_flag != 0)));
  facts.push_back(time_left_fact(d, timeouts));
  facts.push_back(make_fact(Verdict::ok, "GFILES line: %s", describe_dir(d.gfiles_dir).c_str()));
  facts.push_back(make_fact(Verdict::ok, "DATA line: %s", describe_dir(d.data_dir).c_str()));
  check_log(facts, d);
  return drop;
}

// STATUS.DAT, read once as a run reads it.
std::optional<SystemStatus> check_status(CheckFacts& facts, const HostPaths& paths) {
  const HostFile& file = paths.status;
  const std::optional<StatusRead> read = read_status(paths);
  if (!read) {
    facts.push_back(make_fact(Verdict::fail, "%s: the door ends at once (check the DATA line)",
                              not_found(file).c_str()));
    return std::nullopt;
  }
  const SystemStatus& s = read->status;
  const bool short_file = read->got < kStatusRecordSize;
  facts.push_back(
      make_fact(short_file ? Verdict::warn : Verdict::ok,
                "%s: %" PRId64 " bytes%s, version %u.%02u, network version %u, %u users",
                file.path.c_str(), read_file_size(file.path),
                short_file ? " (short: the rest reads as 0)" : "", unsigned{s.bbs_version} / 100,
                unsigned{s.bbs_version} % 100, unsigned{s.net_version}, unsigned{s.total_users}));
  return s;
}

// ZLOG.DAT and USER.LST by their sizes: the screens read them, the check
// does not need to.
void check_day_log_and_users(CheckFacts& facts, const HostPaths& paths) {
  const int64_t days = host_file_size(paths.zlog.path);
  if (days < 0) {
    facts.push_back(make_fact(Verdict::warn, "%s: screen 2 says so (a new board has none yet)",
                              not_found(paths.zlog).c_str()));
  } else {
    facts.push_back(make_fact(Verdict::ok, "%s: %" PRId64 " bytes, %" PRId64 " days",
                              paths.zlog.path.c_str(), days,
                              days / static_cast<int64_t>(kDayRecordSize)));
  }
  const int64_t users = host_file_size(paths.user_list.path);
  if (users < 0) {
    facts.push_back(make_fact(Verdict::fail, "%s: screen 3 ends the caller's run",
                              not_found(paths.user_list).c_str()));
    return;
  }
  const int64_t records = users / static_cast<int64_t>(kUserRecordSize);
  facts.push_back(make_fact(Verdict::ok, "%s: %" PRId64 " bytes, %" PRId64 " users",
                            paths.user_list.path.c_str(), users, records > 0 ? records - 1 : 0));
}

void check_dead(CheckFacts& facts, const HostFile& dead_file) {
  const int64_t dead = host_file_size(dead_file.path);
  if (dead < 0) {
    facts.push_back(make_fact(Verdict::ok, "%s: no dead mail", not_found(dead_file).c_str()));
  } else {
    facts.push_back(make_fact(Verdict::ok, "%s: %" PRId64 " bytes", dead_file.path.c_str(), dead));
  }
}

// One network's files, read once by the report's own loaders into tables
// of the check's own, let go when it is told.
void check_network(CheckFacts& facts, const NetworkEntry& net) {
  if (net.node_number == 0) {
    facts.push_back(make_fact(Verdict::ok,
                              "network %s: no node number here, left out of the report",
                              net.net_name.c_str()));
    return;
  }
  facts.push_back(make_fact(Verdict::ok, "network %s: node @%u, directory %s", net.net_name.c_str(),
                            unsigned{net.node_number}, describe_dir(net.net_dir).c_str()));
  const NetworkFiles files = network_files(net.net_dir);
  NetworkTables tables;
  std::string err;
  if (!load_call_out(files.call_out.path, net.call_out_rules, tables.call_out, &err)) {
    facts.push_back(
        make_fact(Verdict::warn, "%s: no rows for %s", err.c_str(), net.net_name.c_str()));
  } else if (!tables.call_out.loaded()) {
    facts.push_back(make_fact(Verdict::warn, "%s: no rows for %s",
                              not_found(files.call_out).c_str(), net.net_name.c_str()));
  } else {
    facts.push_back(make_fact(Verdict::ok, "%s: %" PRId64 " bytes, %d nodes",
                              files.call_out.path.c_str(), read_file_size(files.call_out.path),
                              static_cast<int>(tables.call_out.rows.size())));
  }
  if (!load_contacts(files.contacts.path, tables.contacts, &err)) {
    facts.push_back(
        make_fact(Verdict::warn, "%s: no rows for %s", err.c_str(), net.net_name.c_str()));
  } else if (!tables.contacts.loaded()) {
    facts.push_back(make_fact(Verdict::warn, "%s: no rows for %s",
                              not_found(files.contacts).c_str(), net.net_name.c_str()));
  } else {
    int64_t pending = 0;
    int with_pending = 0;
    int rows = 0;
    for (const ContactEntry& contact : tables.contacts.records()) {
      if (contact.bytes_pending == 0) continue;
      ++with_pending;
      pending += contact.bytes_pending;
      if (report_row_call_out(net, tables, contact) != nullptr) ++rows;
    }
    const int64_t size = read_file_size(files.contacts.path);
    facts.push_back(make_fact(Verdict::ok,
                              "%s: %" PRId64 " bytes, %" PRId64 " records, %d with %" PRId64
                              " bytes pending, report rows: %d",
                              files.contacts.path.c_str(), size,
                              size / static_cast<int64_t>(kContactRecordSize), with_pending,
                              pending, rows));
  }
  check_dead(facts, files.dead);
}

// How many of fido_callout.json's nodes have mail waiting in the
// network's flow files, as the report counts them; false with *err the
// line of a flow file that cannot be read whole.
bool ftn_nodes_with_mail(const NetworkEntry& net, const std::vector<FidoCallout>& nodes,
                         int* waiting, std::string* err) {
  const std::string outbound = ftn_outbound_dir(net);
  *waiting = 0;
  for (const FidoCallout& node : nodes) {
    const std::optional<FtnAddress> address = parse_ftn_address(node.key);
    int64_t bytes = 0;
    if (address && !ftn_bytes_waiting(outbound, *address, &bytes, err)) return false;
    if (bytes != 0) ++*waiting;
  }
  return true;
}

// An FTN network's files: fido_callout.json's nodes (read once) and their
// mail waiting in the flow files, as the report reads them; CALLOUT.NET
// and CONTACT.NET are not its.
void check_ftn_network(CheckFacts& facts, const NetworkEntry& net) {
  const bool addressed = !net.fido_address.empty();
  facts.push_back(make_fact(addressed ? Verdict::ok : Verdict::warn,
                            "network %s: FTN, address %s, directory %s", net.net_name.c_str(),
                            addressed ? net.fido_address.c_str() : "unknown (not in networks.json)",
                            describe_dir(net.net_dir).c_str()));
  const std::string file = join_path(net.net_dir, kFidoCalloutName);
  const CheckedJson json = read_checked_json(file);
  std::optional<std::vector<FidoCallout>> nodes;
  std::string why;
  if (json.found && !decode_fido_callout(json.text, &nodes.emplace(), &why)) nodes.reset();
  int waiting = 0;
  if (nodes && !ftn_nodes_with_mail(net, *nodes, &waiting, &why)) {
    facts.push_back(
        make_fact(Verdict::warn, "%s: no rows for %s", why.c_str(), net.net_name.c_str()));
  } else if (!json.problem.empty()) {
    facts.push_back(make_fact(Verdict::warn, "%s is %s: no rows for %s", file.c_str(),
                              json.problem.c_str(), net.net_name.c_str()));
  } else if (!json.found) {
    facts.push_back(make_fact(Verdict::warn, "%s not found: no rows for %s", file.c_str(),
                              net.net_name.c_str()));
  } else if (!nodes) {
    facts.push_back(make_fact(Verdict::warn,
                              "%s does not parse (or has no \"callout\" list): no rows for %s",
                              file.c_str(), net.net_name.c_str()));
  } else {
    facts.push_back(make_fact(
        Verdict::ok, "%s: %" PRId64 " bytes, %d nodes, %d with mail waiting in %s", file.c_str(),
        static_cast<int64_t>(json.text.size()), static_cast<int>(nodes->size()), waiting,
        describe_dir(ftn_outbound_dir(net)).c_str()));
    if (std::optional<CheckFact> raw = raw_byte_fact(file, json.text)) facts.push_back(*raw);
  }
  check_dead(facts, network_files(net.net_dir).dead);
}

// NETWORKS.DAT read once, as a run reads it: its whole records, at most
// kMaxNetworks of them, or the default network.
std::vector<NetworkEntry> check_networks_dat(CheckFacts& facts, const HostPaths& paths,
                                             const SystemConfig& config) {
  std::vector<uint8_t> image(static_cast<std::size_t>(kMaxNetworks) * kNetworkRecordSize);
  const std::optional<std::size_t> got = read_file_prefix(paths.networks.path, image);
  const std::size_t whole = got.value_or(0) / kNetworkRecordSize * kNetworkRecordSize;
  std::vector<NetworkEntry> networks = decode_network_table(
      std::span<const uint8_t>(image).first(whole), config.cfg_data_dir, config.cfg_node_number);
  const int64_t size = got ? read_file_size(paths.networks.path) : -1;
  if (size < static_cast<int64_t>(kNetworkRecordSize)) {
    const std::string file =
        size < 0 ? not_found(paths.networks) : paths.networks.path + " holds no whole record";
    facts.push_back(make_fact(Verdict::warn, "%s: one default network, %s, node @%u", file.c_str(),
                              networks[0].net_name.c_str(), unsigned{networks[0].node_number}));
  } else {
    facts.push_back(make_fact(Verdict::ok, "%s: %" PRId64 " bytes, %d networks",
                              paths.networks.path.c_str(), size,
                              static_cast<int>(networks.size())));
  }
  return networks;
}

// The network list as a run loads it: networks.json (read once) when it
// parses, else NETWORKS.DAT.
std::vector<NetworkEntry> check_network_list(CheckFacts& facts, const HostPaths& paths,
                                             const SystemConfig& config) {
  const CheckedJson json = read_checked_json(paths.networks_json);
  std::optional<std::vector<NetworkEntry>> listed;
  std::string why;
  if (json.found && !decode_networks_json(json.text, &listed.emplace(), &why)) listed.reset();
  if (listed) {
    // An empty list gets the default network, as an empty NETWORKS.DAT does.
    if (listed->empty()) {
      listed = decode_network_table({}, config.cfg_data_dir, config.cfg_node_number);
    }
    facts.push_back(make_fact(Verdict::ok,
                              "networks: %s, %" PRId64 " bytes, %d networks (%s is not read)",
                              paths.networks_json.c_str(), static_cast<int64_t>(json.text.size()),
                              static_cast<int>(listed->size()), paths.networks.path.c_str()));
    if (std::optional<CheckFact> raw = raw_byte_fact(paths.networks_json, json.text)) {
      facts.push_back(*raw);
    }
    return std::move(*listed);
  }
  if (!json.problem.empty()) {
    facts.push_back(make_fact(Verdict::warn, "%s is %s: %s is read instead",
                              paths.networks_json.c_str(), json.problem.c_str(),
                              paths.networks.path.c_str()));
  } else if (json.found) {
    facts.push_back(make_fact(Verdict::warn,
                              "%s does not parse (or has no \"networks\" list): %s is read instead",
                              paths.networks_json.c_str(), paths.networks.path.c_str()));
  }
  return check_networks_dat(facts, paths, config);
}

// The networks and each one's files; the node number of the network a run
// selects first (0: no network screen).
uint16_t check_networks(CheckFacts& facts, const HostPaths& paths, const SystemConfig& config,
                        const SystemStatus& status) {
  if (status.net_version == 0) {
    facts.push_back(make_fact(Verdict::ok, "networks: none (network version 0)"));
    return 0;
  }
  std::vector<NetworkEntry> networks = check_network_list(facts, paths, config);
  for (NetworkEntry& net : networks) {
    net.call_out_rules = call_out_rules_for(status.bbs_version);
    if (net.type == NetworkType::ftn && net.node_number != 0) {
      check_ftn_network(facts, net);
    } else {
      check_network(facts, net);
    }
  }
  return networks[0].node_number;
}

// What the check itself is connected through, said without advice: run
// from a shell it is the sysop's own choice (a redirection, a pipe), and
// what the chain connects the door to is told by the chain's lines.
CheckFact stream_fact(int fd, const char* name) {
  switch (console_stream_kind(fd)) {
    case StreamKind::terminal:
      return make_fact(Verdict::ok, "%s: a terminal", name);
    case StreamKind::pipe:
      return make_fact(Verdict::ok, "%s: a pipe", name);
    case StreamKind::socket:
      return make_fact(Verdict::ok, "%s: a socket", name);
    case StreamKind::other:
      return make_fact(Verdict::ok, "%s: a file or device", name);
    case StreamKind::closed:
      break;
  }
  return make_fact(Verdict::warn, "%s: closed", name);
}

int count_verdict(const CheckFacts& facts, Verdict verdict) {
  return static_cast<int>(std::count_if(
      facts.begin(), facts.end(), [verdict](const CheckFact& f) { return f.verdict == verdict; }));
}

// The last line: what the facts above come to for a caller's run.
CheckFact closing_fact(const CheckFacts& facts, uint16_t node, bool drop_given) {
  const int failures = count_verdict(facts, Verdict::fail);
  if (failures > 0) {
    return make_fact(Verdict::fail, "a caller's run would not work: %d fault%s above", failures,
                     failures == 1 ? "" : "s");
  }
  return make_fact(Verdict::ok, "a caller's run would work%s: screens %s offered%s",
                   count_verdict(facts, Verdict::warn) > 0 ? " (see the warnings)" : "",
                   node != 0 ? "1, 2, 3 and 4" : "1, 2 and 3",
                   drop_given ? "" : " (no drop file checked)");
}

// Every fact, in order, one a line: the only place the check prints.
// Names, directories and paths of the host's files are shown, never
// obeyed; a line that is no UTF-8 holds the host's CP437, converted.
void print_facts(const CheckFacts& facts, bool colour, const char* line_end) {
  static const char* const kTags[] = {"OK  ", "WARN", "FAIL"};
  static const char* const kColours[] = {"\x1b[32m", "\x1b[33m", "\x1b[31m"};
  for (const CheckFact& fact : facts) {
    const auto index = static_cast<std::size_t>(fact.verdict);
    if (colour) {
      out_printf("%s%s\x1b[0m  ", kColours[index], kTags[index]);
    } else {
      out_printf("%s  ", kTags[index]);
    }
    out_printf("%s%s", shown_utf8_text(check_line_text(fact.text)).c_str(), line_end);
  }
}

// A chain's caller reads the report before WWIV clears the screen: one
// key, waited for no longer than the caller's idle limit or time left.
void wait_for_caller(const std::optional<DropInfo>& drop, const KeyTimeouts& timeouts) {
  const bool sysop = drop && drop->sysop_flag == 1;
  int64_t wait_ms = int64_t{1000} * (sysop ? timeouts.sysop_seconds : timeouts.user_seconds);
  if (wait_ms <= 0) wait_ms = -1;
  if (drop && drop->seconds_left > 0) {
    const auto left_ms = static_cast<int64_t>(drop->seconds_left * 1000.0);
    wait_ms = wait_ms < 0 ? left_ms : std::min(wait_ms, left_ms);
  }
  out_printf("Press a key to go back to the BBS.");
  out_flush();
  platform_read_key(wait_ms);
  out_printf("\r\n");
  out_flush();
}

// Every part of the check, in its order; what a chain's report needs of
// them is handed back.
struct CheckRun {
  CheckFacts facts;
  std::optional<DropInfo> drop;
  KeyTimeouts timeouts;
  bool config_missing = false;  // no configuration file at all
};

CheckRun gather_facts(const char* drop_path, const std::optional<DropPaths>& drop_paths,
                      std::optional<int64_t> handle, const CheckLine& line) {
  CheckRun run;
  CheckFacts& facts = run.facts;
  check_working_directory(facts);
  HostPaths paths = make_host_paths("");
  const std::optional<SystemConfig> config = check_config(facts, paths, &run.config_missing);
  bool works = config.has_value();
  run.timeouts = check_wwiv_ini(facts, drop_path);
  std::string data_dir;
  if (drop_paths) {
    run.drop = check_drop_file(facts, *drop_paths, handle, line, run.timeouts);
    if (run.drop) data_dir = run.drop->data_dir;
    works = run.drop && works;
  } else if (works) {
    // A run takes the data directory from the drop file; WWIV writes the
    // configuration's there.
    data_dir = config->cfg_data_dir;
    facts.push_back(make_fact(
        Verdict::ok, "drop file: none given; host files looked for in the data directory"));
    append_facts(facts, check_instance_drop_files());
  }
  uint16_t node = 0;
  if (works) {
    paths = make_host_paths(data_dir);
    add_config_paths(paths, *config);
    // The run ends at a missing STATUS.DAT; nothing after it is read.
    if (const std::optional<SystemStatus> status = check_status(facts, paths)) {
      check_day_log_and_users(facts, paths);
      node = check_networks(facts, paths, *config, *status);
    }
  }
  // WWIV 5.9 keeps its chains in the configuration's data directory.
  if (config) {
    append_facts(facts, check_chains(join_path(config->cfg_data_dir, "chains.json")));
  }
  facts.push_back(stream_fact(0, "standard input"));
  facts.push_back(stream_fact(1, "standard output"));
  facts.push_back(closing_fact(facts, node, drop_path != nullptr));
  return run;
}

}  // namespace

int run_check(const char* drop_path) {
  // door32.sys is read once, before anything else: its handle decides
  // where the report goes.
  std::optional<DropPaths> drop_paths;
  std::optional<int64_t> handle;
  if (drop_path != nullptr) {
    drop_paths = drop_file_paths(drop_path);
    handle = read_door32_handle(drop_paths->door32);
  }
  const CheckLine line = choose_check_line(drop_path != nullptr, handle);
  if (line.chain) {
    // The caller's line, as the door takes it: the connection, or the
    // terminal in raw mode, so that one key ends the wait.
    if (line.mode == LineMode::door32) console_use_socket(line.handle);
    console_open();
  }
  const CheckRun run = gather_facts(drop_path, drop_paths, handle, line);
  if (run.config_missing && !line.chain) {
    const std::string cwd = current_directory();
    say_error(
        "no CONFIG.DAT, config.dat or config.json in %s: run the command in the BBS root "
        "(cd to it first)",
        shown_utf8_text(cwd.empty() ? std::string("the working directory") : cwd).c_str());
  }
  bool colour = false;
#ifndef _WIN32
  // A Windows console shows escape sequences as text unless told otherwise.
  colour = console_stream_kind(1) == StreamKind::terminal;
#endif
  // A chain's caller gets colour as the drop file asks, and a terminal's
  // line ends.
  if (line.chain) colour = run.drop && run.drop->ansi_flag != 0;
  print_facts(run.facts, colour, line.chain ? "\r\n" : "\n");
  if (line.chain) wait_for_caller(run.drop, run.timeouts);
  out_flush();
  // The short wait for the host's relay, and the terminal put back.
  if (line.chain) console_close();
  return run.facts.back().verdict == Verdict::fail ? 1 : 0;
}
