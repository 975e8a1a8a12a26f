// Turns a board written by make_board into seed inputs for every harness,
// each in its harness's input layout: make_seeds BOARD OUT TAG NOW writes
// OUT/<harness>/TAG-<n>. NOW is the present the board was made for.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Replaces out with the whole file. When the file cannot be opened, out keeps what it held, so
// callers that ignore the result rely on passing an empty buffer.
bool read(const fs::path& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Appends the low bytes of v, least significant first, and drops the rest: 0x1234 in 2 bytes
// becomes 34 12.
void put_le(Bytes& b, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One counter serves all harnesses, so numbers have gaps within a folder; runs into the same OUT
// stay apart by their tag.
int written = 0;

void seed(const fs::path& out, const std::string& harness, const std::string& tag, const Bytes& b) {
  fs::create_directories(out / harness);
  std::ofstream f(out / harness / (tag + "-" + std::to_string(written++)), std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace

// Each seed taken from the board depends on its files being there: a missing one skips that seed,
// and the run still returns 0.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_seeds BOARD OUT TAG NOW\n");
    return 2;
  }
  const fs::path board = argv[1], out = argv[2];
  const std::string tag = argv[3];
  const uint64_t now = std::strtoull(argv[4], nullptr, 10);
  Bytes chain, config, status, b;
  if (read(board / "CHAIN.TXT", chain) || read(board / "chain.txt", chain)) {
    seed(out, "drop_file", tag, chain);
  }
  // STATUS.DAT is read only once CONFIG.DAT has been. Its bytes stay in status for the USER.LST
  // seed below, which copes with an empty one.
  if (read(board / "CONFIG.DAT", config) && read(board / "data/STATUS.DAT", status)) {
    Bytes s;
    put_le(s, status.size(), 2);
    s.insert(s.end(), status.begin(), status.end());
    s.insert(s.end(), config.begin(), config.end());
    seed(out, "system_data", tag, s);
  }
  if (read(board / "config.json", b)) seed(out, "config_json", tag, b);
  {
    // No board has a chain list: the door's chain as WWIV's editor writes it.
    const std::string chains =
        "{\n    \"version\": 1,\n    \"chains\": [\n        {\n            \"filename\": \"" +
        (board / "vethrask").string() +
        " %C\",\n            \"description\": \"Vethrask\",\n            \"exec_mode\": "
        "\"STDIO\",\n            \"dir\": \"bbs\",\n            \"multi_user\": false,\n"
        "            \"pause\": false\n        }\n    ]\n}";
    seed(out, "chains", tag, Bytes(chains.begin(), chains.end()));
  }
  if (read(board / "data/NETWORKS.DAT", b)) seed(out, "networks", tag, b);
  if (read(board / "data/ZLOG.DAT", b)) seed(out, "history", tag, b);
  Bytes networks_json, fido_callout, flow;
  if (read(board / "data/networks.json", networks_json)) {
    // The next two files are optional: an absent one leaves its buffer empty and goes into the
    // seed with a size of 0.
    read(board / "net/fsxnet/fido_callout.json", fido_callout);
    read(board / "net/fsxnet/out/00040064.flo", flow);
    // Both texts are cut to what a 16-bit length can express, so that each prefix matches the
    // bytes after it.
    networks_json.resize(std::min<std::size_t>(networks_json.size(), 0xFFFF));
    fido_callout.resize(std::min<std::size_t>(fido_callout.size(), 0xFFFF));
    Bytes s;
    put_le(s, networks_json.size(), 2);
    s.insert(s.end(), networks_json.begin(), networks_json.end());
    put_le(s, fido_callout.size(), 2);
    s.insert(s.end(), fido_callout.begin(), fido_callout.end());
    // One byte holds half the flow file's size, modulo 256, and the file then follows whole: 300
    // bytes give 150.
    s.push_back(static_cast<uint8_t>(flow.size() / 2));
    s.insert(s.end(), flow.begin(), flow.end());
    seed(out, "ftn", tag, s);
  }
  if (read(board / "data/USER.LST", b)) {
    Bytes s;
    // The top-ten harness takes its first two bytes as total_users, here bytes 71 and 72 of
    // STATUS.DAT, low byte first: 2C 01 gives 300. A status too short to hold byte 72 gives 0.
    put_le(s, status.size() > 72 ? (status[71] | status[72] << 8) : 0, 2);
    s.insert(s.end(), b.begin(), b.end());
    seed(out, "top_ten", tag, s);
  }
  int networks = 0;
  std::vector<fs::path> dirs;
  std::error_code ec;
  // The folders are gathered before any seed is written, because the flags below need the number
  // of networks.
  for (const auto& entry : fs::recursive_directory_iterator(board, ec)) {
    if (entry.path().filename() == "CALLOUT.NET") dirs.push_back(entry.path().parent_path());
  }
  networks = static_cast<int>(dirs.size());
  for (const fs::path& dir : dirs) {
    Bytes call_out, contacts;
    read(dir / "CALLOUT.NET", call_out);
    seed(out, "call_out", tag, call_out);
    // Without contacts only this second seed is skipped; the call-out seed is already written, and
    // from the uncut bytes.
    if (!read(dir / "CONTACT.NET", contacts)) continue;
    if (call_out.size() > 0xFFFF) call_out.resize(0xFFFF);
    Bytes s;
    // Bit 0 says there is more than one network, bit 1 that DEAD.NET exists, and bit 2 is set
    // every time: a lone network with a DEAD.NET gives 6.
    uint8_t flags =
        static_cast<uint8_t>((networks > 1 ? 1 : 0) | (fs::exists(dir / "DEAD.NET") ? 2 : 0) | 4);
    s.push_back(flags);
    put_le(s, now, 4);
    put_le(s, call_out.size(), 2);
    s.insert(s.end(), call_out.begin(), call_out.end());
    s.insert(s.end(), contacts.begin(), contacts.end());
    seed(out, "contacts", tag, s);
  }
  return 0;
}
