/*
 * Tests where the list of networks comes from and what each entry holds. The NetworkTable tests
 * cover the binary NETWORKS.DAT with its 100-byte records, and the default network made when there
 * is no whole record. The NetworkListRead tests put networks.json beside it and check which of the
 * two is used: the JSON if it parses, otherwise the binary table, with json_rejected telling a bad
 * file from an absent one. Both fixtures write real files into a TestBoard folder before loading.
 */
#include "bbsdata/networks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbsdata/host_paths.h"
#include "bbsdata/json_file.h"
#include "bbsdata/system_data.h"
#include "support/board.h"

namespace {

// googletest builds a new fixture object for each test, so each starts with its own TestBoard and
// no NETWORKS.DAT left from another.
class NetworkTable : public ::testing::Test {
 protected:
  void write_networks(const Bytes& bytes) { dir.write("NETWORKS.DAT", bytes); }
  // The table as load_system_data loads it, for a configuration whose data
  // dir is the test's folder and whose node number is default_node.
  std::vector<NetworkEntry> load(uint16_t default_node = 42) {
    return load_network_table(dir.path("NETWORKS.DAT"), dir.bbs_dir(), default_node);
  }
  TestBoard dir;
};

TEST_F(NetworkTable, DefaultNetworkWithoutAWholeRecord) {
  // 99 bytes is one short of a record, so it must count as no record at all, like an empty or
  // absent file.
  for (int size : {-1, 0, 99}) {  // -1: no file at all
    SCOPED_TRACE(size);
    if (size >= 0) write_networks(Bytes(static_cast<std::size_t>(size), 'x'));
    std::vector<NetworkEntry> table = load();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].net_name, "WWIVnet");
    EXPECT_EQ(table[0].net_dir, dir.bbs_dir());
    EXPECT_EQ(table[0].node_number, 42);
  }
  // The 99-byte file of the last pass is still there, so this is the default entry again. A node
  // number of 0 is passed on as it is.
  EXPECT_EQ(load(0)[0].node_number, 0);
}

TEST_F(NetworkTable, DefaultKeepsALongDataDirectoryWhole) {
  // With its slash this makes 91 characters, more than the 69 a record's directory field holds.
  // The default entry has to keep them all, though an entry from the file could not.
  std::string long_dir(90, 'd');
  std::vector<NetworkEntry> table =
      load_network_table(dir.path("NETWORKS.DAT"), long_dir + "/", 42);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].net_dir, long_dir + "/");
}

TEST_F(NetworkTable, RecordsFromTheFile) {
  // The blanks after the name test the cut at the first blank, which also turns "Fido Net" into
  // "Fido". The node number 0 must stay 0: the default of 42 is for the made-up entry and does not
  // fill gaps in records.
  Bytes file = network_record("WWIVnet     ", "net/wwiv/", 0);
  // Reserved bytes full of noise must not look like loaded tables.
  for (std::size_t i = 88; i < 100; ++i) file.u8(i, 0xFF);
  file.append(network_record("Fido Net", "net/fido/", 3001));
  file.resize(250, 'z');  // a partial third record is ignored
  write_networks(file);
  std::vector<NetworkEntry> table = load();

  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].net_name, "WWIVnet");
  EXPECT_EQ(table[0].net_dir, "net/wwiv/");
  EXPECT_EQ(table[0].node_number, 0);
  EXPECT_EQ(table[1].net_name, "Fido");
  EXPECT_EQ(table[1].net_dir, "net/fido/");
  EXPECT_EQ(table[1].node_number, 3001);
  // The bytes decode alike without the file.
  std::vector<NetworkEntry> decoded = decode_network_table(file, "unused/", 42);
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded[1].net_name, "Fido");
  EXPECT_EQ(decoded[1].node_number, 3001);
}

TEST_F(NetworkTable, ExactlyOneRecordMakesNoDefault) {
  write_networks(network_record("Onenet", "net/one/", 7));
  std::vector<NetworkEntry> table = load();
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].net_name, "Onenet");
  EXPECT_EQ(table[0].node_number, 7);
}

TEST_F(NetworkTable, UnterminatedTextsStayInTheirFields) {
  // The number would run into the directory if the texts were not cut.
  write_networks(network_record(std::string(16, 'N'), std::string(69, 'D'), 0x4141));
  std::vector<NetworkEntry> table = load();
  EXPECT_EQ(table[0].net_name, std::string(16, 'N'));
  EXPECT_EQ(table[0].net_dir, std::string(69, 'D'));
  EXPECT_EQ(table[0].node_number, 0x4141);
}

TEST_F(NetworkTable, AtMost127Networks) {
  Bytes file;
  for (int i = 0; i < 130; ++i) {
    file.append(network_record("n" + std::to_string(i), "d/", static_cast<uint16_t>(i + 1)));
  }
  write_networks(file);
  std::vector<NetworkEntry> table = load();
  ASSERT_EQ(table.size(), 127u);
  // Index 126 holding n126 shows that the first 127 records are kept in file order and the last
  // three dropped.
  EXPECT_EQ(table[126].net_name, "n126");
}

}  // namespace

