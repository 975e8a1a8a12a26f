#include "console/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

namespace {

// Big enough for the longest line a screen can build (texts of the BBS's
// records are bounded by their records), so a line is never split.
constexpr std::size_t kBufferSize = 64 * 1024;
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
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(buffer + used, kBufferSize - used, format, args);
  va_end(args);
  if (n >= 0 && static_cast<std::size_t>(n) >= kBufferSize - used) {
    // Did not fit behind what is waiting: send that first, then format again.
    out_flush();
    if (static_cast<std::size_t>(n) < kBufferSize) {
      n = std::vsnprintf(buffer, kBufferSize, format, again);
    } else {
      char* big = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
      if (big != nullptr) {
        std::vsnprintf(big, static_cast<std::size_t>(n) + 1, format, again);
        deliver(big, static_cast<std::size_t>(n));
        std::free(big);
      }
      n = 0;
    }
  }
  va_end(again);
  if (n > 0) used += static_cast<std::size_t>(n);
}

bool output_lost() { return lost; }

void capture_output(std::string* into) {
  out_flush();
  capture = into;
}
