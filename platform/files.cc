/*
 * Reduces the facts or entry list that the platform layer returns for a path or open file to the
 * single answer a caller wants. Nothing is kept between calls, so an answer describes only the
 * moment it was taken.
 */
#include "platform/files.h"

#include <algorithm>

int64_t file_length(std::FILE* f) {
  const std::optional<PathFacts> facts = platform_file_facts(f);
  return facts ? facts->size : -1;
}

bool path_exists(const std::string& path) { return platform_path_facts(path).has_value(); }

std::optional<int64_t> regular_file_size(const std::string& path) {
  const std::optional<PathFacts> facts = platform_path_facts(path);
  if (!facts || facts->kind != PathKind::regular) return std::nullopt;
  return facts->size;
}

std::optional<int64_t> path_mtime(const std::string& path) {
  const std::optional<PathFacts> facts = platform_path_facts(path);
  if (!facts) return std::nullopt;
  return facts->mtime;
}

bool path_is_folder(const std::string& path) {
  const std::optional<PathFacts> facts = platform_path_facts(path);
  return facts && facts->kind == PathKind::folder;
}

bool path_executable(const std::string& path) {
  const std::optional<PathFacts> facts = platform_path_facts(path);
  // The kind is tested too because platform_may_run is always true on Windows, where a folder
  // would otherwise pass.
  return facts && facts->kind == PathKind::regular && platform_may_run(path);
}

std::vector<std::string> folder_names(const std::string& path) {
  std::vector<std::string> names = platform_folder_entries(path);
  std::erase_if(names, [](const std::string& name) { return name == "." || name == ".."; });
  // Names compare byte by byte, so "B" sorts before "a".
  std::sort(names.begin(), names.end());
  return names;
}
