#include "netstatus/connection_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbsdata/networks.h"
#include "capture.h"
#include "console/clock.h"
#include "door/drop_file.h"
#include "netstatus/contacts.h"
#include "netstatus/load_status.h"
#include "temp_dir.h"

namespace {

constexpr int64_t kNow = 1'800'000'000;

std::vector<uint8_t> contact(uint16_t node, int32_t connect, int32_t transfer, int32_t attempt,
                             int32_t pending) {
  std::vector<uint8_t> r(34, 0x5A);  // the unread ranges hold noise
  put_u16(r, 0, node);
  put_u32(r, 10, static_cast<uint32_t>(connect));
  put_u32(r, 14, static_cast<uint32_t>(transfer));
  put_u32(r, 18, static_cast<uint32_t>(attempt));
  put_u32(r, 30, static_cast<uint32_t>(pending));
  return r;
}

class OneNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    drop_info = DropInfo{};  // colour off
    std::vector<uint8_t> record(100, 0);
    put_text(record, 1, "Testnet");
    put_text(record, 17, dir.dir());
    put_u16(record, 86, 1);
    set_network_table(record, true);
    set_clock_for_testing(kNow, LocalClock{6, 12, 0});
  }
  void TearDown() override {
    clear_network_table();
    clear_clock_for_testing();
  }
  std::string report() {
    Capture capture;
    EXPECT_TRUE(show_connection_status());
    return capture.text();
  }
  NetworkEntry& net() { return network_table[0]; }
  TempDir dir;
};

TEST_F(OneNetwork, ContactRecordsAreWholeRecordsInFileOrder) {
  struct Case {
    std::size_t size;
    int32_t records;
  } cases[] = {{0, 0}, {33, 0}, {34, 1}, {67, 1}, {68, 2}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    for (uint16_t node = 1; bytes.size() < c.size; ++node) {
      std::vector<uint8_t> r = contact(node, 0, 0, 0, 1);
      bytes.insert(bytes.end(), r.begin(), r.end());
    }
    bytes.resize(c.size);
    dir.write("CONTACT.NET", bytes);
    ASSERT_EQ(load_contacts(net(), dir.path("CONTACT.NET")), LoadStatus::loaded);
    EXPECT_TRUE(net().contact_table) << c.size;  // loaded, even without a record
    ASSERT_EQ(net().contact_count, c.records) << c.size;
    for (int32_t i = 0; i < c.records; ++i) {
      EXPECT_EQ(contact_node_number(net().contact_table.get()[i]), i + 1);
    }
  }
  free_contacts();
  EXPECT_FALSE(net().contact_table);
  EXPECT_EQ(net().contact_count, 0);
}

TEST_F(OneNetwork, ContactFieldsAtTheirOffsets) {
  dir.write("CONTACT.NET", contact(0xBEEF, 11, -22, 33, -44));
  ASSERT_EQ(load_contacts(net(), dir.path("CONTACT.NET")), LoadStatus::loaded);
  const ContactEntry& c = net().contact_table.get()[0];
  EXPECT_EQ(contact_node_number(c), 0xBEEF);
  EXPECT_EQ(contact_last_connect(c), 11);
  EXPECT_EQ(contact_last_transfer(c), -22);
  EXPECT_EQ(contact_last_attempt(c), 33);
  EXPECT_EQ(contact_bytes_pending(c), -44);
}

TEST_F(OneNetwork, TablesAreReadOnceAndMissingOnesRetried) {
  dir.write("CONTACT.NET", contact(5, kNow - 90061, 0, kNow + 10, 700));
  // No CALLOUT.NET yet: no row, and the table stays absent.
  EXPECT_EQ(report(),
            "\n\r"
            " Net     Bytes              Time       Since       Last       \r\n"
            " Node   Pending      Connect          Transfer         Attempt\r\n"
            "--NONE--\r\n");
  EXPECT_FALSE(net().call_out_table);
  EXPECT_TRUE(net().contact_table);

  dir.write("CALLOUT.NET", "@5\r\n");
  dir.write("DEAD.NET", "12345");
  const std::string rows =
      "\n\r"
      " Net     Bytes              Time       Since       Last       \r\n"
      " Node   Pending      Connect          Transfer         Attempt\r\n"
      "*    5      700   1 days  1:01:01       - NEVER -    Time corrupted\r\n";
  EXPECT_EQ(report(), rows + "  DEAD        5\r\n\r\n");

  // Once loaded, the tables are kept; DEAD.NET is measured every time.
  dir.write("CALLOUT.NET", "@6\r\n");
  dir.write("CONTACT.NET", contact(6, 0, 0, 0, 1));
  dir.write("DEAD.NET", "");
  EXPECT_EQ(report(), rows + "  DEAD        0\r\n\r\n");
}

TEST(ConnectionReport, NetworksWithoutANodeOfTheirOwn) {
  drop_info = DropInfo{};
  auto report_for = [](int networks) {
    std::vector<uint8_t> file(static_cast<std::size_t>(networks) * 100, 0);
    for (int i = 0; i < networks; ++i)
      put_text(file, static_cast<std::size_t>(i) * 100 + 17, "/nonexistent/");
    set_network_table(file, true);
    Capture capture;
    EXPECT_TRUE(show_connection_status());
    std::string text = capture.text();
    clear_network_table();
    return text;
  };
  // A single network without a node: not even the headings.
  EXPECT_EQ(report_for(1), "");
  EXPECT_EQ(report_for(3),
            "\n\r"
            "  Network   Net     Bytes              Time       Since       Last       \r\n"
            "    Name    Node   Pending      Connect          Transfer         Attempt\r\n"
            "--NONE--\r\n");
}

TEST(TableMemory, CountsBeyond32BitsAreReportedNotWrapped) {
  Capture capture;
  EXPECT_EQ(alloc_records(int64_t{INT32_MAX} - 1, 29), nullptr);
  EXPECT_EQ(capture.text(), "\r\nNot enough memory, needed 62277025792 bytes.\r\n\r\n");
}

}  // namespace
