#include "bbsdata/json_file.h"

#include <cstdint>

#include "bbsdata/file_io.h"
#include "bbsdata/json_members.h"

std::optional<std::string> read_json_file(const std::string& path) {
  FilePtr f = open_file(path, "rb");
  if (!f) return std::nullopt;
  // Bounded twice: by the limit, and by the length told, so that a file
  // growing meanwhile is read no further.
  const int64_t length = file_length(f.get());
  if (length < 0 || length > static_cast<int64_t>(kJsonMaxBytes)) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  text.resize(read_fully(f.get(), {reinterpret_cast<uint8_t*>(text.data()), text.size()}));
  return text;
}

namespace {

// Whether the text's arrays and objects nest at most max deep, told by
// its brackets outside strings. Checked before parsing rather than by the
// parser's callback, whose removal of each value it is given back makes an
// array of many objects take time that grows with the square of its length.
bool nests_within(std::string_view text, int max) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

Json parse_json(std::string_view text) {
  if (!nests_within(text, kJsonMaxDepth)) return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, false);
}

const Json* json_member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json* json_array(const Json& object, const char* key) {
  const Json* member = json_member(object, key);
  return member != nullptr && member->is_array() ? member : nullptr;
}

std::string json_text(const Json& object, const char* key, std::string_view fallback) {
  const Json* member = json_member(object, key);
  if (member == nullptr || !member->is_string()) return std::string(fallback);
  const std::string& text = member->get_ref<const std::string&>();
  // A C text to every screen that shows it: it ends at a NUL.
  return text.substr(0, text.find('\0'));
}

uint16_t json_u16(const Json& object, const char* key) {
  const Json* member = json_member(object, key);
  if (member == nullptr || !member->is_number_unsigned()) return 0;
  const auto value = member->get<uint64_t>();
  return value <= 0xFFFF ? static_cast<uint16_t>(value) : 0;
}

bool json_bool(const Json& object, const char* key, bool fallback) {
  const Json* member = json_member(object, key);
  return member != nullptr && member->is_boolean() ? member->get<bool>() : fallback;
}
