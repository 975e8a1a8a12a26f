#include "netstatus/connection_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bbsdata/networks.h"
#include "netstatus/call_out.h"
#include "netstatus/contacts.h"
#include "netstatus/network_tables.h"
#include "netstatus/pending_list.h"
#include "platform/clock.h"
#include "support/board.h"
#include "support/capture.h"
#include "text/color.h"

namespace {

constexpr int64_t kNow = 1'800'000'000;

// The unread ranges of each record hold noise.
Bytes contact(uint16_t node, int32_t connect, int32_t transfer, int32_t attempt, int32_t pending) {
  return contact_record(node, connect, transfer, attempt, pending);
}

class OneNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    set_color_flag(0);
    networks = decode_network_table(network_record("Testnet", dir.bbs_dir(), 1), "", 0);
    set_clock_for_testing(kNow, LocalClock{6, 12, 0});
  }
  void TearDown() override { clear_clock_for_testing(); }
  std::string report() {
    Capture capture;
    show_connection_status(networks);
    return capture.text();
  }
  NetworkEntry& net() { return networks[0]; }
  bool load() { return load_contacts(dir.path("CONTACT.NET"), tables.contacts, &err); }
  TestBoard dir;
  std::vector<NetworkEntry> networks;
  NetworkTables tables;
  std::string err;
};

TEST_F(OneNetwork, KeepsWholeRecordsWithBytesPendingInFileOrder) {
  struct Case {
    std::size_t size;
    std::vector<uint16_t> kept;
  } cases[] = {{0, {}}, {33, {}}, {34, {1}}, {67, {1}}, {68, {1}}, {102, {1, 3}}, {136, {1, 3, 4}}};
  for (const Case& c : cases) {
    Bytes bytes;
    for (uint16_t node = 1; bytes.size() < c.size; ++node) {
      bytes.append(contact(node, 0, 0, 0, node == 2 ? 0 : node));
    }
    bytes.resize(c.size);
    dir.write("CONTACT.NET", bytes);
    ASSERT_TRUE(load());
    EXPECT_TRUE(tables.contacts.loaded()) << c.size;  // loaded, even without a record
    ASSERT_EQ(tables.contacts.rows.size(), c.kept.size()) << c.size;
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_EQ(tables.contacts.records()[i].node_number, c.kept[i]) << c.size;
    }
  }
  // Read-only, as the door never writes it.
  ASSERT_EQ(chmod(dir.path("CONTACT.NET").c_str(), 0444), 0);
  EXPECT_TRUE(load());
  EXPECT_EQ(tables.contacts.rows.size(), 3u);
  // A load replaces what the table held, also when the file is gone.
  dir.remove("CONTACT.NET");
  EXPECT_TRUE(load());
  EXPECT_FALSE(tables.contacts.loaded());
  EXPECT_TRUE(tables.contacts.rows.empty());
}

// A file over its bound, or no regular file, is named in one line and its
// network has no rows; the other networks' rows and DEAD.NET lines are shown
// as ever, and the bound itself still reads.
TEST_F(OneNetwork, AFileItCannotReadWholeLeavesOnlyItsNetworkWithoutRows) {
  dir.make_dir("other");
  Bytes table = network_record("Testnet", dir.bbs_dir(), 1);
  table.append(network_record("Other", dir.path("other") + "/", 2));
  networks = decode_network_table(table, "", 0);
  dir.write("CALLOUT.NET", "@5\r\n");
  dir.write("other/CALLOUT.NET", "@6\r\n");
  dir.write("other/CONTACT.NET", contact(6, 0, 0, 0, 60));
  dir.write("DEAD.NET", "123");
  Bytes bound = contact(5, 0, 0, 0, 50);
  bound.resize(kContactMaxBytes);
  dir.write("CONTACT.NET", bound);
  const std::string headings =
      "\n\r"
      "  Network   Net     Bytes              Time       Since       Last       \r\n"
      "    Name    Node   Pending      Connect          Transfer         Attempt\r\n";
  const std::string other_rows =
      "* Other          6       60        - NEVER -        - NEVER -        - NEVER - \r\n"
      "  Testnet     DEAD        3\r\n\r\n";
  EXPECT_EQ(report(), headings +
                          "* Testnet        5       50        - NEVER -        - NEVER -        "
                          "- NEVER - \r\n" +
                          other_rows);

  bound.resize(kContactMaxBytes + 1);
  dir.write("CONTACT.NET", bound);
  EXPECT_EQ(report(), headings + "CONTACT.NET is larger than 4194304 bytes\r\n" + other_rows);

  dir.remove("CONTACT.NET");
  dir.make_dir("CONTACT.NET");
  EXPECT_EQ(report(), headings + "CONTACT.NET is not a regular file\r\n" + other_rows);
}

