/*
 * Checks how WWIV's JSON files are taken in: which texts parse, how strings come out, which of two
 * members of one name counts, and when a file is refused. Text cases go either straight to
 * parse_json or through the config, networks, chains and callout decoders, where a rule shows in
 * the values a reader gets. The bounds on nesting, number of values and bytes are tried at the
 * limit and one past it. The file cases set read_whole_file, which gives a reason, beside
 * json_file_text, which gives only a text or nothing.
 */
#include "bbsdata/json_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bbsdata/chains.h"
#include "bbsdata/file_io.h"
#include "bbsdata/json_members.h"
#include "bbsdata/networks.h"
#include "bbsdata/system_data.h"
#include "netstatus/ftn_nodes.h"
#include "support/board.h"
#include "support/decoded.h"

namespace {

// Pastes the text between the quotes as it stands, so a caller writes JSON escapes itself; a bare
// quote in it would end the string early.
std::string system_name(const std::string& member_text) {
  return decoded_or_default(decode_config_json,
                            "{\"config\": {\"systemname\": \"" + member_text + "\"}}")
      .system_name;
}

// WWIV stores what a CP437 console typed as raw bytes; each comes back as
// it was, whatever its neighbours, in every file of the four.
TEST(JsonText, HighBytesAreKeptAsStored) {
  // In in_file a doubled backslash puts a JSON escape into the file, while \x81 puts in the raw
  // byte. The literals around "Caf" are split because C, a and f are hex digits and would
  // otherwise be read as part of \x82.
  struct Case {
    const char* what;
    std::string in_file, read;
  } cases[] = {
      {"a CP437 letter", "J\x81rgen", "J\x81rgen"},
      {"at both ends",
       "\x82"
       "Caf\x82",
       "\x82"
       "Caf\x82"},
      {"bytes that would be UTF-8", "J\xC3\xBCrgen", "J\xC3\xBCrgen"},
      {"the top byte and a lone lead byte", "\xFF\xC3", "\xFF\xC3"},
      {"beside an escaped quote", "\x81\\\"\x81", "\x81\"\x81"},
      {"an escape of U+00FC: its UTF-8, as WWIV's reader has it", "J\\u00fcrgen", "J\xC3\xBCrgen"},
      {"an escape of U+0081", "\\u0081", "\xC2\x81"},
      {"an escape past U+00FF", "\\u0100\\u20AC", "\xC4\x80\xE2\x82\xAC"},
      {"a surrogate pair", "\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},
      {"a lone low surrogate, as WWIV's reader keeps it", "\\udc00", "\xED\xB0\x80"},
      {"ASCII escapes", "a\\tb\\u0041", "a?bA"},
  };
  for (const Case& c : cases) EXPECT_EQ(system_name(c.in_file), c.read) << c.what;

  const std::optional<std::vector<NetworkEntry>> networks =
      decoded(decode_networks_json,
              "{\"networks\": [{\"type\": \"fido\", \"name\": \"Caf\x82 net\", \"dir\": \"d\x81r\","
              " \"fido\": {\"fido_address\": \"21:4/1@f\x81\"}}]}");
  ASSERT_TRUE(networks);
  ASSERT_EQ(networks->size(), 1u);
  // The name ends at its first blank, so " net" is dropped while the high byte before it stays.
  EXPECT_EQ((*networks)[0].net_name, "Caf\x82");
  EXPECT_EQ((*networks)[0].net_dir, "d\x81r");
  EXPECT_EQ((*networks)[0].fido_address, "21:4/1@f\x81");
  const std::optional<std::vector<Chain>> chains =
      decoded(decode_chains_json, "{\"chains\": [{\"description\": \"J\x81rgen's door\"}]}");
  ASSERT_TRUE(chains);
  EXPECT_EQ((*chains)[0].description, "J\x81rgen's door");
  // Outside a text a high byte is no JSON, as to WWIV.
  EXPECT_FALSE(decoded(decode_config_json, "{\"config\": {\"systemname\": \"S\"}\x81}"));
}

TEST(JsonText, TheFirstOfTwoMembersWins) {
  struct Case {
    const char* what;
    // Only the inside of the "config" object; the loop adds the braces around it.
    std::string config;
    std::string name, dir;
  } cases[] = {
      {"two texts", R"("systemname": "A", "systemname": "B", "datadir": "d")", "A", "d"},
      {"a wrong type first keeps the default",
       R"("systemname": 5, "systemname": "B", "datadir": "d")", "", "d"},
      {"a later object and array passed over whole",
       R"("systemname": "A", "systemname": {"systemname": "C", "x": [1, {"datadir": "e"}]},
          "datadir": "d", "datadir": ["f"])",
       "A", "d"},
      {"names in an inner object are its own",
       R"("x": {"systemname": "C", "datadir": "e"}, "systemname": "A", "datadir": "d")", "A", "d"},
  };
  for (const Case& c : cases) {
    const SystemConfig config =
        decoded_or_default(decode_config_json, "{\"config\": {" + c.config + "}}");
    EXPECT_EQ(config.system_name, c.name) << c.what;
    // The directory stands after the doubled or nested members in each case, so finding "d" shows
    // that the reader skipped exactly what it should and went on at the right place.
    EXPECT_EQ(config.cfg_data_dir, c.dir) << c.what;
  }
  // A whole second "config" passed over; the first chain list is the one.
  EXPECT_EQ(decoded_or_default(decode_config_json,
                               R"({"config": {"systemname": "A"}, "config": {"systemname": "B"}})")
                .system_name,
            "A");
  // The rule holds at both levels: the later "filename" does not replace "one", and the later,
  // empty "chains" does not clear the list.
  const std::optional<std::vector<Chain>> chains = decoded(
      decode_chains_json, R"({"chains": [{"filename": "one", "filename": "two"}], "chains": []})");
  ASSERT_TRUE(chains);
  ASSERT_EQ(chains->size(), 1u);
  EXPECT_EQ((*chains)[0].command, "one");
}

// What parses as WWIV's reader parses it, and the bounds the door adds,
// each at its edge.
TEST(JsonText, WhatParsesAndWhatDoesNot) {
  // Opens and closes the given number of arrays, so nested(2) is "[[]]".
  const auto nested = [](int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
  };
  // The loop starts at 2 because the array and its first 0 are already two values: values(3) is
  // "[0,0]". A count below 2 would still give "[0]".
  const auto values = [](std::size_t count) {  // an array and count - 1 numbers
    std::string text = "[0";
    for (std::size_t i = 2; i < count; ++i) text += ",0";
    return text + "]";
  };
  // The case with a NUL passes its length, 2 + 1 + 4 = 7, since a string built from the bare
  // literal would stop at the NUL and never hold the junk. The unclosed text is refused for its
  // depth, so that bound applies before the missing bracket is noticed.
  struct Case {
    const char* what;
    std::string text;
    const char* err;  // nullptr: it parses; else how the reason begins
  } cases[] = {
      {"64 levels", nested(kJsonMaxDepth), nullptr},
      {"65 levels", nested(kJsonMaxDepth + 1), "does not parse: it nests deeper than 64 levels"},
      {"past the depth in a text never closed", "[" + nested(kJsonMaxDepth + 1),
       "does not parse: it nests deeper"},
      {"every value the bound allows", values(kJsonMaxValues), nullptr},
      {"one value more", values(kJsonMaxValues + 1),
       "does not parse: it holds more than 1048576 values"},
      {"blanks after the value", "{} \r\n\t", nullptr},
      {"a NUL after the value ends the text", std::string("{}\0junk", 7), nullptr},
      {"anything else after it", "{} {}", "does not parse: "},
      {"a byte order mark", "\xEF\xBB\xBF{}", "does not parse: "},
      {"a lone high surrogate", R"(["\ud83d"])", "does not parse: "},
      {"a control byte in a text", "[\"a\tb\"]", "does not parse: "},
      {"a comment", "{} // x", "does not parse: "},
      {"a trailing comma", "[1,]", "does not parse: "},
      {"nothing", "", "does not parse: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JsonDocument doc;
    std::string err;
    EXPECT_EQ(parse_json(c.text, &doc, &err), c.err == nullptr);
    if (c.err != nullptr) {
      // Only the beginning is compared; where the table ends at "does not parse: " the rest of the
      // reason is left open.
      EXPECT_EQ(err.substr(0, std::strlen(c.err)), c.err);
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

TEST(JsonText, FirstRawHighByte) {
  EXPECT_FALSE(first_raw_high_byte(R"({"a": "plain \"\u00fc\""})"));
  const std::optional<RawHighByte> raw =
      first_raw_high_byte("{\n\"a\": \"x\\\"\x81\",\n\"b\": \"\x82\"}");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->byte, 0x81);
  EXPECT_EQ(raw->line, 2);
}

// Files as big as WWIV's own get read: 20,000 FTN nodes as wwivconfig
// writes them, 127 networks.
TEST(JsonFile, TheLargestFilesWwivWrites) {
  std::string callout = "{\n    \"callout\": [\n";
  for (int i = 0; i < 20000; ++i) {
    // Has to hold a whole entry: snprintf cuts a longer one without a sound, and the joined text
    // would no longer parse.
    char entry[1024];
    std::snprintf(entry, sizeof entry, R"(        {
            "key": "21:%d/%d",
            "value": {
                "routes": "21:*",
                "packet_config": {
                    "packet_type": "type2+",
                    "compression_type": "ZIP",
                    "packet_password": "PKTPASSW",
                    "tic_password": "TICPASSW",
                    "areafix_password": "AREAFIXP",
                    "max_archive_size": 0,
                    "max_packet_size": 0,
                    "netmail_status": "f"
                },
                "binkp_config": {
                    "host": "bbs%05d.example.fsxnet.nz",
                    "port": 24554,
                    "password": "SESSIONPASSWORD"
                },
                "callout_config": {
                    "auto_callouts": %s,
                    "call_every_x_minutes": 60,
                    "min_k": 10
                }
            }
        }%s
)",
                  i / 1000, i % 1000, i, i % 2 == 0 ? "true" : "false", i + 1 < 20000 ? "," : "");
    // The last entry gets no comma, as a trailing one does not parse. With objects counted and
    // member names not, an entry has 21 values, which makes 420,002 in all, well under the bound
    // of 1,048,576.
    callout += entry;
  }
  callout += "    ]\n}";
  // The text goes to the decoder without passing through a file, so its size is held against the
  // bound here.
  ASSERT_LT(callout.size(), kJsonMaxBytes);
  const std::optional<std::vector<FidoCallout>> nodes = decoded(decode_fido_callout, callout);
  ASSERT_TRUE(nodes);
  ASSERT_EQ(nodes->size(), 20000u);
  // Entry 19999 has the key 19999 / 1000 = 19 and 19999 % 1000 = 999; being odd, it was written
  // with auto_callouts false.
  EXPECT_EQ((*nodes)[19999].key, "21:19/999");
  EXPECT_FALSE((*nodes)[19999].auto_callouts);

  std::string networks = "{\"networks\": [";
  for (int i = 0; i < kMaxNetworks; ++i) {
    networks += std::string(i == 0 ? "" : ",") + R"({"type": "fido", "name": "net)" +
                std::to_string(i) + R"(", "dir": "/srv/wwiv/net/", "sysnum": 1,
        "fido": {"fido_address": "21:4/158@fsxnet", "outbound_dir": "out/"}, "settings": {}})";
  }
  const std::optional<std::vector<NetworkEntry>> list =
      decoded(decode_networks_json, networks + "]}");
  ASSERT_TRUE(list);
  // A list of exactly kMaxNetworks entries comes back whole.
  EXPECT_EQ(list->size(), static_cast<std::size_t>(kMaxNetworks));
}

