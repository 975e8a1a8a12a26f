/*
 * Turns the JSON text of a chain list into Chain records, and splits a command line into words.
 * read_chains fetches the text and hands it to decode_chains_json, which makes one record per list
 * entry through decode_chain. The splitter stands apart from both.
 */
#include "bbsdata/chains.h"

#include "bbsdata/json_file.h"
#include "bbsdata/json_members.h"

namespace {

Chain decode_chain(const JsonValue& entry) {
  Chain chain;
  if (!entry.IsObject()) return chain;
  chain.command = json_text(entry, "filename");
  chain.description = json_text(entry, "description");
  // The field's own default goes in as the fallback, so a missing or mistyped member leaves it
  // unchanged.
  chain.exec_mode = json_text(entry, "exec_mode", chain.exec_mode);
  chain.launch_dir = json_text(entry, "dir", chain.launch_dir);
  chain.multi_user = json_bool(entry, "multi_user", chain.multi_user);
  chain.pause = json_bool(entry, "pause", chain.pause);
  return chain;
}

}  // namespace

bool decode_chains_json(std::string_view text, std::vector<Chain>* chains, std::string* err) {
  chains->clear();
  JsonDocument doc;
  if (!parse_json(text, &doc, err)) return false;
  const JsonValue* list = json_array(doc, "chains");
  if (list == nullptr) {
    *err = "has no \"chains\" list";
    return false;
  }
  chains->reserve(list->Size());
  for (const JsonValue& entry : list->GetArray()) chains->push_back(decode_chain(entry));
  return true;
}

std::optional<ChainsRead> read_chains(const std::string& path) {
  const std::optional<std::string> text = json_file_text(path);
  if (!text) return std::nullopt;
  ChainsRead read;
  std::string err;
  // The reason in err is dropped here; the caller sees only parsed as false.
  read.parsed = decode_chains_json(*text, &read.chains, &err);
  return read;
}

std::vector<std::string> command_words(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : command) {
    if (c == '"') {
      // A quote may open or close inside a word: a "b c"d gives a and b cd, and "" alone gives an
      // empty word.
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(std::move(word));
      // A moved-from string has unspecified content, so it is cleared before reuse.
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}
