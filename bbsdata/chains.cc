/*
 * Turns the text of a chain list into Chain records, and splits a command line into words.
 * read_chains loads the file and hands its text to decode_chains_json, which runs decode_chain on
 * each entry inside decode_json_guarded. A file that yields no text gives nothing, while text that
 * does not decode gives a ChainsRead with parsed still false.
 */
#include "bbsdata/chains.h"

#include "bbsdata/json_file.h"
#include "bbsdata/json_members.h"

namespace {

Chain decode_chain(const Json& entry) {
  Chain chain;
  if (!entry.is_object()) return chain;
  chain.command = json_text(entry, "filename");
  chain.description = json_text(entry, "description");
  // The member's present value is the fallback, so the defaults stay in one place, the struct.
  chain.exec_mode = json_text(entry, "exec_mode", chain.exec_mode);
  chain.launch_dir = json_text(entry, "dir", chain.launch_dir);
  chain.multi_user = json_bool(entry, "multi_user", chain.multi_user);
  chain.pause = json_bool(entry, "pause", chain.pause);
  return chain;
}

}  // namespace

std::optional<std::vector<Chain>> decode_chains_json(std::string_view text) {
  return decode_json_guarded([text]() -> std::optional<std::vector<Chain>> {
    const Json doc = parse_json(text);
    const Json* list = json_array(doc, "chains");
    if (list == nullptr) return std::nullopt;
    std::vector<Chain> chains;
    chains.reserve(list->size());
    for (const Json& entry : *list) chains.push_back(decode_chain(entry));
    return chains;
  });
}

std::optional<ChainsRead> read_chains(const std::string& path) {
  const std::optional<std::string> text = read_json_file(path);
  if (!text) return std::nullopt;
  std::optional<std::vector<Chain>> chains = decode_chains_json(*text);
  if (!chains) return ChainsRead{};
  return ChainsRead{true, std::move(*chains)};
}

std::vector<std::string> command_words(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  // in_word is kept apart from word being empty, so that a quoted empty argument counts: a "" b
  // gives three words.
  bool in_word = false, quoted = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(std::move(word));
      // A moved-from string has no promised content, so it is cleared before reuse.
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  // A quote left open runs to the end of the line, blanks included.
  if (in_word) words.push_back(std::move(word));
  return words;
}
