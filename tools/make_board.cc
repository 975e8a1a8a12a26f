// make_board: writes a complete sample WWIV board into a directory, so the door
// can be run on it and tests, benchmarks and fuzz corpora get boards of any size.
// Every byte comes from a seeded generator, so a seed and --now fix the output.

#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: make_board DIR [options]\n"
    "Writes a sample WWIV board into DIR (created when missing); run the door in DIR\n"
    "with CHAIN.TXT (chain.txt with --wwiv5) as its argument.\n"
    "  --users N        user records after the blank record 0 (default 300, 0..1000000)\n"
    "  --days N         ZLOG.DAT records, a few of them empty (default 40, 0..65535)\n"
    "  --history-days N a history archive of N days, DIR/history.csv (vethrask\n"
    "                   --history), ending the day before ZLOG.DAT's oldest record\n"
    "                   (default 0: none; at most 100000)\n"
    "  --networks N     NETWORKS.DAT records (default 2, 0..127); 0 writes no NETWORKS.DAT\n"
    "                   and puts the default network's files (WWIVnet) into data/\n"
    "  --contacts N     CONTACT.NET records per network (default 12, 0..32767)\n"
    "  --callouts N     CALLOUT.NET entries per network (default 8, 0..32767)\n"
    "  --dead-bytes N   size of DEAD.NET (default 2048, 0..1073741824); only the first\n"
    "                   network gets one, 0 means no DEAD.NET at all\n"
    "  --dead-all       give every network a DEAD.NET of that size\n"
    "  --net-version N  STATUS.DAT net_version (default 38, 0..65535); 0: no networking\n"
    "  --seed S         generator seed (default 1)\n"
    "  --now T          current time, seconds since 1970 (default: the clock); dates are\n"
    "                   UTC days of it and contact time stamps are relative to it\n"
    "  --lf             drop file with LF line ends instead of CR LF\n"
    "  --long-name      the board is The Crypt of Vethrask and user 23 LORD OF THE ENDLESS\n"
    "                   CORRIDORS, whose greeting and top-ten rows are wider than 80\n"
    "                   columns (without it every screen fits 80 columns)\n"
    "  --ansi 0|1       drop file ANSI flag (default 1)\n"
    "  --width N        drop file screen width (default 80, 0..32767)\n"
    "  --wwiv5          the layout of a board that WWIV 5 wrote on Linux: lower-case file\n"
    "                   names, config.json and no config.dat, directory texts without a\n"
    "                   trailing separator (drop file lines 16 and 17 absolute), and the\n"
    "                   drop file chain.txt: 37 lines, LF line ends but CR LF after line 19,\n"
    "                   sysop log gfiles/inst-001.log; run the door with chain.txt. With\n"
    "                   networks (up to 126), the list is data/networks.json (and its\n"
    "                   legacy copy networks.dat), and an FTN network, fsxNet\n"
    "                   (21:4/158@fsxnet in net/fsxnet), follows the others: three\n"
    "                   uplinks in fido_callout.json, mail waiting in its outbound\n"
    "                   directory out/ for 21:4/100 (normal, auto call-outs on) and\n"
    "                   21:2/5 (crash), held mail for 21:1/100\n"
    "  --help           this text\n"
    "Call-out entry i of every network gets options by i mod 8: 0 none (always callable),\n"
    "1 '+' and 5 '~' (never), 2 '-', 3 a window over midnight ((22)6 for i < 8), 4 '=',\n"
    "6 a day window ((8)17 for i < 8), 7 none that restrict. Entry i >= 8 with i mod 53\n"
    "= 0 repeats the node of entry i-5 (the later entry decides). Contact record j is\n"
    "for the node of entry j, except: j mod 4 = 3 is for a node without an entry, and\n"
    "j mod 12 = 10 repeats the node of record j-10. Records 0..2 always have bytes\n"
    "pending, j mod 6 = 5 never; record 2 of the first network has its last attempt an\n"
    "hour after --now. A stale NETWORKS.DAT or DEAD.NET that a run does not write is\n"
    "removed.\n";

struct Options {
  std::string dir;
  long long users = 300;
  long long days = 40;
  long long history_days = 0;
  long long networks = 2;
  long long contacts = 12;
  long long callouts = 8;
  long long dead_bytes = 2048;
  bool dead_all = false;
  long long net_version = 38;
  long long seed = 1;
  long long now = 0;
  bool lf = false;
  bool long_name = false;
  long long ansi = 1;
  long long width = 80;
  bool wwiv5 = false;
};

[[noreturn]] void usage_error(const std::string& message) {
  std::fprintf(stderr, "make_board: %s (try --help)\n", message.c_str());
  std::exit(2);
}

