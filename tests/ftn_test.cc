// FTN networks: node addresses, fido_callout.json, flow files and the mail
// they name, and the report's rows and node line for such a network.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bbsdata/board.h"
#include "bbsdata/networks.h"
#include "netstatus/connection_report.h"
#include "netstatus/ftn_flow.h"
#include "netstatus/ftn_nodes.h"
#include "platform/clock.h"
#include "screens/network_stats.h"
#include "support/board.h"
#include "support/capture.h"
#include "support/decoded.h"
#include "text/color.h"

namespace {

using namespace std::string_literals;

// Each part takes one to five digits and a value up to 65535, and the whole key must match, so a
// blank, a domain or a dangling dot spoils it. The digit limit holds apart from the value: 00004
// reads as 4, while 000004 is refused though it is 4 too. A key without a point gets point 0.
TEST(FtnAddress, WhatAKeySpells) {
  struct Case {
    const char* key;
    bool valid;
    FtnAddress address;
  } cases[] = {
      {"21:4/100", true, {21, 4, 100, 0}},
      {"21:4/100.7", true, {21, 4, 100, 7}},
      {"0:0/0", true, {0, 0, 0, 0}},
      {"65535:65535/65535.65535", true, {65535, 65535, 65535, 65535}},
      {"00021:00004/00100", true, {21, 4, 100, 0}},
      {"", false, {}},
      {"21:4/65536", false, {}},
      {"21:000004/100", false, {}},    // six digits
      {"21:4/100@fsxnet", false, {}},  // keys carry no domain
      {"21:4/100.", false, {}},
      {"21:4", false, {}},
      {" 21:4/100", false, {}},
      {"21:4/100 ", false, {}},
      {"21:-4/100", false, {}},
      {"a:b/c", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::optional<FtnAddress> a = parse_ftn_address(c.key);
    // Stops the test when a key is judged wrongly, so that the comparisons below only ever look
    // into an address that is there.
    ASSERT_EQ(a.has_value(), c.valid);
    if (!a) continue;
    EXPECT_EQ(a->zone, c.address.zone);
    EXPECT_EQ(a->net, c.address.net);
    EXPECT_EQ(a->node, c.address.node);
    EXPECT_EQ(a->point, c.address.point);
  }
}

TEST(FtnFlowFiles, NamedAfterNetAndNodeInLowerCaseHex) {
  // Net 4 becomes 0004 and node 100, which is 0x64, becomes 0064, each padded to four digits. The
  // order of the four names matters to the tests below, which pick the .flo as files[1] and the
  // .ilo as files[3].
  const auto files = ftn_flow_files("out/", FtnAddress{21, 4, 100, 0});
  EXPECT_EQ(files[0], "out/00040064.clo");
  EXPECT_EQ(files[1], "out/00040064.flo");
  EXPECT_EQ(files[2], "out/00040064.dlo");
  EXPECT_EQ(files[3], "out/00040064.ilo");
  // A point has its boss node's flow files; the zone is not in the name.
  EXPECT_EQ(ftn_flow_files("o", FtnAddress{1, 0xABCD, 0xEF, 3})[1], "o/abcd00ef.flo");
}

// An entry of the wrong shape still takes its place in the list, with an empty key or with
// auto_callouts false, instead of failing the file. Only a JSON true turns auto_callouts on: the
// number 1 leaves it off.
TEST(FidoCallout, KeysInFileOrderWithTheirAutoCallouts) {
  const std::optional<std::vector<FidoCallout>> nodes =
      decoded(decode_fido_callout, R"({"callout": [
      {"key": "21:1/100", "value": {"callout_config": {"auto_callouts": false}}},
      {"key": "21:4/100", "value": {"callout_config": {"auto_callouts": true}}},
      {"key": "1:2/3", "value": {"callout_config": {"auto_callouts": 1}}},
      {"key": 7, "value": {"callout_config": {"auto_callouts": true}}},
      {"value": {"callout_config": true}},
      "not an entry",
      {"key": "1:2/4", "value": []}
  ]})");
  ASSERT_TRUE(nodes);
  // The entry whose key is the number 7 loses the key but keeps its true; the three without a
  // usable object under "value" or "callout_config" come out false.
  const std::vector<std::pair<std::string, bool>> want = {
      {"21:1/100", false}, {"21:4/100", true}, {"1:2/3", false}, {"", true},
      {"", false},         {"", false},        {"1:2/4", false}};
  ASSERT_EQ(nodes->size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ((*nodes)[i].key, want[i].first) << i;
    EXPECT_EQ((*nodes)[i].auto_callouts, want[i].second) << i;
  }
  // Text that does not parse, or has no "callout" array in an object, gives no list at all, which
  // a caller can tell from a list with no nodes.
  for (const char* text : {"", "{", "[]", R"({"callout": {}})", R"({"nodes": []})"}) {
    EXPECT_FALSE(decoded(decode_fido_callout, text)) << text;
  }
  // More entries than kFtnMaxNodes: the list is cut at the limit and the file is still accepted.
  // The comma goes before each entry but the first, to keep the JSON valid.
  std::string many = R"({"callout": [)";
  for (int i = 0; i < 70000; ++i) many += std::string(i ? "," : "") + "{}";
  many += "]}";
  const std::optional<std::vector<FidoCallout>> first_nodes = decoded(decode_fido_callout, many);
  ASSERT_TRUE(first_nodes);
  EXPECT_EQ(first_nodes->size(), kFtnMaxNodes);
}