TEST_F(OneNetwork, ContactFieldsAtTheirOffsets) {
  dir.write("CONTACT.NET", contact(0xBEEF, 11, -22, 33, -44));
  ASSERT_TRUE(load());
  ASSERT_EQ(tables.contacts.rows.size(), 1u);
  const ContactEntry& c = tables.contacts.rows[0];
  EXPECT_EQ(c.node_number, 0xBEEF);
  EXPECT_EQ(c.last_connect, 11u);
  EXPECT_EQ(c.last_transfer, 0xFFFFFFEAu);  // unsigned: only 0 is never
  EXPECT_EQ(c.last_attempt, 33u);
  EXPECT_EQ(c.bytes_pending, -44);
}

TEST_F(OneNetwork, EachReportReadsTheFilesAfresh) {
  dir.write("CONTACT.NET", contact(5, kNow - 90061, 0, kNow + 10, 700));
  // No CALLOUT.NET yet: no row.
  EXPECT_EQ(report(),
            "\n\r"
            " Net     Bytes              Time       Since       Last       \r\n"
            " Node   Pending      Connect          Transfer         Attempt\r\n"
            "--NONE--\r\n");

  dir.write("CALLOUT.NET", "@5\r\n");
  dir.write("DEAD.NET", "12345");
  const std::string rows =
      "\n\r"
      " Net     Bytes              Time       Since       Last       \r\n"
      " Node   Pending      Connect          Transfer         Attempt\r\n"
      "*    5      700   1 days  1:01:01       - NEVER -    Time corrupted\r\n";
  EXPECT_EQ(report(), rows + "  DEAD        5\r\n\r\n");

  // The BBS rewrites its files while the door runs: shown again, the
  // report shows what they hold now.
  dir.write("CALLOUT.NET", "@6 +\r\n");
  dir.write("CONTACT.NET", contact(6, 0, 0, 0, 1));
  dir.write("DEAD.NET", "");
  EXPECT_EQ(report(),
            "\n\r"
            " Net     Bytes              Time       Since       Last       \r\n"
            " Node   Pending      Connect          Transfer         Attempt\r\n"
            "     6        1        - NEVER -        - NEVER -        - NEVER - \r\n"
            "  DEAD        0\r\n\r\n");
}

TEST(ConnectionReport, NetworksWithoutANodeOfTheirOwn) {
  set_color_flag(0);
  auto report_for = [](int networks) {
    Bytes file;
    for (int i = 0; i < networks; ++i) file.append(network_record("", "/nonexistent/", 0));
    std::vector<NetworkEntry> table = decode_network_table(file, "", 0);
    Capture capture;
    show_connection_status(table);
    return capture.text();
  };
  // A single network without a node: not even the headings.
  EXPECT_EQ(report_for(1), "");
  EXPECT_EQ(report_for(3),
            "\n\r"
            "  Network   Net     Bytes              Time       Since       Last       \r\n"
            "    Name    Node   Pending      Connect          Transfer         Attempt\r\n"
            "--NONE--\r\n");
}

