#include "bbsdata/json_file.h"

#include <algorithm>
#include <cstdio>

#include "bbsdata/file_io.h"
#include "bbsdata/json_members.h"
#include "platform/files.h"

std::optional<std::string> json_file_text(const std::string& path) {
  std::optional<std::string> text;
  std::string err;
  if (read_whole_file(path, kJsonMaxBytes, &text, &err)) return text;
  // Too large to read: a file that does not parse; no regular file: none.
  if (regular_file_size(path)) return std::string();
  return std::nullopt;
}

namespace {

// Hands each event on to the document being built, counting the values and
// the depth, so that a file past either bound stops where it passes it and
// the parser never recurses deeper than the bound.
class BoundedBuilder {
 public:
  using Ch = char;
  using Size = rapidjson::SizeType;
  explicit BoundedBuilder(JsonDocument& doc) : doc_(doc) {}

  bool Null() { return value() && doc_.Null(); }
  bool Bool(bool b) { return value() && doc_.Bool(b); }
  bool Int(int i) { return value() && doc_.Int(i); }
  bool Uint(unsigned u) { return value() && doc_.Uint(u); }
  bool Int64(int64_t i) { return value() && doc_.Int64(i); }
  bool Uint64(uint64_t u) { return value() && doc_.Uint64(u); }
  bool Double(double d) { return value() && doc_.Double(d); }
  bool RawNumber(const Ch* s, Size n, bool copy) { return value() && doc_.RawNumber(s, n, copy); }
  bool String(const Ch* s, Size n, bool copy) { return value() && doc_.String(s, n, copy); }
  bool Key(const Ch* s, Size n, bool copy) { return doc_.Key(s, n, copy); }
  bool StartObject() { return open() && doc_.StartObject(); }
  bool EndObject(Size members) {
    --depth_;
    return doc_.EndObject(members);
  }
  bool StartArray() { return open() && doc_.StartArray(); }
  bool EndArray(Size elements) {
    --depth_;
    return doc_.EndArray(elements);
  }

  // Why the builder stopped the parse, or nullptr when it did not.
  const char* stopped() const { return stopped_; }

 private:
  bool value() {
    if (++values_ <= kJsonMaxValues) return true;
    stopped_ = "it holds more than 1048576 values";
    return false;
  }
  bool open() {
    if (!value()) return false;
    if (++depth_ <= kJsonMaxDepth) return true;
    stopped_ = "it nests deeper than 64 levels";
    return false;
  }

  JsonDocument& doc_;
  std::size_t values_ = 0;
  int depth_ = 0;
  const char* stopped_ = nullptr;
};
static_assert(kJsonMaxValues == 1048576 && kJsonMaxDepth == 64, "the messages name the bounds");

}  // namespace

bool parse_json(std::string_view text, JsonDocument* doc, std::string* err) {
  // RapidJSON's default flags, as WWIV's reader has them: encoding left
  // unchecked, so a raw CP437 byte is copied as it is; the text one value,
  // with nothing after it but blanks (or a NUL, where its reader stops too);
  // no comments, no trailing commas, no byte order mark. The recursive
  // parser is safe here: the builder stops it past kJsonMaxDepth.
  constexpr unsigned kFlags = rapidjson::kParseDefaultFlags;
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JsonHeap> reader;
  rapidjson::MemoryStream stream(text.data(), text.size());
  const char* stopped = nullptr;
  const auto generate = [&](JsonDocument& handler) {
    BoundedBuilder builder(handler);
    const bool parsed = !reader.Parse<kFlags>(stream, builder).IsError();
    stopped = builder.stopped();
    return parsed;
  };
  doc->Populate(generate);
  if (!reader.HasParseError()) return true;
  *err = "does not parse: ";
  if (stopped != nullptr) {
    *err += stopped;
  } else {
    // Where: the line of the byte at fault, or the last line when the text
    // ran out first.
    const std::size_t at = std::min(reader.GetErrorOffset(), text.size());
    const auto line =
        1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    char where[64];
    std::snprintf(
        where, sizeof where,
        at == text.size() ? "it ends at line %td before the JSON does" : "a fault at line %td",
        line);
    *err += where;
  }
  doc->SetNull();
  return false;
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

const JsonValue* json_member(const JsonValue& object, const char* key) {
  if (!object.IsObject()) return nullptr;
  // FindMember returns the first of two members with one name.
  const auto it = object.FindMember(key);
  return it == object.MemberEnd() ? nullptr : &it->value;
}

const JsonValue* json_array(const JsonValue& object, const char* key) {
  const JsonValue* member = json_member(object, key);
  return member != nullptr && member->IsArray() ? member : nullptr;
}

std::string json_text(const JsonValue& object, const char* key, std::string_view fallback) {
  const JsonValue* member = json_member(object, key);
  if (member == nullptr || !member->IsString()) return std::string(fallback);
  const std::string_view text(member->GetString(), member->GetStringLength());
  // A C text to every screen that shows it: it ends at a NUL.
  return std::string(text.substr(0, text.find('\0')));
}

uint16_t json_u16(const JsonValue& object, const char* key) {
  const JsonValue* member = json_member(object, key);
  if (member == nullptr || !member->IsUint64()) return 0;
  const uint64_t value = member->GetUint64();
  return value <= 0xFFFF ? static_cast<uint16_t>(value) : 0;
}

bool json_bool(const JsonValue& object, const char* key, bool fallback) {
  const JsonValue* member = json_member(object, key);
  return member != nullptr && member->IsBool() ? member->GetBool() : fallback;
}