// The paths a flow text names.
std::vector<std::string> named(const std::string& text) {
  std::vector<std::string> paths;
  // The size is passed along with the pointer, so a NUL inside the text reaches the scan instead
  // of ending it. Each path is copied into a string, so the result does not depend on how long the
  // view stays valid.
  flow_paths({reinterpret_cast<const uint8_t*>(text.data()), text.size()},
             [&paths](std::string_view path) { paths.emplace_back(path); });
  return paths;
}

TEST(FlowScan, LinesThatNameAFile) {
  // The s suffix keeps the NUL and everything after it in the string. The line with the NUL names
  // nothing, a lone ^ names the empty path, only the first prefix character is taken off (^^/out/d
  // gives ^/out/d), and the last line counts without a line end.
  const std::string text =
      ("^/out/a.su0\n"
       "#/out/b.pkt\r\n"
       "~/out/c.tic \t\n"
       "-/out/not-a-prefix\n"
       "!/out/nor-this\n"
       "/out/plain\n"
       " \t^/out/indented\r\n"
       "\v^/out/vt-is-no-blank\n"
       "\f^/out/nor-ff\n"
       "^/out/vt-kept\v\n"
       "  \n"
       "\n"
       "^\n"
       "^/out/nul\0here\n"
       "^^/out/d\n"
       "#/out/last"s);
  // Each line trimmed at both ends first, of WWIV's blanks (space, tab, CR).
  const std::vector<std::string> want = {"/out/a.su0",    "/out/b.pkt",     "/out/c.tic",
                                         "/out/indented", "/out/vt-kept\v", "",
                                         "^/out/d",       "/out/last"};
  EXPECT_EQ(named(text), want);
}

TEST(FlowScan, LongLinesAndTheFirstThousandNamingLines) {
  // A line longer than any path names nothing, and the next line is read.
  const std::string long_line = "^" + std::string(3 << 20, 'x') + "\n^/ok\n";
  EXPECT_EQ(named(long_line), std::vector<std::string>{"/ok"});
  // The limit is on the path alone: the prefix and the trimmed CR do not count, so exactly
  // kFlowPathMax characters pass and one more is dropped.
  const std::string longest = "^" + std::string(kFlowPathMax, 'p') + "\r\n";
  EXPECT_EQ(named(longest), std::vector<std::string>{std::string(kFlowPathMax, 'p')});
  EXPECT_TRUE(named("^" + std::string(kFlowPathMax + 1, 'p') + "\n").empty());

  std::string text;
  // The comment lines in between must not use up the limit. Counting from /n0, the thousandth
  // naming line is /n999; had every line counted, the last path would have been near /n499.
  for (int i = 0; i < 1005; ++i) text += "comment\n^/n" + std::to_string(i) + "\n";
  const std::vector<std::string> paths = named(text);
  ASSERT_EQ(paths.size(), static_cast<std::size_t>(kFlowMaxNamed));
  EXPECT_EQ(paths.back(), "/n999");
}