[[noreturn]] void io_error(const fs::path& path) {
  std::fprintf(stderr, "make_board: cannot write %s: %s\n", path.string().c_str(),
               std::strerror(errno));
  std::exit(1);
}

// The whole text must be a decimal number inside [lo, hi].
long long parse_number(const char* option, const char* text, long long lo, long long hi) {
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  if (*text == '\0' || *end != '\0' || errno == ERANGE || value < lo || value > hi)
    usage_error(std::string("bad value '") + text + "' for " + option + " (expected " +
                std::to_string(lo) + ".." + std::to_string(hi) + ")");
  return value;
}

Options parse_options(int argc, char** argv) {
  Options o;
  o.now = static_cast<long long>(std::time(nullptr));
  struct Numeric {
    const char* name;
    long long* target;
    long long lo, hi;
  };
  const Numeric numerics[] = {
      {"--users", &o.users, 0, 1000000},
      {"--days", &o.days, 0, 65535},
      {"--history-days", &o.history_days, 0, 100000},
      {"--networks", &o.networks, 0, 127},
      {"--contacts", &o.contacts, 0, 32767},  // the door counts records in 16 bits
      {"--callouts", &o.callouts, 0, 32767},
      {"--dead-bytes", &o.dead_bytes, 0, 1LL << 30},
      {"--net-version", &o.net_version, 0, 65535},
      {"--seed", &o.seed, 0, INT64_MAX},
      // Stamps up to an hour past --now must still fit a signed 32-bit field.
      {"--now", &o.now, 86400LL * 366, INT32_MAX - 3600LL},
      {"--ansi", &o.ansi, 0, 1},
      {"--width", &o.width, 0, 32767},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (arg == "--lf") {
      o.lf = true;
    } else if (arg == "--long-name") {
      o.long_name = true;
    } else if (arg == "--wwiv5") {
      o.wwiv5 = true;
    } else if (arg == "--dead-all") {
      o.dead_all = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      const Numeric* option = nullptr;
      for (const Numeric& n : numerics)
        if (arg == n.name) option = &n;
      if (!option) usage_error("unknown option " + std::string(arg));
      if (i + 1 >= argc) usage_error("missing value for " + std::string(arg));
      *option->target = parse_number(option->name, argv[++i], option->lo, option->hi);
    } else if (o.dir.empty()) {
      o.dir = arg;
    } else {
      usage_error("more than one directory given");
    }
  }
  if (o.dir.empty()) usage_error("no directory given");
  return o;
}

// splitmix64: tiny, fast and the same on every platform.
struct Rng {
  uint64_t state;
  Rng(uint64_t seed, uint64_t stream)
      : state(seed * 0x9E3779B97F4A7C15ULL + stream * 0xD1B54A32D192ED03ULL) {}
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  long long range(long long lo, long long hi) {
    return lo + static_cast<long long>(next() % static_cast<uint64_t>(hi - lo + 1));
  }
  bool chance(int percent) { return range(0, 99) < percent; }
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

using Bytes = std::vector<unsigned char>;

void put16(unsigned char* b, size_t off, uint32_t v) {
  b[off] = static_cast<unsigned char>(v & 0xFF);
  b[off + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
void put32(unsigned char* b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}
void put_i32(unsigned char* b, size_t off, int32_t v) { put32(b, off, static_cast<uint32_t>(v)); }
void put_float(unsigned char* b, size_t off, float v) { put32(b, off, std::bit_cast<uint32_t>(v)); }
// Copies at most width-1 characters and always leaves a NUL within the field.
void put_text(unsigned char* b, size_t off, size_t width, std::string_view s) {
  size_t n = s.size() < width ? s.size() : width - 1;
  std::memcpy(b + off, s.data(), n);
  b[off + n] = 0;
}

uint16_t clamp16(double v) { return v <= 0 ? 0 : v >= 65535 ? 65535 : static_cast<uint16_t>(v); }

void write_file(const fs::path& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) io_error(path);
  if (size && std::fwrite(data, 1, size, f) != size) io_error(path);
  if (std::fclose(f) != 0) io_error(path);
}
void write_file(const fs::path& path, const Bytes& b) { write_file(path, b.data(), b.size()); }
void write_file(const fs::path& path, const std::string& s) {
  write_file(path, s.data(), s.size());
}

void remove_file(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

void make_dir(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) {
    std::fprintf(stderr, "make_board: cannot create %s: %s\n", path.string().c_str(),
                 ec.message().c_str());
    std::exit(1);
  }
}

// "MM/DD/YY" of the UTC day days_back days before now; UTC keeps the output
// independent of the machine's time zone.
std::string date_text(long long now, int days_back) {
  using namespace std::chrono;
  const sys_days day = floor<days>(sys_seconds{seconds{now}}) - days{days_back};
  const year_month_day ymd{day};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u/%02u/%02d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()) % 100);
  return buf;
}

