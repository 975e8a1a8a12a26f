#include "bbsdata/networks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbsdata/system_data.h"
#include "temp_dir.h"

namespace {

std::vector<uint8_t> network_record(const std::string& name, const std::string& dir,
                                    uint16_t node) {
  std::vector<uint8_t> r(100, 0);
  put_text(r, 1, name);
  put_text(r, 17, dir);
  put_u16(r, 86, node);
  return r;
}

class NetworkTable : public ::testing::Test {
 protected:
  void SetUp() override {
    system_config = SystemConfig{};
    system_config.cfg_data_dir = dir.dir();
    system_config.cfg_node_number = 42;
  }
  void TearDown() override {
    clear_network_table();
    system_config = SystemConfig{};
  }
  void write_networks(const std::vector<uint8_t>& bytes) { dir.write("NETWORKS.DAT", bytes); }
  TempDir dir;
};

TEST_F(NetworkTable, DefaultNetworkWithoutAWholeRecord) {
  for (int size : {-1, 0, 99}) {  // -1: no file at all
    SCOPED_TRACE(size);
    if (size >= 0) write_networks(std::vector<uint8_t>(static_cast<std::size_t>(size), 'x'));
    load_network_table(dir.path("NETWORKS.DAT"));
    ASSERT_EQ(network_count, 1);
    EXPECT_EQ(network_table[0].net_name, "WWIVnet");
    EXPECT_EQ(network_table[0].net_dir, dir.dir());
    EXPECT_EQ(network_table[0].node_number, 42);
    EXPECT_EQ(current_node, 42);
    EXPECT_STREQ(current_net_name, "WWIVnet");
  }
  system_config.cfg_node_number = 0;
  load_network_table(dir.path("NETWORKS.DAT"));
  EXPECT_EQ(current_node, 0);
}

TEST_F(NetworkTable, DefaultKeepsALongDataDirectoryWhole) {
  std::string long_dir(90, 'd');
  system_config.cfg_data_dir = long_dir + "/";
  load_network_table(dir.path("NETWORKS.DAT"));
  EXPECT_EQ(std::string(current_net_dir), long_dir + "/");
}

TEST_F(NetworkTable, RecordsFromTheFile) {
  std::vector<uint8_t> file = network_record("WWIVnet     ", "net/wwiv/", 0);
  // Reserved bytes full of noise must not look like loaded tables.
  for (std::size_t i = 88; i < 100; ++i) file[i] = 0xFF;
  std::vector<uint8_t> second = network_record("Fido Net", "net/fido/", 3001);
  file.insert(file.end(), second.begin(), second.end());
  file.resize(250, 'z');  // a partial third record is ignored
  write_networks(file);
  load_network_table(dir.path("NETWORKS.DAT"));

  ASSERT_EQ(network_count, 2);
  EXPECT_EQ(network_table[0].net_name, "WWIVnet");
  EXPECT_EQ(network_table[1].net_name, "Fido");
  EXPECT_EQ(network_table[1].net_dir, "net/fido/");
  EXPECT_EQ(network_table[1].node_number, 3001);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(network_table[i].call_out_table);
    EXPECT_FALSE(network_table[i].contact_table);
    EXPECT_EQ(network_table[i].call_out_count, 0);
    EXPECT_EQ(network_table[i].contact_count, 0);
  }
  // Entry 0 is selected even though its node is 0 and a later one has one.
  EXPECT_EQ(current_network, 0);
  EXPECT_EQ(current_node, 0);
  EXPECT_STREQ(current_net_dir, "net/wwiv/");

  select_network(1);
  EXPECT_EQ(current_node, 3001);
  EXPECT_STREQ(current_net_name, "Fido");
  select_network(-1);
  select_network(2);
  EXPECT_EQ(current_network, 1);
  EXPECT_EQ(current_node, 3001);
}

TEST_F(NetworkTable, ExactlyOneRecordMakesNoDefault) {
  write_networks(network_record("Onenet", "net/one/", 7));
  load_network_table(dir.path("NETWORKS.DAT"));
  ASSERT_EQ(network_count, 1);
  EXPECT_EQ(network_table[0].net_name, "Onenet");
  EXPECT_EQ(current_node, 7);
}

TEST_F(NetworkTable, UnterminatedTextsStayInTheirFields) {
  std::vector<uint8_t> r(100, 0);
  put_text(r, 1, std::string(16, 'N'));
  put_text(r, 17, std::string(69, 'D'));
  put_u16(r, 86, 0x4141);  // would run into the directory if it were not cut
  write_networks(r);
  load_network_table(dir.path("NETWORKS.DAT"));
  EXPECT_EQ(network_table[0].net_name, std::string(16, 'N'));
  EXPECT_EQ(network_table[0].net_dir, std::string(69, 'D'));
  EXPECT_EQ(network_table[0].node_number, 0x4141);
}

TEST_F(NetworkTable, AtMost127Networks) {
  std::vector<uint8_t> file;
  for (int i = 0; i < 130; ++i) {
    std::vector<uint8_t> r =
        network_record("n" + std::to_string(i), "d/", static_cast<uint16_t>(i + 1));
    file.insert(file.end(), r.begin(), r.end());
  }
  write_networks(file);
  load_network_table(dir.path("NETWORKS.DAT"));
  ASSERT_EQ(network_count, 127);
  EXPECT_EQ(network_table[126].net_name, "n126");
}

}  // namespace
