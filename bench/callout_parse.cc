// Times the door's own CALLOUT.NET load (open, one read, the counting and
// parsing passes, the node index) and the two passes alone.
//
// Usage: callout_parse DIR [RUNS]
//   DIR holds CALLOUT.NET. With RUNS 0 (the default) it loads the file once
//   and prints nothing, for timing the whole process against cat; otherwise
//   it prints "entries N load_us L parse_us P read_us R", the medians of RUNS
//   loads, of the two passes alone, and of the file's single read into a
//   fresh buffer alone (the floor under any load of the whole text).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bbsdata/alloc.h"
#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"
#include "bbsdata/networks.h"
#include "netstatus/call_out.h"

namespace {

int64_t micros_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

int64_t median(std::vector<int64_t> v) {
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: callout_parse DIR [RUNS]\n");
    return 2;
  }
  std::string dir = std::string(argv[1]) + "/";
  int runs = argc > 2 ? std::atoi(argv[2]) : 0;

  std::vector<uint8_t> record(100, 0);
  record[1] = 'B';
  for (std::size_t i = 0; i < dir.size() && i < 68; ++i)
    record[17 + i] = static_cast<uint8_t>(dir[i]);
  record[86] = 1;
  if (dir.size() > 68) {
    std::fprintf(stderr, "callout_parse: directory name longer than 68 characters\n");
    return 2;
  }
  set_network_table(record, true);

  const std::string path = network_files(network_table[0].net_dir).call_out.path;
  if (runs <= 0) return load_call_out(network_table[0], path) == LoadStatus::loaded ? 0 : 1;

  std::vector<int64_t> load_times, parse_times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (load_call_out(network_table[0], path) != LoadStatus::loaded) return 1;
    load_times.push_back(micros_since(start));
  }
  int64_t entries = network_table[0].call_out_count;

  // The passes alone, on a text already in memory and a table already had.
  FilePtr f = open_file(dir + "CALLOUT.NET", "rb");
  if (!f) return 1;
  std::vector<uint8_t> text(static_cast<std::size_t>(std::max<int64_t>(file_length(f.get()), 0)));
  text.resize(read_fully(f.get(), text));
  std::vector<CallOutEntry> table(static_cast<std::size_t>(count_call_out_markers(text)) + 2);
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    int64_t markers = count_call_out_markers(text);
    int64_t begun = parse_call_out(text, table);
    parse_times.push_back(micros_since(start));
    if (begun > markers) return 1;
  }
  std::vector<int64_t> read_times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    FilePtr again = open_file(dir + "CALLOUT.NET", "r+b");
    if (!again) return 1;
    int64_t length = std::max<int64_t>(file_length(again.get()), 0);
    MallocPtr<uint8_t> buffer(static_cast<uint8_t*>(alloc_buffer(length + 512)));
    if (!buffer) return 1;
    if (read_fully(again.get(), {buffer.get(), static_cast<std::size_t>(length)}) == 0 &&
        length > 0)
      return 1;
    buffer.reset();
    read_times.push_back(micros_since(start));
  }
  std::printf("entries %lld load_us %lld parse_us %lld read_us %lld\n",
              static_cast<long long>(entries), static_cast<long long>(median(load_times)),
              static_cast<long long>(median(parse_times)),
              static_cast<long long>(median(read_times)));
  return 0;
}