// Gives each test a network directory fsx with its outbound folder out, plain text instead of
// colours, and a fixed clock. The helpers write files there and turn failures into values that a
// single EXPECT can compare.
class FtnBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    set_color_flag(0);
    // The clock is set for the whole process, not for this object, so TearDown has to release it
    // or later tests would run at this time.
    set_clock_for_testing(1'800'000'000, LocalClock{6, 12, 0});
  }
  void TearDown() override { clear_clock_for_testing(); }
  // A bundle of size bytes in the outbound folder; its absolute path.
  std::string bundle(const std::string& name, std::size_t size) {
    // Only the length of a bundle matters to the counts, so its content is just zeros.
    dir.write("fsx/out/" + name, std::string(size, '\0'));
    return dir.path("fsx/out/" + name);
  }
  // The networks of a networks.json whose entries are given.
  std::vector<NetworkEntry> networks(const std::string& entries) {
    std::optional<std::vector<NetworkEntry>> list =
        decoded(decode_networks_json, R"({"networks": [)" + entries + "]}");
    // An ASSERT cannot be used in a function that returns a value, so a failed decode is recorded
    // here and the caller gets an empty list.
    EXPECT_TRUE(list);
    return list ? std::move(*list) : std::vector<NetworkEntry>{};
  }
  // The directory is put into the JSON as it is, without escaping, so it must hold no quote or
  // backslash. outbound_dir is relative to it: "out/" means fsx/out.
  std::string fsx_entry(const std::string& name = "fsxNet") {
    return R"({"type": "fido", "name": ")" + name + R"(", "dir": ")" + dir.path("fsx") +
           R"(", "sysnum": 1, "fido": {"fido_address": "21:4/158@fsxnet", "outbound_dir": "out/"}})";
  }
  std::string report(const std::vector<NetworkEntry>& nets) {
    Capture capture;
    show_connection_status(nets);
    return capture.text();
  }
  // The bytes a flow file names, or -1 with err set.
  int64_t flow_bytes(const std::string& path) {
    int64_t bytes = 0;
    // A count is never negative, so -1 cannot be mistaken for one; zero remains a valid answer.
    return flow_file_bytes(path, &bytes, &err) ? bytes : -1;
  }
  int64_t waiting(const std::string& out, FtnAddress node) {
    int64_t bytes = 0;
    return ftn_bytes_waiting(out, node, &bytes, &err) ? bytes : -1;
  }
  TestBoard dir;
  // Holds the message of a failed call; look at it right after that call, before another one can
  // replace it.
  std::string err;
};

