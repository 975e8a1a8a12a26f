// CONFIG.DAT (the BBS's configuration) and STATUS.DAT (its running figures):
// the fields the screens show, decoded from the files' fixed-size records.
// Layout: doc/formats.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct Board;
struct HostFile;
struct HostPaths;

// CONFIG.DAT's record; the door reads its first 5660 bytes.
constexpr std::size_t kConfigRecordSize = 5660;
// STATUS.DAT's record; the first 151 bytes.
constexpr std::size_t kStatusRecordSize = 151;

struct SystemConfig {
  std::string cfg_data_dir;      // 204, NUL-terminated; directory of NETWORKS.DAT
  std::string system_name;       // 772
  std::string sysop_name;        // 836
  uint16_t cfg_node_number = 0;  // 954
  uint16_t max_users = 0;        // 976
  uint16_t chat_start = 0;       // 982, minutes of the day
  uint16_t chat_end = 0;         // 984, 0: no chat window
  uint16_t event_time = 0;       // 986, 0: no external event
  uint16_t net_start = 0;        // 4702
  uint16_t net_end = 0;          // 4704, 0: no network-only window
  // config.json only: the WWIV that wrote it, its header's
  // written_by_wwiv_version cut to its leading digits and dots ("5.9.0.3759",
  // "5.9.0" of "5.9.0development"); "" when it records none.
  std::string written_by_version;
};

struct SystemStatus {
  std::string today_date;             // 0, 9 bytes
  std::string last_active_date;       // 9
  std::string gfiles_date;            // 53
  uint16_t total_users = 0;           // 71
  uint16_t calls_today = 0;           // 75
  uint16_t posts_today = 0;           // 77
  uint16_t email_today = 0;           // 79
  uint16_t feedback_today = 0;        // 81
  uint16_t uploads_today = 0;         // 83
  uint16_t active_minutes_today = 0;  // 85
  uint32_t total_calls = 0;           // 94
  uint16_t bbs_version = 0;           // 100, version times 100
  uint16_t net_version = 0;           // 102, 0: the BBS runs no network
};

// Decode a record image; bytes beyond the image read as zero, and texts
// without a terminator end at the end of the record.
SystemConfig decode_system_config(std::span<const uint8_t> image);
SystemStatus decode_system_status(std::span<const uint8_t> image);

// The configuration from config.json's text into *config, member by member:
// a member that is missing or of the wrong type leaves its field empty (or
// 0). False, with *err set and every field so, when the text does not parse
// or has no "config" object.
bool decode_config_json(std::string_view text, SystemConfig* config, std::string* err);

// Where the configuration came from: CONFIG.DAT (or config.dat), or
// config.json when there is neither.
enum class ConfigSource { config_dat, config_json };
struct ConfigRead {
  SystemConfig config;
  ConfigSource source = ConfigSource::config_dat;
};
// The configuration as a run reads it; nothing when no file can be opened.
std::optional<ConfigRead> read_config(const HostPaths& paths);

// STATUS.DAT's record, and the bytes the file gave (a short file leaves the
// rest of the record 0).
struct StatusRead {
  SystemStatus status;
  std::size_t got = 0;
};
// STATUS.DAT as a run reads it; nothing when it cannot be opened.
std::optional<StatusRead> read_status(const HostPaths& paths);

// What a load that lacks a file says: its name as shown, then " not found"
// ("CONFIG.DAT not found").
std::string file_not_found(const HostFile& file);

// Fills board: its host paths for the drop file's data_dir, CONFIG.DAT
// (config.json when there is no CONFIG.DAT), STATUS.DAT, then the network
// table when the BBS runs a network. False when the configuration or
// STATUS.DAT is missing, with err file_not_found of that file (board.paths says
// where each was looked for); nothing is printed, each caller says it its
// own way. A caller's run must then end with exit status 0.
bool load_system_data(std::string_view data_dir, Board& board, std::string* err);
// The same without a drop file, for the sysop's own runs: the host files
// are looked for in the configuration's data directory.
bool load_board_data(Board& board, std::string* err);