namespace {

TEST_F(NetworkTable, TypeByteOfEachRecord) {
  Bytes file;
  const uint8_t types[] = {0, 1, 2, 3, 4, 255};
  // Byte 0 of a record is its type. Values 4 and 255 stand for types the table does not know, and
  // these become wwivnet.
  for (uint8_t type : types) file.append(network_record("n", "d/", 1).u8(0, type));
  const std::vector<NetworkEntry> table = decode_network_table(file, "", 0);
  const NetworkType want[] = {NetworkType::wwivnet, NetworkType::ftn,     NetworkType::internet,
                              NetworkType::news,    NetworkType::wwivnet, NetworkType::wwivnet};
  // Must stop the test on a mismatch, since the loop below indexes want by the table's size.
  ASSERT_EQ(table.size(), std::size(want));
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].type, want[i]) << i;
    EXPECT_EQ(table[i].fido_address, "");  // NETWORKS.DAT holds no address
  }
}

// What a run reads as its network list, with a stale NETWORKS.DAT always
// beside networks.json (as after a networks.json edited since wwivconfig).
class NetworkListRead : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("NETWORKS.DAT", network_record("Stale", "stale/", 3));
    // Has to be set before add_config_paths, which builds the network paths from it.
    // make_host_paths gets an empty folder here, so the data directory can come from nowhere else.
    config.cfg_data_dir = dir.bbs_dir();
    config.cfg_node_number = 42;
    paths = make_host_paths("");
    add_config_paths(paths, config);
  }
  ::NetworkList load() { return load_network_list(paths, config); }
  TestBoard dir;
  SystemConfig config;
  HostPaths paths;
};

// The expected fields of one NetworkEntry. Each case lists them in file order, including those for
// entries that are no objects.
struct Want {
  std::string name, dir;
  uint16_t node;
  NetworkType type;
  std::string address, outbound;
};

// A bad member falls back to its default without dropping its entry or the file: sysnum 65535 is
// kept, while 65536, -1, 1.0 and "7" all give 0. The "fido" object counts for entries of type fido
// alone, so the wwivnet entry with an address keeps it empty. The type "news" gives wwivnet here,
// unlike type byte 3 in NETWORKS.DAT.
TEST_F(NetworkListRead, NetworksJsonWhenItParses) {
  const std::string long_dir = "/" + std::string(300, 'd') + "/";
  struct Case {
    const char* what;
    std::string text;
    std::vector<Want> want;
  } cases[] = {
      {"WWIV's own, relative and absolute dirs",
       R"({"networks": [
           {"type": "wwivnet", "name": "TestNet", "dir": "testnet/", "sysnum": 1, "uuid": "x"},
           {"type": "fido", "name": "fsxNet", "dir": "/srv/wwiv/fsxnet/", "sysnum": 1,
            "fido": {"fido_address": "21:4/158@fsxnet", "outbound_dir": "out/", "inbound_dir": "in/"}},
           {"type": "internet", "name": "Internet", "dir": "/srv/wwiv/internet/", "sysnum": 0},
           {"type": "wwivnet", "name": "Usenet", "dir": "usenet", "sysnum": 0}]})",
       {{"TestNet", "testnet/", 1, NetworkType::wwivnet, "", ""},
        {"fsxNet", "/srv/wwiv/fsxnet/", 1, NetworkType::ftn, "21:4/158@fsxnet", "out/"},
        {"Internet", "/srv/wwiv/internet/", 0, NetworkType::internet, "", ""},
        {"Usenet", "usenet", 0, NetworkType::wwivnet, "", ""}}},
      {"missing members and entries that are no objects",
       R"({"networks": [{}, 7, {"type": "fido"}, {"type": "fido", "fido": {}}]})",
       {{"", "", 0, NetworkType::wwivnet, "", ""},
        {"", "", 0, NetworkType::wwivnet, "", ""},
        {"", "", 0, NetworkType::ftn, "", ""},
        {"", "", 0, NetworkType::ftn, "", ""}}},
      {"members of the wrong type",
       R"({"networks": [
           {"type": 1, "name": 5, "dir": true, "sysnum": "7"},
           {"type": "fido", "name": ["x"], "dir": {}, "sysnum": -1, "fido": "21:1/1"},
           {"type": "fido", "name": "N", "sysnum": 1.0, "fido": {"fido_address": 21, "outbound_dir": []}},
           {"type": "news", "name": "N", "sysnum": 65536},
           {"type": "wwivnet", "name": "N", "sysnum": 65535,
            "fido": {"fido_address": "1:1/1", "outbound_dir": "out/"}}]})",
       {{"", "", 0, NetworkType::wwivnet, "", ""},
        {"", "", 0, NetworkType::ftn, "", ""},
        {"N", "", 0, NetworkType::ftn, "", ""},
        {"N", "", 0, NetworkType::wwivnet, "", ""},
        {"N", "", 65535, NetworkType::wwivnet, "", ""}}},
      {"a name cut at its first blank, a directory of any length",
       R"({"networks": [{"name": "Fido Net", "dir": ")" + long_dir +
           R"(", "sysnum": 2}, {"name": "A_Name_Far_Longer_Than_Fifteen", "sysnum": 3}]})",
       {{"Fido", long_dir, 2, NetworkType::wwivnet, "", ""},
        {"A_Name_Far_Longer_Than_Fifteen", "", 3, NetworkType::wwivnet, "", ""}}},
      {"terminal controls in the texts shown, not in the directory",
       R"({"networks": [{"type": "fido", "name": "Ev\u001b[2Jil", "dir": "d\u0007/", "sysnum": 1,
           "fido": {"fido_address": "21:4/1\u009b\u007f", "outbound_dir": "o\u0001/"}}]})",
       {{"Ev?[2Jil", "d\a/", 1, NetworkType::ftn, "21:4/1\xc2\x9b?", "o\x01/"}}},
      {"an empty list: the default network",
       R"({"networks": []})",
       {{"WWIVnet", "", 42, NetworkType::wwivnet, "", ""}}},
  };
  // Index 5 is the empty-list case, whose directory is the test's own folder and so is known only
  // at run time. A case added before it must move this index along.
  cases[5].want[0].dir = dir.bbs_dir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("networks.json", c.text);
    const ::NetworkList list = load();
    // Checked for every case, because even a list full of wrong types counts as parsed and must
    // not bring back the stale table.
    EXPECT_EQ(list.source, NetworkSource::networks_json);
    EXPECT_FALSE(list.json_rejected);
    ASSERT_EQ(list.networks.size(), c.want.size());
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      const NetworkEntry& n = list.networks[i];
      const Want& w = c.want[i];
      EXPECT_EQ(n.net_name, w.name) << i;
      EXPECT_EQ(n.net_dir, w.dir) << i;
      EXPECT_EQ(n.node_number, w.node) << i;
      EXPECT_EQ(n.type, w.type) << i;
      EXPECT_EQ(n.fido_address, w.address) << i;
      EXPECT_EQ(n.outbound_dir, w.outbound) << i;
    }
  }
}

