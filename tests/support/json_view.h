// The door's JSON as the end-to-end tests read it: parsed strictly (UTF-8
// checked), and looked into by key and index without ever failing on a
// member that is missing; a missing member compares equal to nothing.
#pragma once

#include <rapidjson/document.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class JsonView {
 public:
  JsonView() = default;
  explicit JsonView(const rapidjson::Value* value) : value_(value) {}

  JsonView operator[](const char* key) const;
  JsonView operator[](const std::string& key) const { return (*this)[key.c_str()]; }
  template <std::integral Index>
  JsonView operator[](Index index) const {
    return index < 0 ? JsonView() : at(static_cast<std::size_t>(index));
  }
  JsonView at(std::size_t index) const;

  bool missing() const { return value_ == nullptr; }
  bool is_null() const { return value_ != nullptr && value_->IsNull(); }
  bool is_number() const { return value_ != nullptr && value_->IsNumber(); }
  bool is_object() const { return value_ != nullptr && value_->IsObject(); }
  // An array's elements or an object's members; 0 for anything else.
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  std::vector<JsonView> items() const;  // an array's elements

  // The value as a text, a whole number, a number, a truth value: a test
  // failure (and "", 0, false) when it is none.
  std::string str() const;
  int64_t integer() const;
  double number() const;
  bool boolean() const;
  // The same by the type asked for: a text, a truth value, a number or a
  // whole number of the given type.
  template <class T>
  T as() const {
    if constexpr (std::same_as<T, std::string>) {
      return str();
    } else if constexpr (std::same_as<T, bool>) {
      return boolean();
    } else if constexpr (std::floating_point<T>) {
      return static_cast<T>(number());
    } else {
      static_assert(std::integral<T>);
      return static_cast<T>(integer());
    }
  }

  // The value written back as JSON ("<missing>" when missing).
  std::string dump() const;
  const rapidjson::Value* value() const { return value_; }

 private:
  const rapidjson::Value* value_ = nullptr;
};

bool operator==(const JsonView& a, const JsonView& b);
bool operator==(const JsonView& a, const char* text);
inline bool operator==(const JsonView& a, const std::string& text) { return a == text.c_str(); }
bool operator==(const JsonView& a, bool flag);
bool equals_integer(const JsonView& a, int64_t n);
template <std::integral Number>
requires(!std::same_as<Number, bool>) bool operator==(const JsonView& a, Number n) {
  return equals_integer(a, static_cast<int64_t>(n));
}
std::ostream& operator<<(std::ostream& out, const JsonView& v);

// A whole JSON text; is_discarded() when it is no valid JSON (or no UTF-8).
class ParsedJson {
 public:
  explicit ParsedJson(const std::string& text);
  bool is_discarded() const { return discarded_; }
  JsonView root() const { return JsonView(discarded_ ? nullptr : doc_.get()); }
  JsonView operator[](const char* key) const { return root()[key]; }
  bool is_object() const { return root().is_object(); }
  friend std::ostream& operator<<(std::ostream& out, const ParsedJson& json) {
    return out << json.root();
  }

 private:
  std::unique_ptr<rapidjson::Document> doc_;
  bool discarded_ = true;
};
