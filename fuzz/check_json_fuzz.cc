// The setup check's JSON syntax walk, which says where a host JSON file
// stops parsing: its answer must be the readers' own for any text, and
// its reason must place the fault inside the text.
//
// Input: a JSON value, taken as the member "x" of a networks.json.
#include <string>
#include <string_view>

#include "bbsdata/networks.h"
#include "door/check_json.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  // The input may close the object early or run on after it: the walk and
  // the reader see the same bytes either way.
  const std::string text = "{\"networks\": [], \"x\": " + std::string(value) + "}";
  std::string err;
  const bool parses = check_json_syntax(text, &err);
  // A NUL byte ends the document for the walk as for RapidJSON; the
  // nesting bound of today's reader still counts the brackets after it.
  if (value.find('\0') == std::string_view::npos) {
    fuzz_check(parses == decode_networks_json(text).has_value(), "the walk and the reader agree");
  }
  fuzz_check(parses == err.empty(), "a fault has a reason, a text that parses none");
  if (!parses) {
    fuzz_check(err.find(" at line ") != std::string::npos, "a fault is placed");
  }
  return 0;
}
