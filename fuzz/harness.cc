/*
 * Gives fuzz targets a temporary directory, a settable clock, scripted keys and captured output. A
 * run starts with reset_door, which empties the key script and captured text that all runs in the
 * process share; script_keys then supplies keys and take_output collects the text. Scratch files
 * outlast a reset and go only at normal exit. A failed check aborts the process.
 */
#include "fuzz/harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/output.h"
#include "text/color.h"

namespace {

std::string captured;
std::string keys;
std::size_t next_key = 0;

// The cast keeps bytes from 0x80 up from turning into negative key codes.
int scripted_key(void*) {
  if (next_key >= keys.size()) return kNoKey;
  return static_cast<unsigned char>(keys[next_key++]);
}

void remove_scratch_dir() {
  std::error_code ec;
  std::filesystem::remove_all(scratch_dir(), ec);
}

}  // namespace

const std::string& scratch_dir() {
  // Never destroyed: the removal at exit still needs it.
  static const std::string& dir = *[] {
    // mkdtemp overwrites the six X's in place, so the string must be writable.
    std::string templ = "/tmp/vethrask-fuzz-" + std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit(remove_scratch_dir);
    return new std::string(templ + "/");
  }();
  return dir;
}

std::string write_scratch(const std::string& name, Input bytes) {
  std::string path = scratch_dir() + name;
  std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    // The error is dropped here; a directory that could not be made shows up when open fails.
    std::error_code ec;
    std::filesystem::create_directories(scratch_dir() + name.substr(0, slash), ec);
  }
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  fuzz_check(fd >= 0, "scratch file cannot be written");
  std::size_t done = 0;
  // write may accept fewer bytes than asked, so the loop resumes at done.
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    fuzz_check(n > 0, "scratch file write failed");
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  return path;
}

void remove_scratch(const std::string& name) { unlink((scratch_dir() + name).c_str()); }

void reset_door(int64_t now) {
  set_color_flag(0);
  set_clock_for_testing(now, local_clock_at(now));
  keys.clear();
  next_key = 0;
  set_key_source(scripted_key, nullptr);
  capture_output(nullptr);
  captured.clear();
  capture_output(&captured);
}

void script_keys(std::string_view k) {
  keys.assign(k);
  next_key = 0;
}

std::string take_output() {
  // Text still buffered must reach captured before the swap, which leaves it empty for the next
  // call.
  out_flush();
  std::string text;
  text.swap(captured);
  return text;
}

// Drops only complete colour sequences: "\x1b[1;31mHi" becomes "Hi", while "\x1b[2J" stays because
// it does not end in m.
std::string strip_colors(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) ++j;
      if (j < text.size() && text[j] == 'm') {
        i = j + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

void fuzz_check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

uint8_t take_u8(Input& in) {
  // Exhausted input reads as zeros, so short inputs still run.
  if (in.empty()) return 0;
  uint8_t v = in[0];
  in = in.subspan(1);
  return v;
}

uint16_t take_u16(Input& in) {
  // Read in its own statement because the operands of | have no fixed evaluation order; bytes 0x34
  // 0x12 give 0x1234.
  uint16_t lo = take_u8(in);
  return static_cast<uint16_t>(lo | (take_u8(in) << 8));
}

uint32_t take_u32(Input& in) {
  uint32_t lo = take_u16(in);
  // Without the cast, a high half from 0x8000 up would be shifted as a signed int.
  return lo | (static_cast<uint32_t>(take_u16(in)) << 16);
}
