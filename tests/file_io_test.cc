#include "bbsdata/file_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/board.h"

namespace {

// The probe for a hole asks the system where data resumes, under a
// buffered stream: with data at hand the stream reads on where it was, and
// past a hole it lands on the first record that holds data.
TEST(FileHoles, SkippedToARecordAndNeverMovingAStreamWithData) {
  constexpr std::size_t kRecord = 64;
  TestBoard dir;
  std::string text;
  // Longer than the stream's buffer, so that it reads from the file again.
  for (int i = 0; i < 50000; ++i) text += static_cast<char>('a' + i % 26);
  dir.write("full", text);
  FilePtr f = open_file(dir.path("full"), "rb");
  ASSERT_TRUE(f);
  char got[10];
  ASSERT_EQ(std::fread(got, 1, 5, f.get()), 5u);
  EXPECT_FALSE(skip_file_hole(f.get(), kRecord));
  std::string read_on(text.size(), '\0');
  read_on.resize(std::fread(read_on.data(), 1, read_on.size(), f.get()));
  EXPECT_TRUE(read_on == text.substr(5)) << read_on.size() << " bytes read on";

  // A record at 0, a hole of 4 MiB, then data again.
  const int64_t far = int64_t{4} << 20;
  {
    std::FILE* w = std::fopen(dir.path("sparse").c_str(), "wb");
    ASSERT_NE(w, nullptr);
    std::fwrite(text.data(), 1, kRecord, w);
    ASSERT_EQ(std::fseek(w, static_cast<long>(far), SEEK_SET), 0);
    std::fwrite(text.data(), 1, kRecord, w);
    std::fclose(w);
  }
  f = open_file(dir.path("sparse"), "rb");
  ASSERT_TRUE(f);
  ASSERT_EQ(std::fread(got, 1, 10, f.get()), 10u);
  // 1 MiB in: inside the hole, whatever the file system's blocks.
  const long from = 1L << 20;
  ASSERT_EQ(std::fseek(f.get(), from, SEEK_SET), 0);
  if (file_data_from(f.get(), from) == from) GTEST_SKIP() << "this file system tells no holes";
  EXPECT_TRUE(skip_file_hole(f.get(), kRecord));
  const long at = std::ftell(f.get());
  EXPECT_EQ(at % static_cast<long>(kRecord), 0);
  EXPECT_GT(at, from);
  EXPECT_LE(at, static_cast<long>(far));
  // Whatever block the system reports, the bytes read from there on are
  // the file's: zeros up to far, then the record.
  std::string rest;
  for (int c = std::fgetc(f.get()); c != EOF; c = std::fgetc(f.get())) rest += static_cast<char>(c);
  ASSERT_EQ(rest.size(), static_cast<std::size_t>(far + static_cast<int64_t>(kRecord) - at));
  EXPECT_EQ(rest.substr(rest.size() - kRecord), text.substr(0, kRecord));
  EXPECT_EQ(rest.find_first_not_of('\0'), rest.size() - kRecord);
}

}  // namespace