// The rows are written by hand; they must be the bytes the row formats
// give through snprintf, for one network and for several, with and without
// colour, over the edges of every column and every form of age.
TEST(ConnectionReport, RowsAreTheBytesOfTheirFormats) {
  TestBoard dir;
  const uint16_t nodes[] = {0, 1, 9999, 32767, 32768, 65535};
  const int32_t pendings[] = {INT32_MIN, -1234567, -1, 1, 9999999, 99999999, 100000000, INT32_MAX};
  for (int64_t now : {int64_t{1'800'000'000}, int64_t{4'000'000'000}}) {
    const std::vector<uint32_t> stamps = {
        0,
        1,
        static_cast<uint32_t>(now - 1),
        static_cast<uint32_t>(now),
        UINT32_MAX,
        static_cast<uint32_t>(now - 90061),
        static_cast<uint32_t>(now - int64_t{86400} * 9999 - 35999),
        static_cast<uint32_t>(now - 86399),
        static_cast<uint32_t>(now - 36000)};
    Bytes contacts;
    std::vector<ContactEntry> want;
    std::size_t k = 0;
    for (uint16_t node : nodes) {
      for (int32_t pending : pendings) {
        ContactEntry c;
        c.node_number = node;
        c.last_connect = stamps[k % stamps.size()];
        c.last_transfer = stamps[(k + 1) % stamps.size()];
        c.last_attempt = stamps[(k + 3) % stamps.size()];
        c.bytes_pending = pending;
        ++k;
        contacts.append(contact(node, static_cast<int32_t>(c.last_connect),
                                static_cast<int32_t>(c.last_transfer),
                                static_cast<int32_t>(c.last_attempt), pending));
        want.push_back(c);
      }
    }
    dir.write("CONTACT.NET", contacts);
    std::string call_out;
    for (uint16_t node : nodes)
      call_out += "@" + std::to_string(node) + (node % 2 ? " +" : "") + "\r\n";
    dir.write("CALLOUT.NET", call_out);
    set_clock_for_testing(now, LocalClock{6, 12, 0});

    auto age = [now](uint32_t stamp) {
      char buf[64];
      if (stamp == 0) return std::string(" - NEVER - ");
      if (stamp >= now) return std::string("Time corrupted");
      int64_t d = now - stamp;
      std::snprintf(buf, sizeof buf, "%lld days %2d:%02d:%02d", static_cast<long long>(d / 86400),
                    static_cast<int>(d % 86400 / 3600), static_cast<int>(d % 3600 / 60),
                    static_cast<int>(d % 60));
      return std::string(buf);
    };
    for (const char* name : {"N", "Testnet", "Sixteen_Letters_"}) {
      for (int networks : {1, 2}) {
        for (bool ansi : {false, true}) {
          set_color_flag(ansi ? 1 : 0);
          // The first network holds the files; a second one has no node.
          Bytes table = network_record(name, dir.bbs_dir(), 1);
          table.resize(100 * static_cast<std::size_t>(networks));
          std::vector<NetworkEntry> entries = decode_network_table(table, "", 0);
          Capture capture;
          show_connection_status(entries);
          const std::string text = capture.text();

          ColorBuffer c12, c2, c10, c11, c14, c13;
          color_sequence(12, c12);
          color_sequence(2, c2);
          color_sequence(10, c10);
          color_sequence(11, c11);
          color_sequence(14, c14);
          color_sequence(13, c13);
          std::string rows;
          for (const ContactEntry& c : want) {
            char line[512];
            const char mark = c.node_number % 2 ? ' ' : '*';
            const int node = static_cast<int16_t>(c.node_number);
            const long pending = c.bytes_pending;
            if (networks > 1) {
              std::snprintf(line, sizeof line, "%s%c %s%-10s %5d %s%8ld  %s%16s %s%16s %s%16s\r\n",
                            c12.data(), mark, c2.data(), name, node, c10.data(), pending,
                            c11.data(), age(c.last_connect).c_str(), c14.data(),
                            age(c.last_transfer).c_str(), c13.data(), age(c.last_attempt).c_str());
            } else {
              std::snprintf(line, sizeof line, "%s%c%s%5d %s%8ld  %s%16s %s%16s %s%16s\r\n",
                            c12.data(), mark, c2.data(), node, c10.data(), pending, c11.data(),
                            age(c.last_connect).c_str(), c14.data(), age(c.last_transfer).c_str(),
                            c13.data(), age(c.last_attempt).c_str());
            }
            rows += line;
          }
          const std::string heading_end = "Attempt\r\n";
          const std::size_t start = text.find(heading_end);
          ASSERT_NE(start, std::string::npos);
          // The rows, up to the report's last line end (no DEAD.NET here).
          const std::string got =
              text.substr(start + heading_end.size(), text.size() - 2 - start - heading_end.size());
          EXPECT_EQ(got, rows) << name << " networks " << networks << " ansi " << ansi << " now "
                               << now;
        }
      }
    }
  }
  clear_clock_for_testing();
  set_color_flag(0);
}

