#include "bbsdata/json_doc.h"

#include <cstdint>

#include "bbsdata/file_io.h"

namespace {

// Deeper than this, a file is none that WWIV wrote (its own nest three or
// four levels); it counts as not parsing.
constexpr int kHostJsonMaxDepth = 64;

}  // namespace

std::optional<std::string> read_json_text(const std::string& path, std::size_t max_bytes) {
  FilePtr f = open_file(path, "rb");
  if (!f) return std::nullopt;
  // Bounded twice: by the limit, and by the length told, so that a file
  // growing meanwhile is read no further.
  const int64_t length = file_length(f.get());
  if (length < 0 || length > static_cast<int64_t>(max_bytes)) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  text.resize(read_fully(f.get(), {reinterpret_cast<uint8_t*>(text.data()), text.size()}));
  return text;
}

Json parse_host_json(std::string_view text) {
  bool too_deep = false;
  Json::parser_callback_t limit_depth = [&too_deep](int depth, Json::parse_event_t, Json&) {
    if (depth > kHostJsonMaxDepth) too_deep = true;
    return !too_deep;
  };
  Json doc = Json::parse(text, limit_depth, false);
  return too_deep ? Json(Json::value_t::discarded) : doc;
}

std::string json_text(const Json& object, const char* key, std::string_view fallback) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::string(fallback);
  const std::string& text = it->get_ref<const std::string&>();
  return text.substr(0, text.find('\0'));
}

bool json_bool(const Json& object, const char* key, bool fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