// ---- Board-wide facts shared by several files ----

std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A host file's name as the board's layout spells it.
std::string host_name(const Options& o, const char* upper) {
  return o.wwiv5 ? lower_case(upper) : std::string(upper);
}

struct Network {
  std::string name;
  std::string dir;  // relative to the board, ends with '/'
  uint16_t node;
  uint32_t node_base;   // offset of this network's node sequence
  uint32_t node_limit;  // node numbers run from 1 to this
};

// The FTN network a --wwiv5 board with networks gains, after the others.
constexpr const char* kFtnName = "fsxNet";
constexpr const char* kFtnDir = "net/fsxnet";
constexpr const char* kFtnAddress = "21:4/158@fsxnet";

bool has_ftn(const Options& o) { return o.wwiv5 && o.networks > 0 && o.networks < 127; }

// The long name makes one of the greetings 88 columns wide; the short one
// keeps every greeting within 80.
const char* system_name(const Options& o) {
  return o.long_name ? "The Crypt of Vethrask" : "The Crypt BBS";
}
constexpr const char* kSysopName = "Morgrath";
constexpr const char* kCallerName = "Wanderer";

std::vector<Network> make_networks(const Options& o) {
  static const char* const names[] = {"WWIVnet",    "FidoNet",   "IceNET",   "WWIVlink",
                                      "TerraNet",   "DarkNet",   "AmigaNet", "NorthStarLinkup",
                                      "RelayNet",   "ShadowNet", "EchoMesh", "Nightfall",
                                      "GlobalLink", "CryptNet",  "StormNet", "OrbitNet"};
  constexpr int kNames = sizeof names / sizeof names[0];
  Rng rng(o.seed, 3);
  std::vector<Network> nets;
  int count = o.networks == 0 ? 1 : static_cast<int>(o.networks);
  for (int i = 0; i < count; ++i) {
    Network n;
    n.name = names[i % kNames];
    if (i >= kNames) n.name += std::to_string(i / kNames + 1);
    std::string lower = lower_case(n.name);
    // Without NETWORKS.DAT the door falls back to WWIVnet in the data directory.
    n.dir = o.networks == 0 ? "data/" : "net/" + lower + "/";
    // WWIV 5 keeps its directory texts without a trailing separator.
    if (o.wwiv5) n.dir.pop_back();
    n.node = static_cast<uint16_t>(rng.range(1, 32767));
    n.node_base = static_cast<uint32_t>(rng.range(0, 65534));
    // Real nodes sit below 32768; only boards too big for that range use
    // all 16 bits (the door shows those as negative numbers).
    n.node_limit = o.callouts + o.contacts < 32767 ? 32767 : 65535;
    nets.push_back(n);
  }
  return nets;
}

// Node number of sequence index i: a keyed permutation of 1..node_limit, so
// indexes below node_limit give distinct nodes that still look scattered.
uint16_t node_at(const Network& n, long i) {
  auto scramble = [&n](uint32_t x) {
    for (uint32_t round = 0; round < 3; ++round) {
      x = ((x ^ (n.node_base >> (round * 5))) * 0x9E5Bu) & 0xFFFFu;  // odd factor: invertible
      x ^= x >> 7;
    }
    return x;
  };
  uint32_t x = 1 + static_cast<uint32_t>((n.node_base + static_cast<uint64_t>(i)) % n.node_limit);
  do x = scramble(x);
  while (x == 0 || x > n.node_limit);  // cycle-walk back into the range
  return static_cast<uint16_t>(x);
}

// ---- CONFIG.DAT, STATUS.DAT, ZLOG.DAT ----

constexpr uint16_t hm(int h, int m) { return static_cast<uint16_t>(h * 60 + m); }

void write_config(const Options& o, const fs::path& dir, const Network& first) {
  Bytes b(5660, 0);
  put_text(b.data(), 204, 69, "data/");
  put_text(b.data(), 772, 64, system_name(o));
  put_text(b.data(), 836, 64, kSysopName);
  put16(b.data(), 954, first.node);
  long long max_users = o.users < 400 ? 500 : o.users + 100;
  put16(b.data(), 976, static_cast<uint32_t>(max_users > 65535 ? 65535 : max_users));
  put16(b.data(), 982, hm(18, 0));
  put16(b.data(), 984, hm(23, 0));
  put16(b.data(), 986, hm(3, 30));
  put16(b.data(), 4702, hm(2, 0));
  put16(b.data(), 4704, hm(4, 0));
  write_file(dir / "CONFIG.DAT", b);
}

