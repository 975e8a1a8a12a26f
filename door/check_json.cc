#include "door/check_json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bbsdata/file_io.h"
#include "bbsdata/json_file.h"
#include "web/cp437.h"

namespace {

// The readers' nesting bound (doc/formats.md); the check's tests hold the
// two to the same answer at the edge.
constexpr int kMaxDepth = 64;

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates).
bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    unsigned least = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      least = 0x10000;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    unsigned code = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// A recursive-descent walk of the text that builds nothing: each value
// counted, each container's depth known, the first fault's place kept.
class SyntaxWalk {
 public:
  explicit SyntaxWalk(std::string_view text) : text_(text) {}

  bool run(std::string* err) {
    // A UTF-8 byte order mark before the value is passed over, as the
    // reader passes it over.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
    skip_blanks();
    if (at_end()) return fail(err, "is empty");
    if (!value(err)) return false;
    skip_blanks();
    if (!at_end()) return fail(err, "goes on after its value");
    return true;
  }

 private:
  // A NUL byte outside a text ends the text for the reader, as its end does.
  bool at_end() const { return at_ >= text_.size() || text_[at_] == '\0'; }

  bool fail(std::string* err, const char* reason) {
    if (at_end() && reason == kNotJson) reason = "is cut short";
    int line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    char text[128];
    std::snprintf(text, sizeof text, "%s at line %d, column %zu", reason, line,
                  at_ - line_start + 1);
    if (err != nullptr) *err = text;
    return false;
  }

  void skip_blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  bool value(std::string* err) {
    if (++values_ > kJsonMaxValues) return fail(err, "holds more than 1048576 values");
    if (at_end()) return fail(err, kNotJson);
    switch (text_[at_]) {
      case '{':
      case '[':
        return container(err);
      case '"':
        return string(err);
      case 't':
        return word("true", err);
      case 'f':
        return word("false", err);
      case 'n':
        return word("null", err);
      default:
        return number(err);
    }
  }

  bool container(std::string* err) {
    const bool object = text_[at_] == '{';
    if (++depth_ > kMaxDepth) return fail(err, "nests deeper than 64 levels");
    ++at_;
    skip_blanks();
    if (!take(object ? '}' : ']')) {
      for (;;) {
        if (object) {
          if (at_ >= text_.size() || text_[at_] != '"') return fail(err, kNotJson);
          if (!string(err)) return false;
          skip_blanks();
          if (!take(':')) return fail(err, kNotJson);
          skip_blanks();
        }
        if (!value(err)) return false;
        skip_blanks();
        if (take(object ? '}' : ']')) break;
        if (!take(',')) return fail(err, kNotJson);
        skip_blanks();
      }
    }
    --depth_;
    return true;
  }

  bool hex4(unsigned& code) {
    if (at_ + 4 > text_.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      unsigned digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A' + 10);
      } else {
        --at_;
        return false;
      }
      code = code * 16 + digit;
    }
    return true;
  }

  // \uXXXX after the backslash: a surrogate only as a high-low pair.
  bool unicode_escape(std::string* err) {
    unsigned code = 0;
    if (!hex4(code)) return fail(err, kNotJson);
    if (code >= 0xDC00 && code <= 0xDFFF) return fail(err, "holds a lone surrogate escape");
    if (code < 0xD800 || code > 0xDBFF) return true;
    unsigned low = 0;
    if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) {
      return fail(err, "holds a lone surrogate escape");
    }
    return true;
  }

  bool string(std::string* err) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return fail(err, "holds a control character in a text");
      ++at_;
      if (c != '\\') continue;  // bytes 128-255 are WWIV's CP437, kept
      if (at_ >= text_.size()) break;
      const char e = text_[at_++];
      if (e == 'u') {
        if (!unicode_escape(err)) return false;
      } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' &&
                 e != 'r' && e != 't') {
        --at_;
        return fail(err, "holds an unknown escape");
      }
    }
    return fail(err, "is cut short");
  }

  bool word(std::string_view name, std::string* err) {
    for (char c : name) {
      if (!take(c)) return fail(err, kNotJson);
    }
    return true;
  }

  bool digits() {
    const std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > from;
  }

  bool number(std::string* err) {
    const std::size_t from = at_;
    take('-');
    if (take('0')) {
      // no leading zeros
    } else if (!digits()) {
      return fail(err, kNotJson);
    }
    if (take('.') && !digits()) return fail(err, kNotJson);
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return fail(err, kNotJson);
    }
    // A number past a double's range is refused, not taken as infinite.
    const std::string spelled(text_.substr(from, at_ - from));
    if (!std::isfinite(std::strtod(spelled.c_str(), nullptr))) {
      at_ = from;
      return fail(err, "holds a number too large to read");
    }
    return true;
  }

  static constexpr const char* kNotJson = "is no JSON";
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t values_ = 0;
  int depth_ = 0;
};

}  // namespace

CheckedJson read_checked_json(const std::string& path) {
  CheckedJson read;
  std::string err;
  if (read_whole_file(path, kJsonMaxBytes, &read.text, &err)) {
    read.found = true;
    return read;
  }
  // Asked of the system, which the reading did not tell apart.
  const std::optional<int64_t> size = regular_file_size(path);
  if (size && static_cast<uint64_t>(*size) > kJsonMaxBytes) {
    read.too_large = true;
    read.problem = err;
  } else if (!size && path_exists(path)) {
    read.problem = "not a regular file";
  }
  return read;
}

bool check_json_syntax(std::string_view text, std::string* err) {
  return SyntaxWalk(text).run(err);
}

std::optional<CheckFact> raw_byte_fact(const std::string& path, std::string_view text) {
  const std::optional<RawHighByte> raw = first_raw_high_byte(text);
  if (!raw) return std::nullopt;
  return make_fact(Verdict::ok,
                   "%s: line %d holds the byte 0x%02X (%c) in a text: a CP437 letter, as WWIV "
                   "stores it; read as it is",
                   path.c_str(), raw->line, unsigned{raw->byte}, static_cast<char>(raw->byte));
}

std::string check_line_text(std::string_view line) {
  return is_utf8(line) ? std::string(line) : to_utf8(line);
}
