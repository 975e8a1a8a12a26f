// data/chains.json as the setup check reads it: member by member, with the
// chain editor's defaults, each chain keeping its place in the list.
#include "bbsdata/chains.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbsdata/json_file.h"
#include "support/board.h"
#include "support/decoded.h"

namespace {

TEST(ChainsJson, MembersReadOneByOne) {
  // As the chain editor writes it, then with members missing, of the wrong
  // type, or cut at a NUL; an entry that is no object keeps its number.
  const std::string text = R"({"version": 1, "chains": [
      {"filename": "/srv/wwiv/vethrask %C", "description": "Stats", "exec_mode": "STDIO",
       "dir": "temp", "multi_user": true, "pause": true, "usage": 6},
      {"filename": "x"},
      {"filename": ["x"], "description": 7, "exec_mode": 3, "dir": null, "multi_user": 1,
       "pause": "yes"},
      "not a chain",
      {"description": "a\u0000b"}]})";
  const std::optional<std::vector<Chain>> chains = decoded(decode_chains_json, text);
  ASSERT_TRUE(chains.has_value());
  ASSERT_EQ(chains->size(), 5u);
  const Chain& first = (*chains)[0];
  EXPECT_EQ(first.command, "/srv/wwiv/vethrask %C");
  EXPECT_EQ(first.description, "Stats");
  EXPECT_EQ(first.exec_mode, "STDIO");
  EXPECT_EQ(first.launch_dir, "temp");
  EXPECT_TRUE(first.multi_user);
  EXPECT_TRUE(first.pause);
  for (std::size_t i : {1u, 2u, 3u}) {
    SCOPED_TRACE(i);
    const Chain& c = (*chains)[i];
    EXPECT_EQ(c.command, i == 1 ? "x" : "");
    EXPECT_EQ(c.description, "");
    EXPECT_EQ(c.exec_mode, "none");  // DOOR32, the editor's default
    EXPECT_EQ(c.launch_dir, "bbs");
    EXPECT_FALSE(c.multi_user);
    EXPECT_FALSE(c.pause);
  }
  EXPECT_EQ((*chains)[4].description, "a");
  EXPECT_TRUE(decoded(decode_chains_json, R"({"chains": []})").has_value());
}

TEST(ChainsJson, NoChainList) {
  for (const std::string& text :
       {std::string(), std::string("{"), std::string("[]"), std::string(R"({"chains": {}})"),
        std::string(R"({"version": 1})"),
        std::string(R"({"chains": [)") + std::string(100, '[') + std::string(100, ']') + "]}"}) {
    EXPECT_FALSE(decoded(decode_chains_json, text).has_value()) << text.substr(0, 40);
  }
}

// Read within the JSON files' size bound: one byte past it is no chain list.
TEST(ChainsJson, FileSizeBound) {
  TestBoard board;
  EXPECT_FALSE(read_chains(board.path("chains.json")).has_value());
  const std::string list = R"({"chains": [{"filename": "vethrask %C"}]})";
  for (std::size_t size : {kJsonMaxBytes, kJsonMaxBytes + 1}) {
    SCOPED_TRACE(size);
    board.write("chains.json", std::string(size - list.size(), ' ') + list);
    const std::optional<ChainsRead> read = read_chains(board.path("chains.json"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->parsed, size == kJsonMaxBytes);
    EXPECT_EQ(read->chains.size(), size == kJsonMaxBytes ? 1u : 0u);
  }
}

TEST(ChainsJson, CommandWords) {
  struct Case {
    const char* command;
    std::vector<std::string> words;
  } cases[] = {
      {"/srv/wwiv/vethrask %C", {"/srv/wwiv/vethrask", "%C"}},
      {"  vethrask\t %C  ", {"vethrask", "%C"}},
      {"\"/srv/my bbs/vethrask\" %C", {"/srv/my bbs/vethrask", "%C"}},
      {"vethrask \"\"", {"vethrask", ""}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(command_words(c.command), c.words) << c.command;
  }
}

}  // namespace