// config.json as WWIV 5.6 and later write it: pretty-printed with four
// blanks, LF line ends, no final line end. It holds no node number, event
// time or network-only window.
void write_config_json(const Options& o, const fs::path& dir) {
  long long max_users = o.users < 400 ? 500 : o.users + 100;
  char text[1024];
  std::snprintf(text, sizeof text,
                "{\n"
                "    \"version\": 1,\n"
                "    \"config\": {\n"
                "        \"header\": {\n"
                "            \"config_revision_number\": 6,\n"
                "            \"written_by_wwiv_num_version\": 520\n"
                "        },\n"
                "        \"gfilesdir\": \"gfiles\",\n"
                "        \"datadir\": \"data\",\n"
                "        \"systemname\": \"%s\",\n"
                "        \"sysopname\": \"%s\",\n"
                "        \"sysoplowtime\": %u,\n"
                "        \"sysophightime\": %u,\n"
                "        \"maxusers\": %lld\n"
                "    }\n"
                "}",
                system_name(o), kSysopName, unsigned{hm(18, 0)}, unsigned{hm(23, 0)},
                max_users > 65535 ? 65535 : max_users);
  write_file(dir / "config.json", std::string(text));
}

// Returns the calls of all logged days, so the all-time total can exceed them.
uint32_t write_zlog(const Options& o, const fs::path& data) {
  Rng rng(o.seed, 2);
  Bytes b(static_cast<size_t>(o.days) * 21, 0);
  uint32_t total_calls = 0;
  for (long i = 0; i < o.days; ++i) {
    unsigned char* r = b.data() + i * 21;
    // Days the BBS lost its log leave an empty record: no date, or a stray character.
    if (i % 13 == 12) {
      if (i % 26 == 25) r[0] = '-';
      continue;
    }
    // Record 0 is yesterday: today's counts are still in STATUS.DAT.
    put_text(r, 0, 9, date_text(o.now, static_cast<int>(i + 1)));
    bool busy = rng.chance(28);
    uint32_t calls = static_cast<uint32_t>(rng.range(4, busy ? 140 : 90));
    uint32_t minutes = i == 3 ? 1440 : static_cast<uint32_t>(rng.range(30, 1300));
    put16(r, 9, minutes);
    put16(r, 11, calls);
    put16(r, 13, static_cast<uint32_t>(rng.range(0, calls)));
    put16(r, 15, static_cast<uint32_t>(rng.range(0, calls / 2)));
    put16(r, 17, static_cast<uint32_t>(rng.range(0, 4)));
    put16(r, 19, static_cast<uint32_t>(rng.range(0, calls / 4)));
    total_calls += calls;
  }
  write_file(data / host_name(o, "ZLOG.DAT"), b);
  return total_calls;
}

// The door's history archive, as a board that has kept one for years would
// have it: busier in winter and at weekends, a quiet day now and then.
void write_history(const Options& o, const fs::path& dir) {
  using namespace std::chrono;
  Rng rng(o.seed, 9);
  const sys_days newest = floor<days>(sys_seconds{seconds{o.now}}) - days{o.days + 1};
  std::string text = "date,calls,active_minutes,active_percent,posts,email,feedback,uploads\n";
  for (long long i = o.history_days - 1; i >= 0; --i) {
    const sys_days day = newest - days{i};
    const year_month_day ymd{day};
    const unsigned weekday_number = weekday{day}.c_encoding();
    const double season =
        1.0 + 0.35 * std::cos(2 * 3.14159265 *
                              (static_cast<double>(static_cast<unsigned>(ymd.month())) - 1) / 12);
    const double week = weekday_number == 0 || weekday_number == 6 ? 1.4 : 1.0;
    uint32_t calls = static_cast<uint32_t>(rng.range(0, 40) * season * week);
    if (rng.chance(4)) calls = 0;
    const uint32_t minutes =
        calls == 0 ? 0 : std::min<uint32_t>(1440, calls * 9 + rng.range(0, 90));
    char line[160];
    std::snprintf(
        line, sizeof line, "%04d-%02u-%02u,%u,%u,%.2f,%u,%u,%u,%u\n", static_cast<int>(ymd.year()),
        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), calls, minutes,
        100.0 - 100.0 * ((1440.0 - minutes) / 1440.0), static_cast<uint32_t>(rng.range(0, calls)),
        static_cast<uint32_t>(rng.range(0, calls / 2)), static_cast<uint32_t>(rng.range(0, 3)),
        static_cast<uint32_t>(rng.range(0, calls / 4)));
    text += line;
  }
  write_file(dir / "history.csv", text);
}

