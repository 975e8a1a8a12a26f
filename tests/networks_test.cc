#include "bbsdata/networks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  void write_networks(const std::vector<uint8_t>& bytes) { dir.write("NETWORKS.DAT", bytes); }
  // The table as load_system_data loads it, for a configuration whose data
  // dir is the test's folder and whose node number is default_node.
  std::vector<NetworkEntry> load(uint16_t default_node = 42) {
    return load_network_table(dir.path("NETWORKS.DAT"), dir.dir(), default_node);
  }
  TempDir dir;
};

TEST_F(NetworkTable, DefaultNetworkWithoutAWholeRecord) {
  for (int size : {-1, 0, 99}) {  // -1: no file at all
    SCOPED_TRACE(size);
    if (size >= 0) write_networks(std::vector<uint8_t>(static_cast<std::size_t>(size), 'x'));
    std::vector<NetworkEntry> table = load();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].net_name, "WWIVnet");
    EXPECT_EQ(table[0].net_dir, dir.dir());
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
  std::vector<uint8_t> file = network_record("WWIVnet     ", "net/wwiv/", 0);
  // Reserved bytes full of noise must not look like loaded tables.
  for (std::size_t i = 88; i < 100; ++i) file[i] = 0xFF;
  std::vector<uint8_t> second = network_record("Fido Net", "net/fido/", 3001);
  file.insert(file.end(), second.begin(), second.end());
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
    EXPECT_FALSE(table[i].call_out_table);
    EXPECT_FALSE(table[i].contact_table);
    EXPECT_EQ(table[i].call_out_count, 0);
    EXPECT_EQ(table[i].contact_count, 0);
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
  std::vector<uint8_t> r(100, 0);
  put_text(r, 1, std::string(16, 'N'));
  put_text(r, 17, std::string(69, 'D'));
  put_u16(r, 86, 0x4141);  // would run into the directory if it were not cut
  write_networks(r);
  std::vector<NetworkEntry> table = load();
  EXPECT_EQ(table[0].net_name, std::string(16, 'N'));
  EXPECT_EQ(table[0].net_dir, std::string(69, 'D'));
  EXPECT_EQ(table[0].node_number, 0x4141);
}

TEST_F(NetworkTable, AtMost127Networks) {
  std::vector<uint8_t> file;
  for (int i = 0; i < 130; ++i) {
    std::vector<uint8_t> r =
        network_record("n" + std::to_string(i), "d/", static_cast<uint16_t>(i + 1));
    file.insert(file.end(), r.begin(), r.end());
  }
  write_networks(file);
  std::vector<NetworkEntry> table = load();
  ASSERT_EQ(table.size(), 127u);
  EXPECT_EQ(table[126].net_name, "n126");
}

}  // namespace
