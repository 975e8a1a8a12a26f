#include "bbsdata/system_data.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bbsdata/json_file.h"
#include "support/board.h"
#include "support/bytes.h"
#include "support/decoded.h"

namespace {

TEST(SystemConfig, FieldsAtTheirOffsets) {
  Bytes c(5660);
  c.text(204, "C:\\WWIV\\DATA\\").text(772, "Crypt").text(836, "Morgrath");
  c.u16(954, 1234).u16(976, 500).u16(982, 1080).u16(984, 1380).u16(986, 210);
  c.u16(4702, 120).u16(4704, 240);
  SystemConfig d = decode_system_config(c);
  EXPECT_EQ(d.cfg_data_dir, "C:\\WWIV\\DATA\\");
  EXPECT_EQ(d.system_name, "Crypt");
  EXPECT_EQ(d.sysop_name, "Morgrath");
  EXPECT_EQ(d.cfg_node_number, 1234);
  EXPECT_EQ(d.max_users, 500);
  EXPECT_EQ(d.chat_start, 1080);
  EXPECT_EQ(d.chat_end, 1380);
  EXPECT_EQ(d.event_time, 210);
  EXPECT_EQ(d.net_start, 120);
  EXPECT_EQ(d.net_end, 240);
}

TEST(SystemStatus, FieldsAtTheirOffsets) {
  Bytes s(151);
  s.text(0, "12/22/26").text(9, "12/21/26").text(53, "12/01/26");
  s.u16(71, 71).u16(75, 75).u16(77, 77).u16(79, 79).u16(81, 81).u16(83, 83).u16(85, 85);
  s.u32(94, 4000000000u).u16(100, 422).u16(102, 38);
  SystemStatus d = decode_system_status(s);
  EXPECT_EQ(d.today_date, "12/22/26");
  EXPECT_EQ(d.last_active_date, "12/21/26");
  EXPECT_EQ(d.gfiles_date, "12/01/26");
  EXPECT_EQ(d.total_users, 71);
  EXPECT_EQ(d.calls_today, 75);
  EXPECT_EQ(d.posts_today, 77);
  EXPECT_EQ(d.email_today, 79);
  EXPECT_EQ(d.feedback_today, 81);
  EXPECT_EQ(d.uploads_today, 83);
  EXPECT_EQ(d.active_minutes_today, 85);
  EXPECT_EQ(d.total_calls, 4000000000u);
  EXPECT_EQ(d.bbs_version, 422);
  EXPECT_EQ(d.net_version, 38);
}

TEST(SystemRecords, ShortAndUnterminated) {
  // A short file leaves the rest zero; a text without its NUL ends at the
  // end of the record, never beyond.
  Bytes s(60);
  s.text(0, "123456789").text(9, std::string(51, 'x'));
  SystemStatus st = decode_system_status(s);
  EXPECT_EQ(st.today_date, "123456789");
  EXPECT_EQ(st.last_active_date, std::string(51, 'x'));  // runs on to the first zero byte
  EXPECT_EQ(st.gfiles_date, std::string(7, 'x'));
  EXPECT_EQ(st.total_calls, 0u);

  Bytes full(151);
  full.text(53, std::string(98, 'g'));
  EXPECT_EQ(decode_system_status(full).gfiles_date, std::string(98, 'g'));

  Bytes c(6000);
  c.text(5600, std::string(400, 'z'));  // bytes past the record are ignored
  c.text(836, std::string(5660 - 836, 's'));
  SystemConfig cfg = decode_system_config(c);
  EXPECT_EQ(cfg.sysop_name.size(), 5660u - 836u);
  EXPECT_EQ(decode_system_config({}).system_name, "");
}

TEST(ConfigJson, MembersAsWwivWritesThem) {
  const std::string text = R"({
    "version": 1,
    "config": {
        "header": {"config_revision_number": 6},
        "datadir": "data",
        "systemname": "Vethrask Test BBS",
        "sysopname": "Mara Voss",
        "sysoplowtime": 1230,
        "sysophightime": 1395,
        "maxusers": 200
    }
})";
  SystemConfig c = decoded_or_default(decode_config_json, text);
  EXPECT_EQ(c.cfg_data_dir, "data");
  EXPECT_EQ(c.system_name, "Vethrask Test BBS");
  EXPECT_EQ(c.sysop_name, "Mara Voss");
  EXPECT_EQ(c.max_users, 200);
  EXPECT_EQ(c.chat_start, 1230);
  EXPECT_EQ(c.chat_end, 1395);
  EXPECT_EQ(c.cfg_node_number, 0);
  EXPECT_EQ(c.event_time, 0);
  EXPECT_EQ(c.net_start, 0);
  EXPECT_EQ(c.net_end, 0);
}