TEST_F(FtnBoard, BytesWaitingAreWhatTheCrashNormalDirectAndImmediateFilesName) {
  const std::string a = bundle("a.su0", 1000), b = bundle("b.pkt", 20), c = bundle("c.mo1", 300),
                    d = bundle("d.tu2", 4000), held = bundle("h.th0", 50000);
  // A folder and a pipe named in a flow file add nothing, like a missing file. The pipe has no
  // writer, so simply opening it to read would block the test.
  dir.make_dir("fsx/out/folder.su0");
  ASSERT_EQ(mkfifo(dir.path("fsx/out/pipe.su0").c_str(), 0600), 0);
  const std::string out = dir.path("fsx/out");
  const FtnAddress node{21, 4, 100, 0};
  const auto files = ftn_flow_files(out, node);
  // Adds up to 2020: a for 1000, b for 20 with its CR trimmed, and a again for 1000. The missing
  // file, the folder and the pipe add 0, and c has no prefix here.
  dir.write("fsx/out/00040064.flo", "^" + a + "\n#" + b + "\r\n~" + a + "\n" + "^" +
                                        dir.path("fsx/out/missing.su0") + "\n" + "^" +
                                        dir.path("fsx/out/folder.su0") + "\n" + "^" +
                                        dir.path("fsx/out/pipe.su0") + "\n" + c);
  dir.write("fsx/out/00040064.clo", "#" + c + "\n");
  dir.write("fsx/out/00040064.dlo", "^" + d);
  // Held mail waits for the other side to call, so its 50000 bytes must not turn up in the node's
  // total.
  dir.write("fsx/out/00040064.hlo", "^" + held + "\n");
  // The same file twice counts twice, as WWIV adds them up; the last line
  // names nothing (no prefix).
  EXPECT_EQ(flow_bytes(files[1]), 1000 + 20 + 1000);
  EXPECT_EQ(waiting(out, node), 2020 + 300 + 4000);
  // A flow file that is a pipe or a folder is named, at once, and the
  // node's bytes cannot be told.
  ASSERT_EQ(mkfifo(files[3].c_str(), 0600), 0);
  EXPECT_EQ(flow_bytes(files[3]), -1);
  EXPECT_EQ(err, "00040064.ilo is not a regular file");
  // One unreadable flow file voids the whole sum; the 6320 bytes from the other three are not
  // reported as if they were complete.
  EXPECT_EQ(waiting(out, node), -1);
  EXPECT_EQ(flow_bytes(dir.path("fsx/out")), -1);
  EXPECT_EQ(err, "out is not a regular file");
  // A file system with files of exabytes could take a count past 64 bits:
  // it is held at the largest.
  EXPECT_EQ(add_bytes(INT64_MAX - 1, int64_t{1} << 62), INT64_MAX);
  // Lands exactly on the largest value without passing it, so the limit must not disturb a sum
  // that still fits.
  EXPECT_EQ(add_bytes(INT64_MAX - 5, 5), INT64_MAX);
  EXPECT_EQ(add_bytes(1000, 20), 1020);
  // A node with no flow files has 0 bytes waiting, which is a success and not an error.
  EXPECT_EQ(waiting(out, FtnAddress{21, 4, 101, 0}), 0);
}

// A damaged flow file (sparse: a line naming a, then a hole) is read whole
// up to its bound and refused past it, however far, without being read.
TEST_F(FtnBoard, AFlowFileOverItsBoundIsNamedNotRead) {
  const std::string a = bundle("a.su0", 1000);
  const std::string flow = dir.path("fsx/out/00040064.flo");
  dir.write("fsx/out/00040064.flo", "^" + a + "\n");
  // Growing the file fills it with zeros that take no disk space. They form one last line with no
  // prefix, so the total stays at a's 1000 bytes, and a file of exactly the bound is still read.
  std::filesystem::resize_file(flow, kFlowMaxBytes);
  EXPECT_EQ(flow_bytes(flow), 1000);
  // At 1 TiB the refusal has to come from the file's size; reading that far would stall the test.
  std::filesystem::resize_file(flow, std::uintmax_t{1} << 40);
  EXPECT_EQ(flow_bytes(flow), -1);
  EXPECT_EQ(err, "00040064.flo is larger than 32769000 bytes");
}