// Why a JSON file cannot be read, and what its readers take it for then.
TEST(JsonFile, WhatCannotBeReadAtAll) {
  TestBoard dir;
  // Returns "none" when read_whole_file reports success, otherwise its reason. A file that does
  // not exist counts as success, so it gives "none" as well.
  const auto problem = [&](const char* name) {
    std::optional<std::string> text;
    std::string err;
    return read_whole_file(dir.path(name), kJsonMaxBytes, &text, &err) ? std::string("none") : err;
  };
  dir.write("ok.json", "{}");
  EXPECT_EQ(problem("ok.json"), "none");
  EXPECT_EQ(problem("none.json"), "none");
  // Here the missing file does show: there is no text at all, which differs from an empty one.
  EXPECT_FALSE(json_file_text(dir.path("none.json")));
  // Opening a FIFO for reading normally waits for a writer, and none comes here; a reader that did
  // so would hang the test.
  ASSERT_EQ(mkfifo(dir.path("fifo.json").c_str(), 0600), 0);
  EXPECT_EQ(problem("fifo.json"), "not a regular file");
  EXPECT_FALSE(json_file_text(dir.path("fifo.json")));
  dir.make_dir("dir.json");
  EXPECT_EQ(problem("dir.json"), "not a regular file");
  // One byte over the bound, which is 24 * 1024 * 1024 = 25165824.
  dir.write("big.json", std::string(kJsonMaxBytes + 1, ' '));
  EXPECT_EQ(problem("big.json"), "larger than 25165824 bytes");
  // A file that is too large gives an empty text, not an absent one. An empty text does not parse,
  // so a reader can tell this file from a missing one.
  EXPECT_EQ(json_file_text(dir.path("big.json")), "");
  // Exactly at the bound: the blanks and the two braces add up to kJsonMaxBytes, and the file is
  // read whole.
  dir.write("big.json", std::string(kJsonMaxBytes - 2, ' ') + "{}");
  EXPECT_EQ(problem("big.json"), "none");
  EXPECT_EQ(json_file_text(dir.path("big.json"))->size(), kJsonMaxBytes);
}

}  // namespace