void write_status(const Options& o, const fs::path& data, uint32_t active_users,
                  uint32_t logged_calls) {
  Rng rng(o.seed, 4);
  Bytes b(151, 0);
  int minute_of_day = static_cast<int>((o.now % 86400) / 60);
  put_text(b.data(), 0, 9, date_text(o.now, 0));
  put_text(b.data(), 9, 9, date_text(o.now, 1));
  put_text(b.data(), 53, 9, date_text(o.now, 9));
  // Past 65535 active users the field saturates; the door then stops its scan there.
  put16(b.data(), 71, active_users > 65535 ? 65535 : active_users);
  uint32_t calls = static_cast<uint32_t>(1 + minute_of_day / 25 + rng.range(0, 4));
  put16(b.data(), 75, calls);
  put16(b.data(), 77, static_cast<uint32_t>(rng.range(0, calls * 2)));
  put16(b.data(), 79, static_cast<uint32_t>(rng.range(0, calls)));
  put16(b.data(), 81, static_cast<uint32_t>(rng.range(0, 3)));
  put16(b.data(), 83, static_cast<uint32_t>(rng.range(0, calls / 3)));
  put16(b.data(), 85, static_cast<uint32_t>(minute_of_day * rng.range(20, 70) / 100));
  put32(b.data(), 94, 14000 + logged_calls + static_cast<uint32_t>(rng.range(0, 999)) + calls);
  put16(b.data(), 100, 451);
  put16(b.data(), 102, static_cast<uint32_t>(o.net_version));
  write_file(data / host_name(o, "STATUS.DAT"), b);
}

// ---- USER.LST ----

std::string handle(Rng& rng, long k, bool long_name) {
  static const char* const first[] = {"DARK",  "SILENT", "IRON",  "CRIMSON", "HOLLOW", "GRIM",
                                      "PALE",  "ASHEN",  "FERAL", "WICKED",  "LOST",   "MIDNIGHT",
                                      "RUSTY", "BRASS",  "GHOST", "COLD",    "STATIC", "NEON"};
  static const char* const second[] = {"RAVEN", "WOLF",   "REAPER", "SPECTER", "KNIGHT", "DRUID",
                                       "LICH",  "HACKER", "PHREAK", "WRAITH",  "CODER",  "RIDER",
                                       "SHADE", "GOLEM",  "BARD",   "VIPER",   "MONK",   "ORACLE"};
  if (k == 1) return "MORGRATH";
  if (k == 2) return "WANDERER";
  // The long one pushes the rest of its top-ten row past 80 columns; the
  // demo's screens fit an 80-column terminal without it.
  if (k == 23) return long_name ? "LORD OF THE ENDLESS CORRIDORS" : "LORD OF THE CORRIDORS";
  std::string name = rng.chance(8) ? "THE " : "";
  name += first[rng.range(0, std::size(first) - 1)];
  name += ' ';
  name += second[rng.range(0, std::size(second) - 1)];
  if (rng.chance(15)) name += ' ' + std::to_string(rng.range(2, 99));
  return name;
}

// Writes record 0 and o.users user records one at a time; returns the active count.
uint32_t write_users(const Options& o, const fs::path& data) {
  fs::path path = data / host_name(o, "USER.LST");
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) io_error(path);
  std::vector<char> iobuf(1 << 20);
  std::setvbuf(f, iobuf.data(), _IOFBF, iobuf.size());
  Rng rng(o.seed, 1);
  unsigned char rec[1024];
  std::memset(rec, 0, sizeof rec);
  if (std::fwrite(rec, 1, sizeof rec, f) != sizeof rec) io_error(path);
  uint32_t active = 0;
  for (long k = 1; k <= o.users; ++k) {
    std::memset(rec, 0, sizeof rec);
    put_text(rec, 0, 31, handle(rng, k, o.long_name));
    // Most callers barely use the board; a few use it a lot.
    double a = rng.unit();
    a = a * a * a;
    if (k == 1) a = 0.9;  // the sysop
    bool special = k == 1 || k == 2 || k == 4 || k == 9 || k == 23;
    bool inactive = !special && rng.chance(5);
    if (inactive) rec[576] = 1;
    uint16_t calls = clamp16(a * 3200 + rng.range(0, 6));
    uint16_t posts = clamp16(a * 1400 * rng.unit());
    if (k == 4 || k == 9) posts = 1234;  // a tie at the top of the posters
    if (k == 23) posts = 1100;
    uint16_t up = rng.chance(55) ? 0 : clamp16(a * 500 * rng.unit());
    uint16_t down = clamp16(a * 1600 * rng.unit());
    put16(rec, 694, posts);
    put16(rec, 696, clamp16(a * 600 * rng.unit()));
    put16(rec, 698, clamp16(a * 120 * rng.unit()));
    put16(rec, 714, up);
    put16(rec, 716, down);
    put16(rec, 720, calls);
    put16(rec, 722, clamp16(a * 40 * rng.unit()));
    put_i32(rec, 788, static_cast<int32_t>(up * rng.range(40, 900)));
    // A damaged record now and then; a negative count never ranks.
    int32_t down_kb = static_cast<int32_t>(down * rng.range(40, 900));
    if (k % 211 == 100) down_kb = -static_cast<int32_t>(rng.range(1, 50000));
    put_i32(rec, 792, down_kb);
    double minutes = calls * static_cast<double>(rng.range(4, 55)) + rng.unit();
    put_float(rec, 876, static_cast<float>(minutes * 60.0));
    if (!inactive) ++active;
    if (std::fwrite(rec, 1, sizeof rec, f) != sizeof rec) io_error(path);
  }
  if (std::fclose(f) != 0) io_error(path);
  return active;
}

