/*
 * Reads the BBS's configuration and status records, decodes them and fills a Board. Both public
 * loaders go through load_board, where the order matters: the configuration completes the host
 * paths, and the status record read through them decides whether a WWIV version is looked up and
 * whether the network list is loaded. The binary decoders first copy their input into a zeroed
 * record of full size, so their fixed offsets stay in range however short the input is. A load
 * that fails returns at once and leaves the board partly filled.
 */
#include "bbsdata/system_data.h"

#include <algorithm>
#include <array>
#include <optional>

#include "bbsdata/board.h"
#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"
#include "bbsdata/json_file.h"
#include "bbsdata/json_members.h"
#include "bbsdata/networks.h"
#include "bbsdata/record_bytes.h"
#include "text/shown_text.h"

namespace {

// The texts run to their terminator or the end of the record. A path is
// kept as the file has it, to open; every other text is one to show.
std::string path_at(std::span<const uint8_t> record, std::size_t off, std::size_t max_len) {
  return std::string(get_text(record, off, max_len));
}
std::string text_at(std::span<const uint8_t> record, std::size_t off, std::size_t max_len) {
  return shown_text(get_text(record, off, max_len));
}

// A version as WWIV writes it, to its leading digits and dots: a build's
// word ("development") goes, and with it any dot before it.
std::string version_digits(std::string_view text) {
  // For "5.9.0.development" the first loop stops at the "d" with n = 6, and the second drops the
  // trailing dot, leaving "5.9.0". A text of dots alone gives "".
  std::size_t n = 0;
  while (n < text.size() && ((text[n] >= '0' && text[n] <= '9') || text[n] == '.')) ++n;
  while (n > 0 && text[n - 1] == '.') --n;
  return std::string(text.substr(0, n));
}

}  // namespace

std::optional<ConfigRead> read_config(const HostPaths& paths) {
  std::array<uint8_t, kConfigRecordSize> record{};
  // Tests the optional, not the byte count in it, so a short CONFIG.DAT still wins over
  // config.json, with its missing tail read as zeros.
  if (read_file_prefix(paths.config.path, record)) {
    return ConfigRead{decode_system_config(record), ConfigSource::config_dat};
  }
  const std::optional<std::string> text = json_file_text(paths.config_json);
  // A config.json over the size bound arrives as "", not as nothing, so it gives an empty
  // configuration instead of a failed read.
  if (!text) return std::nullopt;
  ConfigRead read{{}, ConfigSource::config_json};
  std::string err;
  // One that does not parse leaves every field empty, as WWIV's defaults.
  decode_config_json(*text, &read.config, &err);
  return read;
}

std::optional<StatusRead> read_status(const HostPaths& paths) {
  std::array<uint8_t, kStatusRecordSize> record{};
  const std::optional<std::size_t> got = read_file_prefix(paths.status.path, record);
  if (!got) return std::nullopt;
  return StatusRead{decode_system_status(record), *got};
}

SystemConfig decode_system_config(std::span<const uint8_t> image) {
  std::array<uint8_t, kConfigRecordSize> r{};
  std::copy_n(image.begin(), std::min(image.size(), r.size()), r.begin());
  std::span<const uint8_t> b(r);
  SystemConfig c;
  // r.size() as the length sets no limit of its own: get_text cuts it to what is left of the
  // record, here 5660 - 204 = 5456 bytes.
  c.cfg_data_dir = path_at(b, 204, r.size());
  c.system_name = text_at(b, 772, r.size());
  c.sysop_name = text_at(b, 836, r.size());
  c.cfg_node_number = get_u16(b, 954);
  c.max_users = get_u16(b, 976);
  c.chat_start = get_u16(b, 982);
  c.chat_end = get_u16(b, 984);
  c.event_time = get_u16(b, 986);
  c.net_start = get_u16(b, 4702);
  c.net_end = get_u16(b, 4704);
  return c;
}

