// Where the BBS's files are. Hosts differ in how they spell a file's name
// (upper case on older boards, lower case on WWIV 5 for Linux) and in
// whether their directory texts end in a separator; every reader is handed
// a path resolved here, so no reader builds one itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct SystemConfig;

// A host file: the path to open, and the path a "not found" message names
// (the upper-case spelling, which is what a board without the file was
// looked at for first).
struct HostFile {
  std::string path;
  std::string shown;
};

// The name with A-Z in lower case, every other byte as it is: the spelling
// WWIV 5 for Linux gives its files.
std::string lower_case(std::string_view name);

// True for the platform's directory separators: '/' (and '\\' on Windows).
bool is_separator(char c);

// Where the name in path starts: just after its last separator, 0 for a
// bare name.
std::size_t name_start(std::string_view path);
// The folder the name in path is in: "." for a bare name, the root for a
// name right under it.
std::string parent_folder(std::string_view path);

// dir followed by name, with one separator in between when dir is not empty
// and does not already end in one (on Windows a bare drive such as "C:"
// gets none). An empty dir gives the bare name.
std::string join_path(std::string_view dir, std::string_view name);

// The file upper_name in dir: its upper-case spelling when that exists,
// else its lower-case one when that exists, else the upper-case spelling.
HostFile find_host_file(std::string_view dir, std::string_view upper_name);

// The other spelling find_host_file looks for: file.shown with its name
// (the part after the last separator) in lower case.
std::string lower_case_spelling(const HostFile& file);

// Every host file the door reads, resolved once per run.
struct HostPaths {
  HostFile config;          // CONFIG.DAT in the working directory
  std::string config_json;  // read when no CONFIG.DAT exists
  HostFile status;          // STATUS.DAT, ZLOG.DAT, USER.LST in the drop file's data dir
  HostFile zlog;
  HostFile user_list;
  HostFile networks;          // NETWORKS.DAT in the configuration's data dir
  std::string networks_json;  // beside it; read in its place when it parses
};

// The paths the drop file's data dir decides; networks stays empty until
// the configuration is known (add_config_paths).
HostPaths make_host_paths(std::string_view data_dir);
void add_config_paths(HostPaths& paths, const SystemConfig& config);

// A network's own files, in its directory.
struct NetworkFiles {
  HostFile call_out;
  HostFile contacts;
  HostFile dead;
};
NetworkFiles network_files(std::string_view net_dir);
