#include "door/check.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>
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
#include "door/door.h"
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

struct Report {
  bool colour = false;
  int warnings = 0;
  int failures = 0;
};

void fact(Report& report, Verdict verdict, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

void fact(Report& report, Verdict verdict, const char* format, ...) {
  static const char* const kTags[] = {"OK  ", "WARN", "FAIL"};
  static const char* const kColours[] = {"\x1b[32m", "\x1b[33m", "\x1b[31m"};
  const auto index = static_cast<std::size_t>(verdict);
  if (verdict == Verdict::warn) ++report.warnings;
  if (verdict == Verdict::fail) ++report.failures;
  if (report.colour) {
    out_printf("%s%s\x1b[0m  ", kColours[index], kTags[index]);
  } else {
    out_printf("%s  ", kTags[index]);
  }
  char line[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // Names, directories and paths of the host's files, shown, never obeyed;
  // a line that is no UTF-8 holds the host's CP437, converted for the
  // sysop's terminal.
  out_printf("%s\n", shown_utf8_text(check_line_text(line)).c_str());
}

// The lines a part of the check in a file of its own gave, in its order.
void facts(Report& report, const std::vector<CheckFact>& lines) {
  for (const CheckFact& line : lines) fact(report, line.verdict, "%s", line.text.c_str());
}

// A JSON file's raw CP437 byte, named rather than held against it.
void raw_bytes(Report& report, const std::string& path) {
  if (const std::optional<CheckFact> line = raw_byte_fact(path)) facts(report, {*line});
}

// A host file that is not there, with both spellings looked for.
std::string not_found(const HostFile& file) {
  return file.shown + " not found (nor " + lower_case_spelling(file) + ")";
}

const char* yes_no(bool value) { return value ? "yes" : "no"; }

// The size of the regular file at path, or -1 when the readers could not
// open it; opened the way they open it.
int64_t host_file_size(const std::string& path) {
  FilePtr f = open_file(path, "rb");
  return f ? file_length(f.get()) : -1;
}

// A directory text as the door joins it: said when it lacks a separator,
// since older advice was to add one by hand and it is no longer needed.
std::string describe_dir(const std::string& dir) {
  if (dir.empty()) return "\"\" (the working directory)";
  std::string text = "\"" + dir + "\"";
  if (!is_separator(dir.back())) text += " (no trailing separator: the door adds one)";
  return text;
}

void check_working_directory(Report& report) {
  const std::string cwd = current_directory();
  if (cwd.empty()) {
    fact(report, Verdict::fail, "working directory: cannot be told");
  } else {
    fact(report, Verdict::ok, "working directory: %s", cwd.c_str());
  }
}

// Which file gave the configuration, and the values the screens use; the
// configuration, if one was read.
std::optional<SystemConfig> check_config(Report& report, const HostPaths& paths) {
  std::optional<ConfigRead> read = read_config(paths);
  if (!read) {
    if (const std::optional<std::string> problem = json_file_problem(paths.config_json)) {
      fact(report, Verdict::fail,
           "configuration: no CONFIG.DAT or config.dat here, and %s is %s: the door ends at once",
           paths.config_json.c_str(), problem->c_str());
      return std::nullopt;
    }
    const std::string cwd = current_directory();
    const std::string where = cwd.empty() ? std::string("the working directory") : cwd;
    fact(report, Verdict::fail,
         "configuration: no CONFIG.DAT, config.dat or config.json in %s; start the door in the "
         "BBS root (WWIV 5 chain: Launch From \"BBS Root Directory\")",
         where.c_str());
    say_error(
        "no CONFIG.DAT, config.dat or config.json in %s: run the command in the BBS root "
        "(cd to it first)",
        shown_utf8_text(where).c_str());
    return std::nullopt;
  }
  const ConfigSource source = read->source;
  const std::string& file =
      source == ConfigSource::config_dat ? paths.config.path : paths.config_json;
  fact(report, Verdict::ok, "configuration: %s, %" PRId64 " bytes", file.c_str(),
       host_file_size(file));
  if (source == ConfigSource::config_json) {
    if (const std::optional<std::string> problem = json_file_problem(file)) {
      fact(report, Verdict::warn,
           "configuration: %s is %s: read as empty, the screens show no "
           "names",
           file.c_str(), problem->c_str());
    }
    raw_bytes(report, file);
  }

  const std::optional<int64_t> dat = path_mtime(paths.config.path);
  const std::optional<int64_t> json = path_mtime(paths.config_json);
  if (source == ConfigSource::config_dat && dat && json) {
    // wwivconfig writes both in one save; only a config.json changed later
    // (by hand, or by a wwivconfig left another way) is out of step.
    if (*json > *dat + 2) {
      fact(report, Verdict::warn,
           "configuration: config.json is newer than %s, but the door reads %s; leave "
           "wwivconfig through its main menu to write it again, or delete it",
           paths.config.path.c_str(), paths.config.path.c_str());
    }
  }

  const SystemConfig& c = read->config;
  const bool named = !c.system_name.empty();
  fact(report, named ? Verdict::ok : Verdict::warn, "system name: \"%s\"%s", c.system_name.c_str(),
       named ? "" : " (empty: the screens show no name)");
  fact(report, Verdict::ok, "sysop name: \"%s\"", c.sysop_name.c_str());
  fact(report, Verdict::ok, "data directory: %s", describe_dir(c.cfg_data_dir).c_str());
  fact(report, Verdict::ok, "max users: %u", unsigned{c.max_users});
  if (c.chat_end == 0) {
    fact(report, Verdict::ok, "chat window: none");
  } else {
    ClockBuffer from, to;
    // The clock texts are padded for the screens' columns.
    const char* start = format_clock(from, c.chat_start, true);
    const char* end = format_clock(to, c.chat_end, true);
    fact(report, Verdict::ok, "chat window: %s to %s", start + (*start == ' '),
         end + (*end == ' '));
  }
  return std::move(read->config);
}

const char* section_text(const std::string& section, std::string& buffer) {
  if (section.empty()) return "WWIV's default";
  buffer = "[" + section + "]";
  return buffer.c_str();
}

// wwiv.ini as a run reads it: which file, and the idle limits a caller and
// the sysop get, each with the section it came from. The instance is the
// drop file's (its e/<n>/temp/), else WWIV_INSTANCE's, as a chain gets it.
KeyTimeouts check_wwiv_ini(Report& report, const char* drop_path) {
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
    fact(report, Verdict::ok, "wwiv.ini: %s read; %s", file.path.c_str(), of_instance.c_str());
  } else {
    fact(report, Verdict::ok, "wwiv.ini: %s: WWIV's defaults", not_found(file).c_str());
  }
  std::string user_buffer, sysop_buffer;
  fact(report, Verdict::ok,
       "idle limits: a caller %d s (USER_KEY_TIMEOUT, %s), the sysop %d s (SYSOP_KEY_TIMEOUT, %s)",
       read.timeouts.user_seconds, section_text(read.user_section, user_buffer),
       read.timeouts.sysop_seconds, section_text(read.sysop_section, sysop_buffer));
  return read.timeouts;
}

void check_log(Report& report, const DropInfo& drop) {
  const std::string& log = drop.log_path;
  if (!make_activity_log(drop).enabled) {
    fact(report, Verdict::ok, "sysop log: %s (not written: a co-sysop at the local console)",
         log.c_str());
    return;
  }
  if (log.empty()) {
    fact(report, Verdict::warn,
         "sysop log: the drop file names none (lines 16 and 18): no log "
         "entries");
    return;
  }
  if (path_exists(log)) {
    // Asked of the system, never tried: the check must not touch the log.
    if (path_writable(log)) {
      fact(report, Verdict::ok, "sysop log: %s exists and can be appended to", log.c_str());
    } else {
      fact(report, Verdict::warn, "sysop log: %s cannot be appended to: no log entries",
           log.c_str());
    }
    return;
  }
  const std::string folder = parent_folder(log);
  if (!path_exists(folder)) {
    fact(report, Verdict::warn,
         "sysop log: folder %s does not exist: no log entries (check the "
         "GFILES line)",
         folder.c_str());
  } else if (!path_writable(folder)) {
    fact(report, Verdict::warn,
         "sysop log: %s cannot be created, folder %s is not writable: no "
         "log entries",
         log.c_str(), folder.c_str());
  } else {
    fact(report, Verdict::ok, "sysop log: %s, created at the first entry", log.c_str());
  }
}

std::optional<DropInfo> check_drop_file(Report& report, const char* argument,
                                        const KeyTimeouts& timeouts) {
  // The argument may be door32.sys (%E): chain.txt is then read beside it.
  const DropPaths paths = drop_file_paths(argument);
  const char* drop_path = paths.chain.c_str();
  if (paths.door32_given && !path_exists(paths.door32)) {
    fact(report, Verdict::fail, "door32.sys: Can't open %s", paths.door32.c_str());
    return std::nullopt;
  }
  std::optional<DropInfo> drop = read_drop_file(drop_path);
  if (!drop) {
    fact(report, Verdict::fail, "drop file: Can't open %s", drop_path);
    return std::nullopt;
  }
  const DropInfo& d = *drop;
  fact(report, Verdict::ok, "drop file: %s", drop_path);
  facts(report, check_drop_file_origin(drop_path, d));
  facts(report, check_door32(paths));
  fact(report, Verdict::ok, "caller: \"%s\", width %d, ANSI %s, co-sysop %s, remote %s",
       d.user_name.c_str(), int{d.screen_width}, yes_no(d.ansi_flag != 0),
       yes_no(d.cosysop_flag != 0), yes_no(d.remote_flag != 0));
  const bool sysop = d.sysop_flag == 1;
  const int idle = sysop ? timeouts.sysop_seconds : timeouts.user_seconds;
  if (d.seconds_left <= 0) {
    fact(report, Verdict::ok,
         "drop file: no time limit (line 15), sysop flag %d: the %s idle "
         "limit, %d s",
         int{d.sysop_flag}, sysop ? "sysop's" : "caller's", idle);
  } else if (d.seconds_left < 60) {
    fact(report, Verdict::warn,
         "drop file: time left %.2f s (line 15), under a minute: a run "
         "with it ends at once with \"Time expired.\"; sysop flag %d",
         d.seconds_left, int{d.sysop_flag});
  } else {
    fact(report, Verdict::ok,
         "drop file: time left %.2f s (line 15), sysop flag %d: the %s "
         "idle limit, %d s",
         d.seconds_left, int{d.sysop_flag}, sysop ? "sysop's" : "caller's", idle);
  }
  fact(report, Verdict::ok, "GFILES line: %s", describe_dir(d.gfiles_dir).c_str());
  fact(report, Verdict::ok, "DATA line: %s", describe_dir(d.data_dir).c_str());
  check_log(report, d);
  return drop;
}

std::optional<SystemStatus> check_status(Report& report, const HostPaths& paths) {
  const HostFile& file = paths.status;
  std::optional<StatusRead> read = read_status(paths);
  if (!read) {
    fact(report, Verdict::fail, "%s: the door ends at once (check the DATA line)",
         not_found(file).c_str());
    return std::nullopt;
  }
  const SystemStatus& s = read->status;
  const std::size_t got = read->got;
  fact(report, got < kStatusRecordSize ? Verdict::warn : Verdict::ok,
       "%s: %" PRId64 " bytes%s, version %u.%02u, network version %u, %u users", file.path.c_str(),
       host_file_size(file.path), got < kStatusRecordSize ? " (short: the rest reads as 0)" : "",
       unsigned{s.bbs_version} / 100, unsigned{s.bbs_version} % 100, unsigned{s.net_version},
       unsigned{s.total_users});
  return std::move(read->status);
}

void check_zlog(Report& report, const HostFile& file) {
  const int64_t size = host_file_size(file.path);
  if (size < 0) {
    fact(report, Verdict::warn, "%s: screen 2 says so (a new board has none yet)",
         not_found(file).c_str());
    return;
  }
  fact(report, Verdict::ok, "%s: %" PRId64 " bytes, %" PRId64 " days", file.path.c_str(), size,
       size / static_cast<int64_t>(kDayRecordSize));
}

void check_user_list(Report& report, const HostFile& file) {
  const int64_t size = host_file_size(file.path);
  if (size < 0) {
    fact(report, Verdict::fail, "%s: screen 3 ends the caller's run", not_found(file).c_str());
    return;
  }
  const int64_t records = size / static_cast<int64_t>(kUserRecordSize);
  fact(report, Verdict::ok, "%s: %" PRId64 " bytes, %" PRId64 " users", file.path.c_str(), size,
       records > 0 ? records - 1 : 0);
}

void check_dead(Report& report, const HostFile& dead_file) {
  const int64_t dead = host_file_size(dead_file.path);
  if (dead < 0) {
    fact(report, Verdict::ok, "%s: no dead mail", not_found(dead_file).c_str());
  } else {
    fact(report, Verdict::ok, "%s: %" PRId64 " bytes", dead_file.path.c_str(), dead);
  }
}

// One network's files, read by the report's own loaders into tables of
// its own, let go when it is told.
bool check_network(Report& report, const NetworkEntry& net) {
  if (net.node_number == 0) {
    fact(report, Verdict::ok, "network %s: no node number here, left out of the report",
         net.net_name.c_str());
    return true;
  }
  fact(report, Verdict::ok, "network %s: node @%u, directory %s", net.net_name.c_str(),
       unsigned{net.node_number}, describe_dir(net.net_dir).c_str());
  const NetworkFiles files = network_files(net.net_dir);
  NetworkTables tables;
  std::string err;
  if (!load_call_out(files.call_out.path, net.call_out_rules, tables.call_out, &err)) {
    fact(report, Verdict::warn, "%s: no rows for %s", err.c_str(), net.net_name.c_str());
  } else if (!tables.call_out.loaded()) {
    fact(report, Verdict::warn, "%s: no rows for %s", not_found(files.call_out).c_str(),
         net.net_name.c_str());
  } else {
    fact(report, Verdict::ok, "%s: %" PRId64 " bytes, %d nodes", files.call_out.path.c_str(),
         host_file_size(files.call_out.path), static_cast<int>(tables.call_out.rows.size()));
  }
  if (!load_contacts(files.contacts.path, tables.contacts, &err)) {
    fact(report, Verdict::warn, "%s: no rows for %s", err.c_str(), net.net_name.c_str());
  } else if (!tables.contacts.loaded()) {
    fact(report, Verdict::warn, "%s: no rows for %s", not_found(files.contacts).c_str(),
         net.net_name.c_str());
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
    const int64_t size = host_file_size(files.contacts.path);
    fact(report, Verdict::ok,
         "%s: %" PRId64 " bytes, %" PRId64 " records, %d with %" PRId64
         " bytes pending, report "
         "rows: %d",
         files.contacts.path.c_str(), size, size / static_cast<int64_t>(kContactRecordSize),
         with_pending, pending, rows);
  }
  check_dead(report, files.dead);
  return true;
}

// An FTN network's files: fido_callout.json's nodes and their mail waiting
// in the flow files, as the report reads them; CALLOUT.NET and CONTACT.NET
// are not its.
bool check_ftn_network(Report& report, const NetworkEntry& net) {
  const bool addressed = !net.fido_address.empty();
  fact(report, addressed ? Verdict::ok : Verdict::warn, "network %s: FTN, address %s, directory %s",
       net.net_name.c_str(),
       addressed ? net.fido_address.c_str() : "unknown (not in networks.json)",
       describe_dir(net.net_dir).c_str());
  const std::string file = join_path(net.net_dir, kFidoCalloutName);
  int32_t listed = -1;
  RecordTable<FtnNode> nodes_table;
  std::string err;
  if (!load_ftn_nodes(net, nodes_table, &listed, &err)) {
    fact(report, Verdict::warn, "%s: no rows for %s", err.c_str(), net.net_name.c_str());
    check_dead(report, network_files(net.net_dir).dead);
    return true;
  }
  const std::optional<std::string> problem = json_file_problem(file);
  if (problem) {
    fact(report, Verdict::warn, "%s is %s: no rows for %s", file.c_str(), problem->c_str(),
         net.net_name.c_str());
  } else if (!nodes_table.loaded()) {
    fact(report, Verdict::warn, "%s not found: no rows for %s", file.c_str(), net.net_name.c_str());
  } else if (listed < 0) {
    fact(report, Verdict::warn, "%s does not parse (or has no \"callout\" list): no rows for %s",
         file.c_str(), net.net_name.c_str());
  } else {
    fact(report, Verdict::ok, "%s: %" PRId64 " bytes, %d nodes, %d with mail waiting in %s",
         file.c_str(), host_file_size(file), static_cast<int>(listed),
         static_cast<int>(nodes_table.rows.size()), describe_dir(ftn_outbound_dir(net)).c_str());
    raw_bytes(report, file);
  }
  check_dead(report, network_files(net.net_dir).dead);
  return true;
}

// The network table as a run loads it; returns the node number of the
// network a run selects first (0: no network screen).
uint16_t check_networks(Report& report, const HostPaths& paths, const SystemConfig& config,
                        const SystemStatus& status) {
  if (status.net_version == 0) {
    fact(report, Verdict::ok, "networks: none (network version 0)");
    return 0;
  }
  NetworkList list = load_network_list(paths, config);
  std::vector<NetworkEntry>& networks = list.networks;
  for (NetworkEntry& net : networks) net.call_out_rules = call_out_rules_for(status.bbs_version);
  if (const std::optional<std::string> problem = json_file_problem(paths.networks_json)) {
    fact(report, Verdict::warn, "%s is %s: %s is read instead", paths.networks_json.c_str(),
         problem->c_str(), paths.networks.path.c_str());
  } else if (list.json_rejected) {
    fact(report, Verdict::warn,
         "%s does not parse (or has no \"networks\" list): %s is read "
         "instead",
         paths.networks_json.c_str(), paths.networks.path.c_str());
  }
  const int64_t size = host_file_size(paths.networks.path);
  if (list.source == NetworkSource::networks_json) {
    fact(report, Verdict::ok, "networks: %s, %" PRId64 " bytes, %d networks (%s is not read)",
         paths.networks_json.c_str(), host_file_size(paths.networks_json),
         static_cast<int>(networks.size()), paths.networks.path.c_str());
    raw_bytes(report, paths.networks_json);
  } else if (size < static_cast<int64_t>(kNetworkRecordSize)) {
    const std::string file =
        size < 0 ? not_found(paths.networks) : paths.networks.path + " holds no whole record";
    fact(report, Verdict::warn, "%s: one default network, %s, node @%u", file.c_str(),
         networks[0].net_name.c_str(), unsigned{networks[0].node_number});
  } else {
    fact(report, Verdict::ok, "%s: %" PRId64 " bytes, %d networks", paths.networks.path.c_str(),
         size, static_cast<int>(networks.size()));
  }
  for (const NetworkEntry& net : networks) {
    const bool ftn = net.type == NetworkType::ftn && net.node_number != 0;
    if (!(ftn ? check_ftn_network(report, net) : check_network(report, net))) break;
  }
  return networks[0].node_number;
}

// What the check itself is connected through, said without advice: run
// from a shell it is the sysop's own choice (a redirection, a pipe), and
// what the chain connects the door to is told by the chain's lines.
void check_stream(Report& report, int fd, const char* name) {
  switch (console_stream_kind(fd)) {
    case StreamKind::terminal:
      fact(report, Verdict::ok, "%s: a terminal", name);
      break;
    case StreamKind::pipe:
      fact(report, Verdict::ok, "%s: a pipe", name);
      break;
    case StreamKind::socket:
      fact(report, Verdict::ok, "%s: a socket", name);
      break;
    case StreamKind::other:
      fact(report, Verdict::ok, "%s: a file or device", name);
      break;
    case StreamKind::closed:
      fact(report, Verdict::warn, "%s: closed", name);
      break;
  }
}

}  // namespace

