/*
 * Parses JSON text into a document and reads it through light views, each a bare pointer to a
 * value inside that document, so a view must not outlive the ParsedJson it came from. Lookups by
 * key or index give a missing view instead of failing, so they can be chained. The typed getters
 * record a non-fatal test failure on a wrong type and return an empty value, while comparisons
 * with a plain value just answer false.
 */
#include "support/json_view.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

JsonView JsonView::operator[](const char* key) const {
  if (value_ == nullptr || !value_->IsObject()) return {};
  const auto it = value_->FindMember(key);
  return it == value_->MemberEnd() ? JsonView() : JsonView(&it->value);
}

JsonView JsonView::at(std::size_t index) const {
  // The range is checked before the cast to RapidJSON's 32-bit SizeType, so an index of 4294967296
  // cannot wrap to 0.
  if (value_ == nullptr || !value_->IsArray() || index >= value_->Size()) return {};
  return JsonView(&(*value_)[static_cast<rapidjson::SizeType>(index)]);
}

std::size_t JsonView::size() const {
  if (value_ == nullptr) return 0;
  if (value_->IsArray()) return value_->Size();
  if (value_->IsObject()) return value_->MemberCount();
  return 0;
}

std::vector<JsonView> JsonView::items() const {
  std::vector<JsonView> all;
  if (value_ == nullptr || !value_->IsArray()) return all;
  for (const rapidjson::Value& v : value_->GetArray()) all.emplace_back(&v);
  return all;
}

std::string JsonView::str() const {
  if (value_ == nullptr || !value_->IsString()) {
    ADD_FAILURE() << "not a text: " << dump();
    return "";
  }
  return std::string(value_->GetString(), value_->GetStringLength());
}

int64_t JsonView::integer() const {
  // 1.0 is held as a double and fails here, as does a whole number beyond int64_t; number()
  // accepts both.
  if (value_ == nullptr || !value_->IsInt64()) {
    ADD_FAILURE() << "not a whole number: " << dump();
    return 0;
  }
  return value_->GetInt64();
}

double JsonView::number() const {
  if (value_ == nullptr || !value_->IsNumber()) {
    ADD_FAILURE() << "not a number: " << dump();
    return 0;
  }
  return value_->GetDouble();
}

bool JsonView::boolean() const {
  if (value_ == nullptr || !value_->IsBool()) {
    ADD_FAILURE() << "not true or false: " << dump();
    return false;
  }
  return value_->GetBool();
}

std::string JsonView::dump() const {
  if (value_ == nullptr) return "<missing>";
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value_->Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

bool operator==(const JsonView& a, const JsonView& b) {
  // Two missing views are equal, but a missing one differs from a JSON null.
  if (a.missing() || b.missing()) return a.missing() && b.missing();
  return *a.value() == *b.value();
}

bool operator==(const JsonView& a, const char* text) {
  // The type is tested first because str() on anything else would record a test failure.
  return a.value() != nullptr && a.value()->IsString() && a.str() == text;
}

bool operator==(const JsonView& a, bool flag) {
  return a.value() != nullptr && a.value()->IsBool() && a.value()->GetBool() == flag;
}

bool equals_integer(const JsonView& a, int64_t n) {
  return a.value() != nullptr && a.value()->IsInt64() && a.value()->GetInt64() == n;
}

std::ostream& operator<<(std::ostream& out, const JsonView& v) { return out << v.dump(); }

ParsedJson::ParsedJson(const std::string& text) : doc_(std::make_unique<rapidjson::Document>()) {
  // Without this flag RapidJSON lets malformed UTF-8 through unchecked.
  doc_->Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
  discarded_ = doc_->HasParseError();
}
