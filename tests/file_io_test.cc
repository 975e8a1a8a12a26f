#include "bbsdata/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/board.h"

namespace {

// A host file is read whole only as a regular file within its bound; the
// bound itself still reads, one byte more is refused with its line.
TEST(HostFile, ReadWholeWithinItsBoundAndNamedWhenNot) {
  TestBoard dir;
  std::optional<std::string> bytes = "x";
  std::string err;
  EXPECT_TRUE(read_host_file(dir.path("none"), "NONE", 4, &bytes, &err));
  EXPECT_FALSE(bytes.has_value());

  dir.write("four", "abcd");
  ASSERT_TRUE(read_host_file(dir.path("four"), "FOUR", 4, &bytes, &err));
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, "abcd");

  dir.write("empty", "");
  ASSERT_TRUE(read_host_file(dir.path("empty"), "EMPTY", 4, &bytes, &err));
  EXPECT_TRUE(bytes.has_value() && bytes->empty());

  dir.write("five", "abcde");
  EXPECT_FALSE(read_host_file(dir.path("five"), "CALLOUT.NET", 4, &bytes, &err));
  EXPECT_EQ(err, "CALLOUT.NET is larger than 4 bytes");
  EXPECT_FALSE(bytes.has_value());

  ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(read_host_file(dir.path("fifo"), "CONTACT.NET", 4, &bytes, &err));
  EXPECT_EQ(err, "CONTACT.NET is not a regular file");
  ASSERT_EQ(mkdir(dir.path("folder").c_str(), 0700), 0);
  EXPECT_FALSE(read_host_file(dir.path("folder"), "CONTACT.NET", 4, &bytes, &err));
  EXPECT_EQ(err, "CONTACT.NET is not a regular file");
}

}  // namespace
