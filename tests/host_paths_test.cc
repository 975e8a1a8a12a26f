/*
 * Checks how paths to the board's files are joined and split, and which of two spellings on disk
 * is chosen. The first two tests are plain string tables. The last two create files in a TestBoard
 * folder, because the lookup depends on what exists when it is made. A HostFile carries two names:
 * path is the spelling found on disk, and shown is the one for messages.
 */
#include "bbsdata/host_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "bbsdata/system_data.h"
#include "support/board.h"

namespace {

TEST(HostPaths, JoinAddsOneSeparatorOnlyWhenMissing) {
  struct Case {
    const char* dir;
    const char* want;
  } cases[] = {
      {"", "STATUS.DAT"},
      {"data", "data/STATUS.DAT"},
      {"data/", "data/STATUS.DAT"},
      {"/srv/wwiv/data", "/srv/wwiv/data/STATUS.DAT"},
      {"/", "/STATUS.DAT"},
      // Not a separator on Linux: a name of its own, as the host would read it.
      {"C:\\WWIV\\DATA\\", "C:\\WWIV\\DATA\\/STATUS.DAT"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_path(c.dir, "STATUS.DAT"), c.want) << c.dir;
}

TEST(HostPaths, NameAndParentFolder) {
  struct Case {
    const char* path;
    // Offset where the last component begins: 0 without a slash, and the whole length after a
    // trailing one, so "gfiles/" gives 7 and an empty name.
    std::size_t name;
    const char* parent;
  } cases[] = {
      {"", 0, "."},
      {"vethrask.log", 0, "."},
      {"/vethrask.log", 1, "/"},
      {"gfiles/vethrask.log", 7, "gfiles"},
      {"/srv/wwiv/gfiles/vethrask.log", 17, "/srv/wwiv/gfiles"},
      {"gfiles/", 7, "gfiles"},
      {"C:\\GFILES\\SYSOP.LOG", 0, "."},  // no separator on Linux
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name_start(c.path), c.name) << c.path;
    EXPECT_EQ(parent_folder(c.path), c.parent) << c.path;
  }
}

TEST(HostPaths, UpperCaseFirstThenLowerCase) {
  TestBoard dir;
  const std::string d = dir.path("data");  // no trailing separator, as WWIV 5 writes it
  HostFile none = find_host_file(d, "USER.LST");
  EXPECT_EQ(none.path, d + "/USER.LST");
  EXPECT_EQ(none.shown, d + "/USER.LST");

  dir.write("data/user.lst", "x");
  HostFile lower = find_host_file(d, "USER.LST");
  EXPECT_EQ(lower.path, d + "/user.lst");
  EXPECT_EQ(lower.shown, d + "/USER.LST");  // messages keep naming the upper-case file

  // Both spellings exist from here on, and upper case must win. This needs a file system that
  // tells case apart.
  dir.write("data/USER.LST", "y");
  EXPECT_EQ(find_host_file(d, "USER.LST").path, d + "/USER.LST");
}

TEST(HostPaths, EveryFileOfTheBoard) {
  TestBoard dir;
  const std::string data_dir = dir.path("data");
  // Written before make_host_paths so that the lower-case spelling is there to find. STATUS.DAT
  // and USER.LST are not written, so they keep their upper-case names.
  dir.write("data/zlog.dat", "");
  HostPaths paths = make_host_paths(data_dir);
  EXPECT_EQ(paths.config.shown, "CONFIG.DAT");
  EXPECT_EQ(paths.config_json, "config.json");
  EXPECT_EQ(paths.status.path, data_dir + "/STATUS.DAT");
  EXPECT_EQ(paths.zlog.path, data_dir + "/zlog.dat");
  EXPECT_EQ(paths.user_list.path, data_dir + "/USER.LST");

  SystemConfig config;
  config.cfg_data_dir = data_dir;
  // Must exist before add_config_paths, which takes the folder from config and not from the
  // earlier call.
  dir.write("data/networks.dat", "");
  add_config_paths(paths, config);
  EXPECT_EQ(paths.networks.path, data_dir + "/networks.dat");

  dir.write("net/callout.net", "");
  dir.write("net/CONTACT.NET", "");
  NetworkFiles net = network_files(dir.path("net"));
  EXPECT_EQ(net.call_out.path, dir.path("net/callout.net"));
  EXPECT_EQ(net.contacts.path, dir.path("net/CONTACT.NET"));
  EXPECT_EQ(net.dead.path, dir.path("net/DEAD.NET"));
}

}  // namespace
