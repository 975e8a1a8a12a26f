#include "bbsdata/networks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board.h"

namespace {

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
  for (int size : {-1, 0, 99}) {  // -1: no file at all
    SCOPED_TRACE(size);
    if (size >= 0) write_networks(Bytes(static_cast<std::size_t>(size), 'x'));
    std::vector<NetworkEntry> table = load();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].net_name, "WWIVnet");
    EXPECT_EQ(table[0].net_dir, dir.bbs_dir());
    EXPECT_EQ(table[0].node_number, 42);
  }
  EXPECT_EQ(load(0)[0].node_number, 0);
}

TEST_F(NetworkTable, DefaultKeepsALongDataDirectoryWhole) {
  std::string long_dir(90, 'd');
  std::vector<NetworkEntry> table =
      load_network_table(dir.path("NETWORKS.DAT"), long_dir + "/", 42);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].net_dir, long_dir + "/");
}

TEST_F(NetworkTable, RecordsFromTheFile) {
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
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(table[i].call_out_table.loaded());
    EXPECT_FALSE(table[i].contact_table.loaded());
    EXPECT_EQ(table[i].call_out_table.count, 0);
    EXPECT_EQ(table[i].contact_table.count, 0);
  }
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
  EXPECT_EQ(table[126].net_name, "n126");
}

}  // namespace