TEST_F(FtnBoard, NodesWithMailWaitingInTheFilesOrder) {
  // Two of the five get a row. 21:1/100 has only held mail, the key with a domain is no valid
  // address, and 1:2/3 names a file that is gone, so 0 bytes wait. 21:2/5.1 is a point and takes
  // the mail of 00020005, its boss node's file.
  dir.write("fsx/fido_callout.json", R"({"callout": [
      {"key": "21:1/100", "value": {"callout_config": {"auto_callouts": false}}},
      {"key": "21:4/100", "value": {"callout_config": {"auto_callouts": true}}},
      {"key": "21:2/5.1", "value": {}},
      {"key": "21:4/100@fsxnet", "value": {"callout_config": {"auto_callouts": true}}},
      {"key": "1:2/3", "value": {"callout_config": {"auto_callouts": true}}}]})");
  dir.write("fsx/out/00010064.hlo", "^" + bundle("held", 4000) + "\n");
  dir.write("fsx/out/00040064.flo", "^" + bundle("normal", 15000) + "\n");
  dir.write("fsx/out/00020005.clo", "^" + bundle("crash", 12) + "\n");
  dir.write("fsx/out/00020003.flo", "^" + dir.path("fsx/out/gone") + "\n");
  std::vector<NetworkEntry> nets = networks(fsx_entry());
  RecordTable<FtnNode> table;
  ASSERT_TRUE(load_ftn_nodes(nets[0], table, &err));
  const auto rows = table.records();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(rows[0].address.data(), "21:4/100");
  EXPECT_TRUE(rows[0].auto_callouts);
  EXPECT_EQ(rows[0].bytes_waiting, 15000);
  EXPECT_STREQ(rows[1].address.data(), "21:2/5.1");
  EXPECT_FALSE(rows[1].auto_callouts);
  EXPECT_EQ(rows[1].bytes_waiting, 12);

  dir.write("fsx/fido_callout.json", "{\"callout\": 5}");
  // The table still holds the two rows from before, so this also shows that a load clears old
  // rows. A file that is there but has no usable list counts as loaded with no nodes.
  EXPECT_TRUE(load_ftn_nodes(nets[0], table, &err));
  EXPECT_TRUE(table.loaded());
  EXPECT_TRUE(table.rows.empty());
  dir.remove("fsx/fido_callout.json");
  // No file to read is still a success, but loaded() turns false; the pipe below is treated the
  // same way.
  EXPECT_TRUE(load_ftn_nodes(nets[0], table, &err));
  EXPECT_FALSE(table.loaded());
  ASSERT_EQ(mkfifo(dir.path("fsx/fido_callout.json").c_str(), 0600), 0);
  EXPECT_TRUE(load_ftn_nodes(nets[0], table, &err));
  EXPECT_FALSE(table.loaded());

  // A node's flow file that cannot be read whole leaves the network no rows.
  dir.remove("fsx/fido_callout.json");
  // 21:4/100 still has its 15000 bytes and comes first, yet it gets no row either: the failure at
  // the second node empties the table, so a partial list never looks like a full one.
  dir.write("fsx/fido_callout.json", R"({"callout": [{"key": "21:4/100"}, {"key": "21:2/5"}]})");
  dir.make_dir("fsx/out/00020005.flo");
  EXPECT_FALSE(load_ftn_nodes(nets[0], table, &err));
  EXPECT_EQ(err, "00020005.flo is not a regular file");
  EXPECT_TRUE(table.rows.empty());
}