// ---- Networks ----

void write_networks_dat(const Options& o, const std::vector<Network>& nets, const fs::path& data) {
  Bytes b(nets.size() * 100, 0);
  for (size_t i = 0; i < nets.size(); ++i) {
    unsigned char* r = b.data() + i * 100;
    put_text(r, 1, 16, nets[i].name);
    put_text(r, 17, 69, nets[i].dir);
    put16(r, 86, nets[i].node);
  }
  if (has_ftn(o)) {
    // The legacy copy has the type byte (1: FTN), but no address.
    Bytes ftn(100, 0);
    ftn[0] = 1;
    put_text(ftn.data(), 1, 16, kFtnName);
    put_text(ftn.data(), 17, 69, kFtnDir);
    put16(ftn.data(), 86, 1);
    b.insert(b.end(), ftn.begin(), ftn.end());
  }
  write_file(data / host_name(o, "NETWORKS.DAT"), b);
}

// networks.json as wwivconfig writes it (four blanks, no final line end):
// the networks of networks.dat, each directory relative to the BBS root.
void write_networks_json(const Options& o, const std::vector<Network>& nets, const fs::path& data) {
  std::string text = "{\n    \"networks\": [";
  char buf[512];
  for (size_t i = 0; i < nets.size(); ++i) {
    std::snprintf(buf, sizeof buf,
                  "%s\n        {\n"
                  "            \"type\": \"wwivnet\",\n"
                  "            \"name\": \"%s\",\n"
                  "            \"dir\": \"%s\",\n"
                  "            \"sysnum\": %u\n"
                  "        }",
                  i == 0 ? "" : ",", nets[i].name.c_str(), nets[i].dir.c_str(),
                  unsigned{nets[i].node});
    text += buf;
  }
  if (has_ftn(o)) {
    std::snprintf(buf, sizeof buf,
                  ",\n        {\n"
                  "            \"type\": \"fido\",\n"
                  "            \"name\": \"%s\",\n"
                  "            \"dir\": \"%s\",\n"
                  "            \"sysnum\": 1,\n"
                  "            \"fido\": {\n"
                  "                \"fido_address\": \"%s\",\n"
                  "                \"inbound_dir\": \"in/\",\n"
                  "                \"outbound_dir\": \"out/\"\n"
                  "            }\n"
                  "        }",
                  kFtnName, kFtnDir, kFtnAddress);
    text += buf;
  }
  text += "\n    ]\n}";
  write_file(data / "networks.json", text);
}

// The FTN network's uplinks and the mail waiting for them: flow files that
// name bundles by their absolute paths, as WWIV's exporter writes them.
void write_ftn_network(const Options& o, const fs::path& dir) {
  const fs::path net = dir / kFtnDir;
  const fs::path out = net / "out";
  make_dir(out);
  write_file(net / "fido_callout.json",
             std::string("{\n    \"callout\": [\n"
                         "        {\"key\": \"21:1/100\", \"value\": {\"callout_config\": "
                         "{\"auto_callouts\": false, \"call_every_x_minutes\": 15}}},\n"
                         "        {\"key\": \"21:4/100\", \"value\": {\"callout_config\": "
                         "{\"auto_callouts\": true, \"call_every_x_minutes\": 60}}},\n"
                         "        {\"key\": \"21:2/5\", \"value\": {\"callout_config\": "
                         "{\"auto_callouts\": false, \"call_every_x_minutes\": 0}}}\n"
                         "    ]\n}"));
  const std::string root = fs::absolute(out).lexically_normal().generic_string() + "/";
  Rng rng(o.seed, 6);
  auto bundle = [&](const char* name, long long size) {
    write_file(out / name, std::string(static_cast<size_t>(size), '\0'));
    return root + name;
  };
  const long long normal = rng.range(9000, 20000), mail = rng.range(100, 900),
                  crash = rng.range(1000, 5000);
  // 21:4/100: a bundle to send and delete, a packet to truncate.
  write_file(out / "00040064.flo",
             "^" + bundle("0000003a.su0", normal) + "\n#" + bundle("00000041.pkt", mail) + "\n");
  write_file(out / "00020005.clo", "^" + bundle("0002003a.mo1", crash) + "\n");
  // Held: not mail waiting.
  write_file(out / "00010064.hlo", "^" + bundle("0003003a.th0", 4000) + "\n");
}

