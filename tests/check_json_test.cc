#include "door/check_json.h"

#include <gtest/gtest.h>

#include <string>

#include "bbsdata/chains.h"
#include "bbsdata/networks.h"

namespace {

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// An array of count zeros, one a line after its opening bracket.
std::string zeros(int count) {
  std::string text = "[\n";
  for (int i = 0; i < count; ++i) text += i + 1 < count ? "0,\n" : "0\n";
  return text + "]";
}

// The reason and place the check gives, for texts the reader refuses.
TEST(CheckJsonSyntax, SaysWhyAndWhere) {
  const struct Case {
    std::string text;
    const char* err;  // "" when the text parses
  } cases[] = {
      {"{\"config\": {\"systemname\": \"Vethrask\"}}", ""},
      {"{\"a\": \"J\x81rgen\"}", ""},  // WWIV's raw CP437 byte
      {"{\"a\": \"\\ud83d\\ude00\", \"b\": [-0.5e-3, true, null]}", ""},
      {"", "is empty at line 1, column 1"},
      {"{\"config\": {\n  \"systemname\": \"Cut", "is cut short at line 2, column 21"},
      {"{\"a\": 1,\n}", "is no JSON at line 2, column 1"},
      {"{}\n{}", "goes on after its value at line 2, column 1"},
      {"[\"a\tb\"]", "holds a control character in a text at line 1, column 4"},
      {"[\"\\x\"]", "holds an unknown escape at line 1, column 4"},
      {"[\"\\ud800 \"]", "holds a lone surrogate escape at line 1, column 9"},
      {"[1e400]", "holds a number too large to read at line 1, column 2"},
      {"[01]", "is no JSON at line 1, column 3"},
      // A NUL byte outside a text ends the text for the reader.
      {std::string("{}\0 {", 5), ""},
      {std::string("[1,\0 2]", 7), "is cut short at line 1, column 4"},
      {nested(64), ""},
      {nested(70), "nests deeper than 64 levels at line 1, column 65"},
      {zeros((1 << 20) - 1), ""},
      {zeros(1 << 20), "holds more than 1048576 values at line 1048577, column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    std::string err;
    EXPECT_EQ(check_json_syntax(c.text, &err), *c.err == '\0');
    EXPECT_EQ(err, c.err);
  }
}

// The check's answer is the readers' own: a text the check passes, a
// reader takes, and one it refuses, the reader refuses, at every bound.
TEST(CheckJsonSyntax, AgreesWithTheReaders) {
  const std::string members[] = {
      "0",
      "\"\\u00e9\\n\"",
      "\"J\x81rgen\"",
      "[1,]",
      "{\"a\" 1}",
      "\"\x01\"",
      "\"\\ud800\"",
      "1e400",
      "-",
      "1.",
      ".5",
      "tru",
      "[1] 2",
      nested(62),  // the wrapping object and the list: 64 levels
      nested(63),
      zeros((1 << 20) - 4),  // with the object, its list and this array: 1,048,576 values
      zeros((1 << 20) - 3),
  };
  for (const std::string& member : members) {
    SCOPED_TRACE(member.substr(0, 60));
    for (const char* list : {"networks", "chains"}) {
      const std::string text = std::string("{\"") + list + "\": [], \"x\": " + member + "}";
      const bool read = std::string(list) == "networks" ? decode_networks_json(text).has_value()
                                                        : decode_chains_json(text).has_value();
      EXPECT_EQ(check_json_syntax(text, nullptr), read) << list;
    }
  }
}

}  // namespace