TEST_F(FtnBoard, ReportRowsAndNodeLine) {
  dir.write("fsx/fido_callout.json", R"({"callout": [
      {"key": "21:4/100", "value": {"callout_config": {"auto_callouts": true}}},
      {"key": "1:2/3", "value": {"callout_config": {"auto_callouts": false}}},
      {"key": "21:1/100", "value": {"callout_config": {"auto_callouts": true}}}]})");
  dir.write("fsx/out/00040064.flo", "^" + bundle("normal", 15000) + "\n");
  dir.write("fsx/out/00020003.ilo", "^" + bundle("immediate", 7) + "\n");
  // An FTN network's CALLOUT.NET and CONTACT.NET are not its traffic.
  dir.write("fsx/CALLOUT.NET", "@100\r\n");
  // The 999 here is a marker: if CONTACT.NET were taken into the report, the number would show up
  // in the text searched below.
  dir.write("fsx/CONTACT.NET", contact_record(100, 0, 0, 0, 999));
  // Dead mail is reported for an FTN network too, by the size of the file: 64 bytes.
  dir.write("fsx/DEAD.NET", std::string(64, 'd'));
  const std::string na = "      n/a       ";
  const std::string headings_one =
      "\n\r"
      " Net     Bytes              Time       Since       Last       \r\n"
      " Node   Pending      Connect          Transfer         Attempt\r\n";
  std::vector<NetworkEntry> one = networks(fsx_entry());
  // The star marks the node with auto call-outs on. Its address has eight characters where the
  // column holds five, so the figures move to the next line and stay under their headings.
  // 21:1/100 has no flow file and gets no row.
  EXPECT_EQ(report(one), headings_one +
                             // Wider than the node column: on a line of its own.
                             "*21:4/100\r\n"
                             "          15000  " +
                             na + " " + na +
                             "       n/a\r\n"
                             " 1:2/3        7  " +
                             na + " " + na +
                             "       n/a\r\n"
                             "  DEAD       64\r\n"
                             "\r\n");
  // Read afresh by each report, as the BBS changes its files meanwhile.
  dir.write("fsx/out/00040064.flo", "^" + bundle("normal", 16000) + "\n");
  EXPECT_NE(report(one).find("*21:4/100\r\n          16000"), std::string::npos);
  dir.remove("fsx/out/00040064.flo");

  // Both entries use the same directory, so each reports the same node and the same dead mail.
  // With several networks, each row starts with the network's name, and a name of sixteen letters
  // pushes its columns to the right.
  std::vector<NetworkEntry> several = networks(fsx_entry("Sixteen_Letters_") + "," + fsx_entry());
  const std::string text = report(several);
  EXPECT_NE(text.find("  fsxNet     1:2/3        7  " + na + " " + na + "       n/a\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  Sixteen_Letters_ 1:2/3        7  "), std::string::npos) << text;
  EXPECT_EQ(text.find(" 999 "), std::string::npos) << text;
  EXPECT_NE(text.find("  fsxNet      DEAD       64\r\n"), std::string::npos) << text;

  // The rows as records, for whoever shows them otherwise.
  std::vector<ReportRow> rows;
  visit_report_rows(several, LocalClock{6, 12, 0},
                    [&rows](const ReportRow& row) { rows.push_back(row); });
  // One row for each network: the DEAD lines of the printed report are not passed to the visitor.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].ftn);
  // The row points at the caller's own entry, so the network list must outlive the collected rows.
  EXPECT_EQ(rows[0].net, &several[0]);
  EXPECT_EQ(rows[0].address, "1:2/3");
  EXPECT_EQ(rows[0].bytes, 7);
  EXPECT_FALSE(rows[0].callable);

  // In colour: the slots of a WWIVnet row (12, 2, 10, 11, 14, 13).
  set_color_flag(1);
  EXPECT_NE(report(one).find("\x1b[0;1;34;40m \x1b[0;32;40m1:2/3 \x1b[0;1;32;40m       7  "
                             "\x1b[0;1;33;40m" +
                             na + " \x1b[0;1;36;40m" + na + " \x1b[0;1;35;40m      n/a\r\n"),
            std::string::npos);
  set_color_flag(0);
}

TEST_F(FtnBoard, NodeLineShowsTheAddressOrFtn) {
  Board board;
  board.config.system_name = "Test BBS";
  board.status.today_date = "12/22/26";
  // Shown as NET53 after an @ node, but left out after an FTN address or a bare FTN, where it has
  // no meaning.
  board.status.net_version = 53;
  board.networks =
      networks(fsx_entry() +
               R"(, {"type": "fido", "name": "NoAddress", "dir": "/nonexistent/", "sysnum": 1},
                                 {"type": "internet", "name": "Internet", "sysnum": 0},
                                 {"name": "A_Network_Named_At_Length", "dir": "/nonexistent/", "sysnum": 9})");
  // NETWORKS.DAT's FTN record has no address.
  board.networks.push_back(std::move(
      decode_network_table(network_record("Legacy", "/nonexistent/", 1).u8(0, 1), "", 0)[0]));
  Capture capture;
  show_network_stats(board);
  const std::string text = capture.text();
  // Cuts the screen where the report's headings begin, with \n\r after the blank line; the added 2
  // keeps that blank line's own CR LF. Labels are padded to 20 characters before the colon, and a
  // longer one such as A_Network_Named_At_Length Node gets the colon directly, without being cut.
  EXPECT_EQ(text.substr(0, text.find("\r\n\n\r") + 2),
            "\r\n"
            "  -[ Test BBS Network Statistics for 12/22/26 ]-\r\n"
            "\r\n"
            "fsxNet Node         : 21:4/158@fsxnet\r\n"
            "NoAddress Node      : FTN\r\n"
            "Internet Node       : @0 (NET53)\r\n"
            "A_Network_Named_At_Length Node: @9 (NET53)\r\n"
            "Legacy Node         : FTN\r\n"
            "\r\n");
}

}  // namespace
