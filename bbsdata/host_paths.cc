/*
 * Builds host file paths from directory texts and upper-case names, probing the disk for the
 * spelling in use. make_host_paths comes first; add_config_paths fills in the network list's paths
 * once the configuration is known, and network_files serves a single network's directory. All
 * three rely on find_host_file.
 */
#include "bbsdata/host_paths.h"

#include "bbsdata/networks.h"
#include "bbsdata/system_data.h"
#include "platform/files.h"
#include "text/shown_text.h"

std::string lower_case(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool is_separator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

std::size_t name_start(std::string_view path) {
  std::size_t at = path.size();
  while (at > 0 && !is_separator(path[at - 1])) --at;
  return at;
}

std::string parent_folder(std::string_view path) {
  const std::size_t at = name_start(path);
  if (at == 0) return ".";
  // At 1 the separator is the root itself and is kept: /x gives /, while /a/b (at is 3) gives /a.
  return std::string(path.substr(0, at == 1 ? 1 : at - 1));
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string path(dir);
  // The empty test guards back(), and keeps a bare name from becoming a path under the root.
  bool needs_separator = !dir.empty() && !is_separator(dir.back());
#ifdef _WIN32
  // "C:name" is a name in the drive's current directory, as the host means it.
  if (dir.size() == 2 && dir[1] == ':') needs_separator = false;
  if (needs_separator) path += '\\';
#else
  if (needs_separator) path += '/';
#endif
  path += name;
  return path;
}

HostFile find_host_file(std::string_view dir, std::string_view upper_name) {
  HostFile file;
  file.path = join_path(dir, upper_name);
  // The directory comes from the host's files; a message shows it.
  file.shown = shown_text(file.path);
  // shown is already set, so it keeps the upper-case name even when path switches to the
  // lower-case file.
  if (!path_exists(file.path)) {
    std::string lower = join_path(dir, lower_case(upper_name));
    if (path_exists(lower)) file.path = std::move(lower);
  }
  return file;
}

std::string lower_case_spelling(const HostFile& file) {
  const std::size_t name = name_start(file.shown);
  // The folder part keeps its case: DATA/USER.LST gives DATA/user.lst.
  return file.shown.substr(0, name) + lower_case(std::string_view(file.shown).substr(name));
}

HostPaths make_host_paths(std::string_view data_dir) {
  HostPaths paths;
  // With an empty directory join_path returns the bare name, which resolves against the working
  // directory.
  paths.config = find_host_file("", "CONFIG.DAT");
  paths.config_json = "config.json";
  paths.status = find_host_file(data_dir, "STATUS.DAT");
  paths.zlog = find_host_file(data_dir, "ZLOG.DAT");
  paths.user_list = find_host_file(data_dir, "USER.LST");
  return paths;
}

void add_config_paths(HostPaths& paths, const SystemConfig& config) {
  paths.networks = find_host_file(config.cfg_data_dir, "NETWORKS.DAT");
  paths.networks_json = join_path(config.cfg_data_dir, kNetworksJsonName);
}

NetworkFiles network_files(std::string_view net_dir) {
  return {find_host_file(net_dir, "CALLOUT.NET"), find_host_file(net_dir, "CONTACT.NET"),
          find_host_file(net_dir, "DEAD.NET")};
}