SystemStatus decode_system_status(std::span<const uint8_t> image) {
  std::array<uint8_t, kStatusRecordSize> r{};
  std::copy_n(image.begin(), std::min(image.size(), r.size()), r.begin());
  std::span<const uint8_t> b(r);
  SystemStatus s;
  // Limited to 9 bytes because the next date starts at offset 9; an unterminated one would
  // otherwise run on into it.
  s.today_date = text_at(b, 0, 9);
  s.last_active_date = text_at(b, 9, r.size());
  s.gfiles_date = text_at(b, 53, r.size());
  s.total_users = get_u16(b, 71);
  s.calls_today = get_u16(b, 75);
  s.posts_today = get_u16(b, 77);
  s.email_today = get_u16(b, 79);
  s.feedback_today = get_u16(b, 81);
  s.uploads_today = get_u16(b, 83);
  s.active_minutes_today = get_u16(b, 85);
  s.total_calls = get_u32(b, 94);
  s.bbs_version = get_u16(b, 100);
  s.net_version = get_u16(b, 102);
  return s;
}

bool decode_config_json(std::string_view text, SystemConfig* config, std::string* err) {
  *config = {};
  JsonDocument doc;
  if (!parse_json(text, &doc, err)) return false;
  const JsonValue* c = json_member(doc, "config");
  if (c == nullptr || !c->IsObject()) {
    *err = "has no \"config\" object";
    return false;
  }
  if (const JsonValue* header = json_member(*c, "header")) {
    config->written_by_version = version_digits(json_text(*header, "written_by_wwiv_version"));
  }
  config->system_name = shown_text(json_text(*c, "systemname"));
  config->sysop_name = shown_text(json_text(*c, "sysopname"));
  config->cfg_data_dir = json_text(*c, "datadir");
  config->max_users = json_u16(*c, "maxusers");
  config->chat_start = json_u16(*c, "sysoplowtime");
  config->chat_end = json_u16(*c, "sysophightime");
  // Node number, event time and network-only window: WWIV 5 has none.
  return true;
}

namespace {

// A run's data directory comes from the drop file; without one (the sysop's
// own runs) it is the configuration's, where WWIV writes the same files.
bool load_board(const std::optional<std::string_view>& data_dir, Board& board, std::string* err) {
  // Without a drop file these paths start from an empty directory and serve to find the
  // configuration.
  board.paths = make_host_paths(data_dir.value_or(""));
  std::optional<ConfigRead> config = read_config(board.paths);
  if (!config) {
    *err = file_not_found(board.paths.config);
    return false;
  }
  // Only the settings are moved out; config->source is still needed below.
  board.config = std::move(config->config);
  // Replaces the whole set of paths, so it must come before add_config_paths, whose additions it
  // would discard.
  if (!data_dir) board.paths = make_host_paths(board.config.cfg_data_dir);
  add_config_paths(board.paths, board.config);

  std::optional<StatusRead> status = read_status(board.paths);
  if (!status) {
    *err = file_not_found(board.paths.status);
    return false;
  }
  board.status = std::move(status->status);
  if (board.status.bbs_version >= 500) {
    if (config->source == ConfigSource::config_json) {
      board.wwiv_version = board.config.written_by_version;
    } else if (const std::optional<std::string> text = json_file_text(board.paths.config_json)) {
      // Decoded into a separate object so that CONFIG.DAT's settings in board.config stay as they
      // are. The result can be ignored: a failed decode leaves the version empty, and
      // shown_wwiv_version then falls back to STATUS.DAT's number.
      SystemConfig json;
      std::string why;
      decode_config_json(*text, &json, &why);
      board.wwiv_version = json.written_by_version;
    }
  }

  if (board.status.net_version != 0) {
    board.networks = load_network_list(board.paths, board.config).networks;
    // The list's loaders leave every entry at the classic rules, so the board's version is applied
    // here: 499 stays classic, 500 gives wwiv5.
    for (NetworkEntry& net : board.networks)
      net.call_out_rules = call_out_rules_for(board.status.bbs_version);
  }
  return true;
}

}  // namespace

const char* shown_wwiv_version(const Board& board, TwoPlacesBuffer& buf) {
  // This pointer is into the board's own string and lasts only while that string is unchanged.
  if (!board.wwiv_version.empty()) return board.wwiv_version.c_str();
  return version_text(buf, board.status.bbs_version);
}

std::string file_not_found(const HostFile& file) { return file.shown + " not found"; }

bool load_system_data(std::string_view data_dir, Board& board, std::string* err) {
  // Even an empty data_dir counts as given here, so the configuration's directory does not replace
  // it.
  return load_board(data_dir, board, err);
}

bool load_board_data(Board& board, std::string* err) {
  return load_board(std::nullopt, board, err);
}
