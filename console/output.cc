#include "console/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "console/console.h"

namespace {

// Big enough for nearly every line a screen builds (texts of the BBS's
// records are bounded by their records), so a line is rarely split.
constexpr std::size_t kBufferSize = kOutputBufferSize;
// The console's own state, like the terminal's: one screen per process.
char buffer[kBufferSize];      // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
std::size_t used = 0;          // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
bool lost = false;             // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
std::string* capture = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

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
  out_flush();
  if (size < kBufferSize) {
    va_start(args, format);
    vsnprintf(buffer, kBufferSize, format, args);
    va_end(args);
    used = size;
    return;
  }
  // As long as the whole buffer or longer (config.json's texts have no
  // bound): formatted on its own and sent at once. Without the memory for
  // it, the line is cut to the buffer rather than lost.
  std::unique_ptr<char[]> line(new (std::nothrow) char[size + 1]);
  va_start(args, format);
  if (line) {
    vsnprintf(line.get(), size + 1, format, args);
  } else {
    vsnprintf(buffer, kBufferSize, format, args);
  }
  va_end(args);
  if (line) {
    deliver(line.get(), size);
  } else {
    used = kBufferSize - 1;
  }
}

bool output_lost() { return lost; }

void capture_output(std::string* into) {
  out_flush();
  capture = into;
}