int run_check(const char* drop_path) {
  Report report;
#ifndef _WIN32
  // A Windows console shows escape sequences as text unless told otherwise.
  report.colour = console_stream_kind(1) == StreamKind::terminal;
#endif
  check_working_directory(report);

  HostPaths paths = make_host_paths("");
  const std::optional<SystemConfig> config = check_config(report, paths);
  bool works = config.has_value();
  const KeyTimeouts timeouts = check_wwiv_ini(report, drop_path);
  std::string data_dir;
  if (drop_path != nullptr) {
    const std::optional<DropInfo> drop = check_drop_file(report, drop_path, timeouts);
    if (drop) data_dir = drop->data_dir;
    works = drop && works;
  } else if (works) {
    // A run takes the data directory from the drop file; WWIV writes the
    // configuration's there.
    data_dir = config->cfg_data_dir;
    fact(report, Verdict::ok, "drop file: none given; host files looked for in the data directory");
    facts(report, check_instance_drop_files());
  }
  uint16_t node = 0;
  if (works) {
    paths = make_host_paths(data_dir);
    add_config_paths(paths, *config);
    // The run ends at a missing STATUS.DAT; nothing after it is read.
    if (const std::optional<SystemStatus> status = check_status(report, paths)) {
      check_zlog(report, paths.zlog);
      check_user_list(report, paths.user_list);
      node = check_networks(report, paths, *config, *status);
    }
  }
  // WWIV 5.9 keeps its chains in the configuration's data directory.
  if (config) facts(report, check_chains(join_path(config->cfg_data_dir, "chains.json")));
  check_stream(report, 0, "standard input");
  check_stream(report, 1, "standard output");

  if (report.failures > 0) {
    fact(report, Verdict::fail, "a caller's run would not work: %d fault%s above", report.failures,
         report.failures == 1 ? "" : "s");
  } else {
    const char* screens = node != 0 ? "1, 2, 3 and 4" : "1, 2 and 3";
    fact(report, Verdict::ok, "a caller's run would work%s: screens %s offered%s",
         report.warnings > 0 ? " (see the warnings)" : "", screens,
         drop_path != nullptr ? "" : " (no drop file checked)");
  }
  out_flush();
  return report.failures > 0 ? 1 : 0;
}
