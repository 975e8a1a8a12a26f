#include "console/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/console.h"

namespace {

// Big enough for the longest line a screen can build (texts of the BBS's
// records are bounded by their records), so a line is never split.
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
char buffer[kBufferSize];
std::size_t used = 0;
bool lost = false;
std::string* capture = nullptr;

void deliver(const char* data, std::size_t size) {
  if (size == 0) return;
  if (capture != nullptr) {
    // A capture that cannot grow drops the text rather than throwing.
    try {
      capture->append(data, size);
    } catch (...) {
    }
    return;
  }
  if (lost) return;
  if (!platform_write(data, size)) lost = true;
}

}  // namespace

void out_flush() {
  deliver(buffer, used);
  used = 0;
}

void out_write(const char* data, std::size_t size) {
  if (size > kBufferSize - used) {
    out_flush();
    if (size > kBufferSize) {
      deliver(data, size);
      return;
    }
  }
  std::memcpy(buffer + used, data, size);
  used += size;
}

void out_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer + used, kBufferSize - used, format, args);
  va_end(args);
  if (n < 0) return;
  std::size_t size = static_cast<std::size_t>(n);
  if (size < kBufferSize - used) {
    used += size;
    return;
  }
  // Did not fit behind what is waiting: send that first, then format again.
  // No line the door builds comes near the buffer's size (the longest texts
  // are bounded by the BBS's records), so the rare overlong one is cut.
  out_flush();
  va_start(args, format);
  vsnprintf(buffer, kBufferSize, format, args);
  va_end(args);
  used = size < kBufferSize ? size : kBufferSize - 1;
}

bool output_lost() { return lost; }

void capture_output(std::string* into) {
  out_flush();
  capture = into;
}