// One CALLOUT.NET read by both rules: on WWIV 5 '=' hides its node, no
// letter but '+' stops a call and a node's first line counts; an older
// board keeps its own meanings.
TEST_F(OneNetwork, CallOutLettersByTheBoardsRules) {
  Bytes contacts;
  for (uint16_t node = 1; node <= 5; ++node) contacts.append(contact(node, 0, 0, 0, 100 * node));
  dir.write("CONTACT.NET", contacts);
  // Node 3's second line counts only on an older board: WWIV 5 keeps a
  // node's first line.
  dir.write("CALLOUT.NET", "@1 =\n@2 -\n@3 ~\n@4 +\n@5 (8 )20\n@3 +\n");
  set_clock_for_testing(kNow, LocalClock{1, 8, 3});  // a Monday, 08:03
  struct Case {
    CallOutRules rules;
    std::string rows;  // node and mark, row by row
  } cases[] = {
      {CallOutRules::classic, "1  2  3  4  5  "},
      {CallOutRules::wwiv5, "2* 3* 4  5* "},
  };
  for (const Case& c : cases) {
    net().call_out_rules = c.rules;
    std::string rows;
    visit_report_rows(networks, clock_local(), [&](const ReportRow& row) {
      rows += std::to_string(row.node) + (row.callable ? "* " : "  ");
    });
    EXPECT_EQ(rows, c.rows);
    const std::string text = report();
    // The screen's rows are the same ones.
    EXPECT_EQ(text.find("    1      100") != std::string::npos, c.rules == CallOutRules::classic)
        << text;
    EXPECT_NE(text.find("    2      200"), std::string::npos) << text;
  }
}

// The nodes WWIV's own pending list shows: a call-out entry, not hidden,
// and bytes waiting or a session that sent mail; each with its record's
// traffic and failed calls.
TEST_F(OneNetwork, PendingListAsWwivShowsIt) {
  const auto record = [](uint16_t node, uint32_t transfer, int32_t pending) {
    return contact(node, 1000, static_cast<int32_t>(transfer), 2000, pending)
        .u16(4, static_cast<uint16_t>(node + 1))  // failed calls
        .u32(22, 100u * node)                     // bytes received
        .u32(26, 200u * node);                    // bytes sent
  };
  Bytes contacts;
  contacts.append(record(1, 0, 0));       // nothing waiting, no session: not listed
  contacts.append(record(2, 1500, 0));    // just reached: listed with nothing waiting
  contacts.append(record(3, 0, 300));     // waiting
  contacts.append(record(4, 1500, 300));  // hidden on WWIV 5
  contacts.append(record(5, 1500, 300));  // no call-out entry
  contacts.append(record(6, 0, 300));     // '+': listed, never callable
  dir.write("CONTACT.NET", contacts);
  dir.write("CALLOUT.NET", "@1\n@2 (8 )20\n@3 -\n@4 =\n@6 +\n");
  struct Case {
    CallOutRules rules;
    std::vector<uint16_t> nodes;
    std::vector<bool> callable;
  } cases[] = {
      {CallOutRules::wwiv5, {2, 3, 6}, {true, true, false}},
      {CallOutRules::classic, {2, 3, 4, 6}, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    net().call_out_rules = c.rules;
    ASSERT_TRUE(load_network_tables(net(), tables, &err));
    const std::vector<PendingNode> list = pending_list(net(), tables, LocalClock{1, 8, 5});
    ASSERT_EQ(list.size(), c.nodes.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      const PendingNode& p = list[i];
      SCOPED_TRACE(p.node);
      EXPECT_EQ(p.node, c.nodes[i]);
      EXPECT_EQ(p.callable_now, c.callable[i]);
      EXPECT_EQ(p.failed_calls, p.node + 1);
      EXPECT_EQ(p.bytes_received, 100u * p.node);
      EXPECT_EQ(p.bytes_sent, 200u * p.node);
      EXPECT_EQ(p.bytes_waiting, p.node == 2 ? 0 : 300);
      EXPECT_EQ(p.last_mail_session, p.node == 2 || p.node == 4 ? 1500u : 0u);
      EXPECT_EQ(p.last_call, 2000u);
    }
  }
  dir.remove("CONTACT.NET");
  ASSERT_TRUE(load_network_tables(net(), tables, &err));
  EXPECT_TRUE(pending_list(net(), tables, LocalClock{1, 8, 5}).empty());
}

}  // namespace