TEST(ConfigJson, AWrongMemberLeavesOnlyItsField) {
  // Each case spoils one member; the others are still read.
  struct Case {
    const char* members;
    std::string SystemConfig::*text;
    uint16_t SystemConfig::*number;
  } cases[] = {
      {R"("systemname": 7)", &SystemConfig::system_name, nullptr},
      {R"("sysopname": null)", &SystemConfig::sysop_name, nullptr},
      {R"("datadir": ["data"])", &SystemConfig::cfg_data_dir, nullptr},
      {R"("maxusers": 65536)", nullptr, &SystemConfig::max_users},
      {R"("maxusers": -1)", nullptr, &SystemConfig::max_users},
      {R"("maxusers": 200.0)", nullptr, &SystemConfig::max_users},
      {R"("sysoplowtime": "1230")", nullptr, &SystemConfig::chat_start},
      {R"("sysophightime": true)", nullptr, &SystemConfig::chat_end},
  };
  const std::string good = R"("systemname": "S", "sysopname": "O", "datadir": "d",
      "maxusers": 9, "sysoplowtime": 10, "sysophightime": 65535)";
  for (const Case& c : cases) {
    // The first of two members with one name wins, as in WWIV's reader.
    SystemConfig d = decoded_or_default(
        decode_config_json, std::string(R"({"config": {)") + c.members + ", " + good + "}}");
    SystemConfig want;
    want.system_name = "S";
    want.sysop_name = "O";
    want.cfg_data_dir = "d";
    want.max_users = 9;
    want.chat_start = 10;
    want.chat_end = 65535;
    if (c.text != nullptr) want.*c.text = "";
    if (c.number != nullptr) want.*c.number = 0;
    EXPECT_EQ(d.system_name, want.system_name) << c.members;
    EXPECT_EQ(d.sysop_name, want.sysop_name) << c.members;
    EXPECT_EQ(d.cfg_data_dir, want.cfg_data_dir) << c.members;
    EXPECT_EQ(d.max_users, want.max_users) << c.members;
    EXPECT_EQ(d.chat_start, want.chat_start) << c.members;
    EXPECT_EQ(d.chat_end, want.chat_end) << c.members;
  }
}

// The header's version, to its leading digits and dots.
TEST(ConfigJson, TheVersionThatWroteIt) {
  const std::pair<const char*, const char*> cases[] = {
      {R"("written_by_wwiv_version": "5.9.0.3759")", "5.9.0.3759"},
      {R"("written_by_wwiv_version": "5.9.0development")", "5.9.0"},
      {R"("written_by_wwiv_version": "5.9.0.development")", "5.9.0"},
      {R"("written_by_wwiv_version": "5.10.0.4021 beta")", "5.10.0.4021"},
      {R"("written_by_wwiv_version": "development")", ""},
      {R"("written_by_wwiv_version": "[2J5.9")", ""},
      {R"("written_by_wwiv_version": 5.9)", ""},
      {R"("written_by_wwiv_num_version": 520)", ""},
  };
  for (const auto& [member, want] : cases) {
    const std::string text = std::string(R"({"config": {"header": {)") + member + "}}}";
    EXPECT_EQ(decoded_or_default(decode_config_json, text).written_by_version, want) << member;
  }
  // Only in config's own header.
  EXPECT_EQ(decoded_or_default(decode_config_json,
                               R"({"header": {"written_by_wwiv_version": "5.9.0"}, "config": {}})")
                .written_by_version,
            "");
}

// Whether config.json's text reads, and if not why and where.
TEST(ConfigJson, DecodedWithTheReasonItDoesNot) {
  std::string many = "[";
  for (std::size_t i = 0; i < kJsonMaxValues; ++i) many += "0,";
  many.back() = ']';
  const std::pair<std::string, const char*> cases[] = {
      {R"({"config": {"systemname": "S"}})", ""},
      {"{\n  \"config\": {\n    \"systemname\": \"S\",\n",
       "does not parse: it ends at line 4 before the JSON does"},
      {"", "does not parse: it ends at line 1 before the JSON does"},
      {"{\"config\": {}}\n\n  x", "does not parse: a fault at line 3"},
      {"{\"config\": {\"systemname\": \"S\x81\",\n \"maxusers\": 1 2}}",
       "does not parse: a fault at line 2"},
      {"{\"config\": " + std::string(70, '[') + std::string(70, ']') + "}",
       "does not parse: it nests deeper than 64 levels"},
      {"{\"config\": {}, \"x\": " + many + "}",
       "does not parse: it holds more than 1048576 values"},
      {R"({"Config": {"systemname": "S"}})", "has no \"config\" object"},
      {R"({"config": "S"})", "has no \"config\" object"},
  };
  for (const auto& [text, want] : cases) {
    SystemConfig config;
    std::string err;
    const bool read = decode_config_json(text, &config, &err);
    EXPECT_EQ(read, *want == '\0') << text.substr(0, 60);
    EXPECT_EQ(read ? "" : err, want) << text.substr(0, 60);
    EXPECT_EQ(config.system_name, read ? "S" : "") << text.substr(0, 60);
  }
}

TEST(ConfigJson, NoConfigurationLeavesEveryFieldEmpty) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string cases[] = {
      "",
      "{",
      R"({"config": {"systemname": "S",)",
      R"({"config": "S"})",
      R"({"Config": {"systemname": "S"}})",
      R"([{"config": {"systemname": "S"}}])",
      R"({"config": {"systemname": "S"}} trailing)",
      R"({"config": {"systemname": "S"}, "x": )" + deep + "}",
  };
  for (const std::string& text : cases) {
    SystemConfig c = decoded_or_default(decode_config_json, text);
    EXPECT_EQ(c.system_name, "") << text.substr(0, 40);
    EXPECT_EQ(c.cfg_data_dir, "");
    EXPECT_EQ(c.max_users, 0);
  }
  // A NUL inside a text ends it, as it would in CONFIG.DAT.
  EXPECT_EQ(decoded_or_default(decode_config_json, R"({"config": {"systemname": "A\u0000B"}})")
                .system_name,
            "A");
}

}  // namespace
