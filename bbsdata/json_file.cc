#include "bbsdata/json_file.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "bbsdata/file_io.h"
#include "bbsdata/json_members.h"
#include "platform/files.h"

std::optional<std::string> read_json_file(const std::string& path) {
  std::string text, err;
  if (read_whole_file(path, kJsonMaxBytes, &text, &err)) return text;
  // Too large to read: a file that does not parse; not there: none.
  if (regular_file_size(path)) return std::string();
  return std::nullopt;
}

std::optional<std::string> json_file_problem(const std::string& path) {
  if (!path_exists(path)) return std::nullopt;
  const std::optional<int64_t> size = regular_file_size(path);
  if (!size) return "not a regular file";
  if (static_cast<uint64_t>(*size) <= kJsonMaxBytes) return std::nullopt;
  char text[64];
  std::snprintf(text, sizeof text, "larger than %zu bytes", kJsonMaxBytes);
  return text;
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code point of the escape "\uXXXX" at text[at], or -1.
int escaped_code(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at + 1] != 'u') return -1;
  int code = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hex_digit(text[i]);
    if (digit < 0) return -1;
    code = code * 16 + digit;
  }
  return code;
}

void append_byte_escape(std::string& out, unsigned byte) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\u00";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// The text as nlohmann/json takes it, with nothing of WWIV's lost: each
// byte 128-255 inside a string becomes the escape of the code point of the
// same number, read back as that byte (json_text). A "\u0080" to "\u00FF"
// written in the file is its UTF-8 pair of such bytes, as WWIV reads it.
// False when the arrays and objects nest deeper than max, told by the
// brackets outside strings, so that such a file is never built up.
bool prepare_text(std::string_view text, int max, std::string& out, bool& changed) {
  changed = false;
  int depth = 0;
  bool in_string = false;
  std::size_t copied = 0;  // text before this is in out
  const auto replace = [&](std::size_t at, std::size_t length) {
    if (!changed) out.reserve(text.size() + text.size() / 8);
    changed = true;
    out.append(text.substr(copied, at - copied));
    copied = at + length;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (in_string) {
      if (c == '\\') {
        const int code = escaped_code(text, i);
        if (code >= 0x80 && code <= 0xFF) {
          replace(i, 6);
          append_byte_escape(out, 0xC0u | (static_cast<unsigned>(code) >> 6));
          append_byte_escape(out, 0x80u | (static_cast<unsigned>(code) & 0x3F));
          i += 5;
        } else {
          ++i;
        }
      } else if (c == '"') {
        in_string = false;
      } else if (byte >= 0x80) {
        replace(i, 1);
        append_byte_escape(out, byte);
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  if (changed) out.append(text.substr(copied));
  return true;
}

// Builds the document as WWIV's reader sees it: of two members with the
// same name the first wins, the later one's value is passed over. Stops
// (as a text that does not parse) past kJsonMaxValues values.
class FirstMemberWins : public nlohmann::json_sax<Json> {
 public:
  explicit FirstMemberWins(Json& root) : root_(root) {}

  bool null() override { return keep(nullptr); }
  bool boolean(bool value) override { return keep(value); }
  bool number_integer(number_integer_t value) override { return keep(value); }
  bool number_unsigned(number_unsigned_t value) override { return keep(value); }
  bool number_float(number_float_t value, const string_t&) override { return keep(value); }
  bool string(string_t& value) override { return keep(std::move(value)); }
  bool binary(binary_t&) override { return keep(nullptr); }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    if (skipping_ > 0) return true;
    std::set<std::string>& names = names_.back();
    if (!names.insert(name).second) {
      skip_next_ = true;
    } else {
      key_ = std::move(name);
    }
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    error_at_ = position;
    return false;
  }
  // Where the parser found the text at fault (the bytes it read, one past
  // the end where the text ran out), 0 when it did not; and whether the
  // budget of values ran out.
  std::size_t error_at() const { return error_at_; }
  bool over_budget() const { return failed_; }

 private:
  bool keep(Json value) {
    add(std::move(value));
    return !failed_;
  }

  // Where the value went: nullptr when passed over or past the budget.
  Json* add(Json value) {
    if (skipping_ > 0) return nullptr;
    if (skip_next_) {
      skip_next_ = false;
      return nullptr;
    }
    if (++values_ > kJsonMaxValues) {
      failed_ = true;
      return nullptr;
    }
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& top = *open_.back();
    if (top.is_array()) {
      top.get_ref<Json::array_t&>().push_back(std::move(value));
      return &top.get_ref<Json::array_t&>().back();
    }
    return &top.get_ref<Json::object_t&>().emplace(std::move(key_), std::move(value)).first->second;
  }

  bool open(Json container) {
    if (skipping_ > 0 || skip_next_) {
      skip_next_ = false;
      ++skipping_;
      return true;
    }
    Json* at = add(std::move(container));
    if (failed_) return false;
    open_.push_back(at);
    names_.emplace_back();
    return true;
  }

  bool close() {
    if (skipping_ > 0) {
      --skipping_;
      return true;
    }
    open_.pop_back();
    names_.pop_back();
    return true;
  }

  Json& root_;
  // The containers being filled (each stays in place: its parent takes no
  // other value while it is open) and the member names each has had.
  std::vector<Json*> open_;
  std::vector<std::set<std::string>> names_;
  std::string key_;
  bool skip_next_ = false;  // the value after a repeated name is passed over
  int skipping_ = 0;        // the depth inside a container passed over
  std::size_t values_ = 0;
  bool failed_ = false;
  std::size_t error_at_ = 0;
};

// Why a text does not parse, where that can be told: its line (the escapes
// made for bytes 128-255 leave the lines as they were).
std::string parse_failure(std::string_view input, const FirstMemberWins& builder) {
  char why[96];
  if (builder.over_budget()) {
    std::snprintf(why, sizeof why, "it holds more than %zu values", kJsonMaxValues);
    return why;
  }
  const std::size_t at = std::min(builder.error_at(), input.size());
  const auto line =
      1 + std::count(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  const bool cut_short = builder.error_at() > input.size();
  std::snprintf(why, sizeof why,
                cut_short ? "it ends at line %td before the JSON does" : "a fault at line %td",
                line);
  return why;
}

}  // namespace

Json parse_json(std::string_view text) { return parse_json(text, nullptr); }

Json parse_json(std::string_view text, std::string* err) {
  std::string prepared;
  bool changed = false;
  if (!prepare_text(text, kJsonMaxDepth, prepared, changed)) {
    if (err != nullptr) *err = "it nests deeper than " + std::to_string(kJsonMaxDepth) + " levels";
    return Json(Json::value_t::discarded);
  }
  Json doc;
  FirstMemberWins builder(doc);
  const std::string_view input = changed ? std::string_view(prepared) : text;
  if (!Json::sax_parse(input, &builder)) {
    if (err != nullptr) *err = parse_failure(input, builder);
    return Json(Json::value_t::discarded);
  }
  return doc;
}

std::optional<RawHighByte> first_raw_high_byte(std::string_view text) {
  bool in_string = false;
  int line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (!in_string) {
      in_string = c == '"';
    } else if (c == '\\') {
      ++i;
    } else if (c == '"') {
      in_string = false;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      return RawHighByte{static_cast<uint8_t>(c), line};
    }
  }
  return std::nullopt;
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

std::string json_stored_bytes(std::string_view parsed) {
  std::string bytes;
  bytes.reserve(parsed.size());
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    const auto lead = static_cast<unsigned char>(parsed[i]);
    // The parser's output is UTF-8, so C2 and C3 always lead a pair.
    if ((lead == 0xC2 || lead == 0xC3) && i + 1 < parsed.size()) {
      const auto next = static_cast<unsigned char>(parsed[++i]);
      bytes += static_cast<char>(((lead & 0x1Fu) << 6) | (next & 0x3Fu));
    } else {
      bytes += parsed[i];
    }
  }
  return bytes;
}

std::string json_text(const Json& object, const char* key, std::string_view fallback) {
  const Json* member = json_member(object, key);
  if (member == nullptr || !member->is_string()) return std::string(fallback);
  const std::string text = json_stored_bytes(member->get_ref<const std::string&>());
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