std::string password(Rng& rng) {
  static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string pw;
  for (long n = rng.range(4, 12); n > 0; --n) pw += alphabet[rng.range(0, sizeof alphabet - 2)];
  return pw;
}

void write_callout(const Options& o, const Network& net, size_t index, const fs::path& dir) {
  Rng rng(o.seed, 100 + index * 2);
  std::string text;
  text.reserve(static_cast<size_t>(o.callouts) * 40);
  char buf[96];
  for (long i = 0; i < o.callouts; ++i) {
    // Now and then a node is listed twice; the later entry is the one that counts.
    long node_index = (i >= 8 && i % 53 == 0) ? i - 5 : i;
    int n = std::snprintf(buf, sizeof buf, "@%u", node_at(net, node_index));
    text.append(buf, static_cast<size_t>(n));
    bool fixed = i < 8;
    switch (i % 8) {
      case 0:
        break;
      case 1:
        text += " +";
        break;
      case 2:
        text += " & -";
        break;
      case 3:
        n = std::snprintf(buf, sizeof buf, " &(%d)%d",
                          fixed ? 22 : static_cast<int>(rng.range(18, 23)),
                          fixed ? 6 : static_cast<int>(rng.range(1, 7)));
        text.append(buf, static_cast<size_t>(n));
        break;
      case 4:
        text += " = %60";
        break;
      case 5:
        text += " ~";
        break;
      case 6:
        n = std::snprintf(buf, sizeof buf, " &(%d)%d",
                          fixed ? 8 : static_cast<int>(rng.range(6, 11)),
                          fixed ? 17 : static_cast<int>(rng.range(12, 20)));
        text.append(buf, static_cast<size_t>(n));
        break;
      case 7:
        n = std::snprintf(buf, sizeof buf, " & %%%d /%d !%d", static_cast<int>(rng.range(30, 240)),
                          static_cast<int>(rng.range(5, 60)), static_cast<int>(rng.range(1, 5)));
        text.append(buf, static_cast<size_t>(n));
        break;
    }
    if (fixed || rng.chance(85)) text += " \"" + password(rng) + "\"";
    text += "\r\n";
  }
  write_file(dir / host_name(o, "CALLOUT.NET"), text);
}

// An age in seconds, mostly recent: from seconds up to about a month.
long long age(Rng& rng) {
  static const long long scales[] = {60, 3600, 86400, 86400 * 7, 86400 * 30};
  return rng.range(1, scales[rng.range(0, 4)]);
}

void write_contacts(const Options& o, const Network& net, size_t index, const fs::path& dir) {
  static const long long sizes[] = {900, 40000, 5000000};
  Rng rng(o.seed, 101 + index * 2);
  const long long now = o.now;
  Bytes b(static_cast<size_t>(o.contacts) * 34, 0);
  for (long j = 0; j < o.contacts; ++j) {
    unsigned char* r = b.data() + j * 34;
    // Every fourth record is for a node without a call-out entry; indexes past
    // o.callouts have none either. Sequence indexes stay below 65535, so distinct.
    long node_index = j % 4 == 3 ? o.callouts + j : j;
    if (j % 12 == 10) node_index = j - 10;  // a second record for an earlier node
    put16(r, 0, node_at(net, node_index));
    long long connect = 0, transfer = 0, attempt = 0;
    if (j % 8 == 4 || rng.chance(5)) {  // never got through
      attempt = j % 16 == 12 ? 0 : now - age(rng);
    } else {
      connect = now - age(rng);
      transfer = rng.chance(10) ? 0 : connect - rng.range(0, 86400 * 2);
      attempt = connect + rng.range(0, now - connect - 1);
    }
    if (index == 0 && j == 2) attempt = now + 3600;  // a clock that ran ahead
    put_i32(r, 10, static_cast<int32_t>(connect));
    put_i32(r, 14, static_cast<int32_t>(transfer));
    put_i32(r, 18, static_cast<int32_t>(attempt));
    bool pending = j < 3 || (j % 6 != 5 && !rng.chance(20));
    long long bytes = rng.range(1, sizes[rng.range(0, 2)]);
    put_i32(r, 30, pending ? static_cast<int32_t>(bytes) : 0);
  }
  write_file(dir / host_name(o, "CONTACT.NET"), b);
}

void write_dead(const Options& o, const fs::path& dir) {
  fs::path path = dir / host_name(o, "DEAD.NET");
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) io_error(path);
  Rng rng(o.seed, 5);
  unsigned char chunk[65536];
  for (auto& c : chunk) c = static_cast<unsigned char>(rng.next());
  for (long long left = o.dead_bytes; left > 0;) {
    size_t n =
        left < static_cast<long long>(sizeof chunk) ? static_cast<size_t>(left) : sizeof chunk;
    if (std::fwrite(chunk, 1, n, f) != n) io_error(path);
    left -= static_cast<long long>(n);
  }
  if (std::fclose(f) != 0) io_error(path);
}