TEST_F(NetworkListRead, NetworksDatWhenNetworksJsonDoesNotParse) {
  std::string many_objects = R"({"networks": [)";
  // A megabyte of objects: a parse that took the square of their number
  // would hold the test for minutes.
  while (many_objects.size() < (std::size_t{1} << 20)) many_objects += "{},";
  std::string too_many_values = R"({"networks": [)";
  // The loop adds kJsonMaxValues zeros and the line after it one more, so the list alone is past
  // the limit though its syntax is sound.
  for (std::size_t i = 0; i < kJsonMaxValues; ++i) too_many_values += "0,";
  too_many_values += "0]}";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut short", R"({"networks": [{"name": "A")"},
      {"no networks array", R"({"nets": []})"},
      {"networks not an array", R"({"networks": {"name": "A"}})"},
      {"a list at the top", R"([{"name": "A"}])"},
      {"deeply nested",
       R"({"networks": [)" + std::string(100000, '[') + std::string(100000, ']') + "]}"},
      {"past the size read", std::string(kJsonMaxBytes, ' ') + R"({"networks": []})"},
      {"many objects, cut short", many_objects},
      {"more values than are built", too_many_values},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("networks.json", c.text);
    const ::NetworkList list = load();
    EXPECT_EQ(list.source, NetworkSource::networks_dat);
    // Tells the caller that a networks.json was there but could not be used. The stale entry alone
    // would not show that.
    EXPECT_TRUE(list.json_rejected);
    ASSERT_EQ(list.networks.size(), 1u);
    EXPECT_EQ(list.networks[0].net_name, "Stale");
  }
  // Those many objects, whole: the first 127 are the list.
  many_objects.back() = ']';
  // The built text ended in a comma, which has just become the closing bracket, so one brace
  // completes the object. The same bulk that was rejected when cut short now parses, and its
  // surplus entries are dropped.
  dir.write("networks.json", many_objects + "}");
  EXPECT_EQ(load().networks.size(), static_cast<std::size_t>(kMaxNetworks));

  // No networks.json, or a folder in its place: NETWORKS.DAT, nothing rejected.
  for (bool folder : {false, true}) {
    // The good file of the step above must go first, or the first pass would read it and the
    // second could not put a folder in its place.
    dir.remove("networks.json");
    if (folder) dir.make_dir("networks.json");
    const ::NetworkList list = load();
    EXPECT_EQ(list.source, NetworkSource::networks_dat);
    EXPECT_FALSE(list.json_rejected);
    EXPECT_EQ(list.networks[0].net_name, "Stale");
  }
}

}  // namespace
