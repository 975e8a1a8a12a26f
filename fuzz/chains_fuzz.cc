// data/chains.json, read as the setup check reads it and told line by line
// for every chain of the door.
//
// Input: the bytes of chains.json.
#include <string>
#include <string_view>

#include "bbsdata/chains.h"
#include "bbsdata/host_paths.h"
#include "bbsdata/json_file.h"
#include "door/check_chain.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const std::string path = write_scratch("chains.json", in);
  const std::optional<ChainsRead> read = read_chains(path);
  fuzz_check(read.has_value(), "a file that is there is read");
  std::vector<Chain> chains;
  std::string err;
  const bool parsed = decode_chains_json(
      std::string_view(reinterpret_cast<const char*>(data), size), &chains, &err);
  fuzz_check(parsed == err.empty() && (parsed || chains.empty()),
             "a refusal, and only a refusal, says why, and keeps no chain");
  const std::optional<std::vector<Chain>> decoded =
      parsed ? std::optional(std::move(chains)) : std::nullopt;
  fuzz_check(read->parsed == decoded.has_value(), "read and decoded agree on parsing");
  if (decoded) {
    fuzz_check(read->chains.size() == decoded->size(), "read and decoded agree on the chains");
    for (std::size_t i = 0; i < decoded->size(); ++i) {
      const Chain& a = read->chains[i];
      const Chain& b = (*decoded)[i];
      fuzz_check(a.command == b.command && a.description == b.description &&
                     a.exec_mode == b.exec_mode && a.launch_dir == b.launch_dir &&
                     a.multi_user == b.multi_user && a.pause == b.pause,
                 "read and decoded agree on each chain");
      for (const std::string* t : {&a.command, &a.description, &a.exec_mode, &a.launch_dir}) {
        fuzz_check(t->find('\0') == std::string::npos, "a text is a C text");
      }
    }
  }

  // Six lines for each chain of the door, one when there is none; never a
  // control that could act on the sysop's terminal.
  const std::vector<CheckFact> facts = check_chains(path);
  std::size_t door_chains = 0;
  if (decoded) {
    for (const Chain& chain : *decoded) {
      const std::vector<std::string> words = command_words(chain.command);
      if (words.empty()) continue;
      const std::string name = lower_case(std::string_view(words[0]).substr(name_start(words[0])));
      if (name == "vethrask" || name == "vethrask.exe") ++door_chains;
    }
  }
  // And one naming a raw CP437 byte, in a list that parses.
  const bool raw =
      decoded && first_raw_high_byte(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz_check(facts.size() == (door_chains > 0 ? 6 * door_chains : 1) + (raw ? 1 : 0),
             "six lines a chain of the door");
  for (const CheckFact& fact : facts) {
    const std::string& t = fact.text;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const auto byte = static_cast<unsigned char>(t[i]);
      fuzz_check(byte >= 0x20 && byte != 0x7f, "no control byte in a line");
      const auto next = i + 1 < t.size() ? static_cast<unsigned char>(t[i + 1]) : 0;
      fuzz_check(byte != 0xc2 || next < 0x80 || next > 0x9f, "no C1 control in a line");
    }
  }
  return 0;
}