// ---- Drop file and sysop log ----

void write_chain(const Options& o, const fs::path& dir) {
  long secs = static_cast<long>(o.now % 86400);
  // WWIV 5 names its directories absolutely, without a trailing separator.
  const std::string root = fs::absolute(dir).lexically_normal().generic_string();
  const std::string base =
      !root.empty() && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
  const std::string lines[] = {
      "2",  // user number
      kCallerName,
      "Tomas Varga",
      "",  // call sign
      "34",
      "M",
      "120.00",             // gold
      date_text(o.now, 3),  // last on
      std::to_string(o.width),
      "25",  // screen lines
      "30",  // security level
      "0",   // co-sysop
      "0",   // sysop
      std::to_string(o.ansi),
      "1",         // remote
      "3540.000",  // seconds left
      o.wwiv5 ? base + "/gfiles" : "gfiles/",
      o.wwiv5 ? base + "/data" : "data/",
      o.wwiv5 ? "inst-001.log" : "SYSOP.LOG",
      "38400",
      "1",  // com port
      system_name(o),
      kSysopName,
      std::to_string(secs >= 300 ? secs - 300 : 0),  // logon time, seconds after midnight
      "300",                                         // seconds on so far
      "4210",
      "37",
      "18877",
      "212",
      "8N1",
      "38400",
      "1",  // instance
      "N",
      "N",
      "N",
      "0",
      "0",  // WWIV 5's own last five lines
  };
  std::string text;
  if (o.wwiv5) {
    // LF line ends, except the CR LF that WWIV 5 leaves after the speed.
    for (size_t i = 0; i < std::size(lines); ++i) text += lines[i] + (i == 19 ? "\r\n" : "\n");
    write_file(dir / "chain.txt", text);
    return;
  }
  for (size_t i = 0; i < std::size(lines) - 5; ++i) text += lines[i] + (o.lf ? "\n" : "\r\n");
  write_file(dir / "CHAIN.TXT", text);
}

// The BBS starts every log entry with its own line break and leaves the line open.
void write_sysop_log(const Options& o, const fs::path& gfiles) {
  const std::string day = date_text(o.now, 0);
  const std::string text = "\r\n** " + day + " ** Daily event ran at 3:30 am" +
                           "\r\n   GRIM LICH #31 logged on (38400 baud, 12 min)" +
                           "\r\n   Read 14 messages, posted 2 in General" +
                           "\r\n   IRON DRUID #57 logged on (14400 baud, 41 min)" +
                           "\r\n   Uploaded SKULLDEM.ZIP (212k)" +
                           "\r\n   Network callout to @7 failed, will retry";
  if (o.wwiv5) {
    // WWIV 5's instance log: each entry three blanks, its text and CR LF.
    write_file(gfiles / "inst-001.log",
               std::string("   WANDERER #2 logged on\r\n") + "   !Ran \"Vethrask\"\r\n");
    return;
  }
  write_file(gfiles / "SYSOP.LOG", text);
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse_options(argc, argv);
  const fs::path dir = o.dir;
  const fs::path data = dir / "data";
  const fs::path gfiles = dir / "gfiles";
  make_dir(data);
  make_dir(gfiles);

  const std::vector<Network> nets = make_networks(o);
  if (o.wwiv5) {
    write_config_json(o, dir);
  } else {
    write_config(o, dir, nets[0]);
  }
  const uint32_t logged_calls = write_zlog(o, data);
  const uint32_t active = write_users(o, data);
  write_status(o, data, active, logged_calls);
  if (o.history_days > 0) {
    write_history(o, dir);
  } else {
    remove_file(dir / "history.csv");
  }
  write_chain(o, dir);
  write_sysop_log(o, gfiles);

  if (o.networks > 0)
    write_networks_dat(o, nets, data);
  else
    remove_file(data / host_name(o, "NETWORKS.DAT"));
  if (o.wwiv5 && o.networks > 0)
    write_networks_json(o, nets, data);
  else
    remove_file(data / "networks.json");
  if (has_ftn(o)) write_ftn_network(o, dir);
  for (size_t i = 0; i < nets.size(); ++i) {
    const fs::path nd = dir / nets[i].dir;
    make_dir(nd);
    write_callout(o, nets[i], i, nd);
    write_contacts(o, nets[i], i, nd);
    if (o.dead_bytes > 0 && (i == 0 || o.dead_all))
      write_dead(o, nd);
    else
      remove_file(nd / host_name(o, "DEAD.NET"));
  }
  return 0;
}
