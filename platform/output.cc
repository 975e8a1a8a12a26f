#include "platform/output.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/caller_limits.h"
#include "platform/console.h"

namespace {

// Big enough for nearly every line a screen builds (texts of the BBS's
// records are bounded by their records), so a line is rarely split.
constexpr std::size_t kBufferSize = kOutputBufferSize;
// The screen's state, like the terminal's: one per process.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
char buffer[kBufferSize];
std::size_t used = 0;
bool lost = false;
bool closed = false;
std::string* capture = nullptr;
bool sysop_messages = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void deliver(const char* data, std::size_t size) {
  if (size == 0 || closed) return;
  if (capture != nullptr) {
    capture->append(data, size);
    return;
  }
  if (lost) return;
  for (;;) {
    const WriteResult result = platform_write(data, size, output_deadline_ms());
    // Output taken off a full line is the caller reading: not idle.
    if (result.held_up && result.taken_ms >= 0) note_caller_present(result.taken_ms);
    if (result.end == WriteEnd::done) return;
    if (result.end == WriteEnd::deadline) {
      // Held up past the idle limit, but the caller is typing: not idle.
      if (platform_input_arrived()) note_caller_present(platform_monotonic_ms());
      if (output_deadline_ms() > platform_monotonic_ms()) {
        data += result.written;
        size -= result.written;
        continue;
      }
      // Stuck past the caller's limit: ended as the limit would end a key
      // wait, the line hung up as the host would.
      end_call_on_stalled_output();
      console_hang_up_caller();
    }
    lost = true;
    return;
  }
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
  const auto size = static_cast<std::size_t>(n);
  if (size < kBufferSize - used) {
    used += size;
    return;
  }
  // Did not fit behind what is waiting: send that first, then format again,
  // into the buffer when it holds the text and its terminator, else on its
  // own (config.json's texts have no bound).
  out_flush();
  va_start(args, format);
  if (size < kBufferSize) {
    vsnprintf(buffer, kBufferSize, format, args);
    used = size;
  } else {
    std::string line(size, '\0');
    vsnprintf(line.data(), size + 1, format, args);
    deliver(line.data(), size);
  }
  va_end(args);
}

bool output_lost() { return lost; }

void out_close() {
  out_flush();
  closed = true;
}

void capture_output(std::string* into) {
  out_flush();
  capture = into;
  closed = false;
}

std::string format_line(std::size_t room, const char* format, va_list args) {
  std::string line(room, '\0');
  const int n = vsnprintf(line.data(), room, format, args);
  if (n < 0) return {};
  line.resize(std::min(static_cast<std::size_t>(n), room - 1));
  return line;
}

void say_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = format_line(4096, format, args);
  va_end(args);
  // Never more than one line: a line end inside a text is a blank.
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  std::string text = "vethrask: ";
  text.append(line.c_str()).push_back('\n');
  platform_write_error(text.data(), text.size());
}

void set_sysop_messages(bool on) { sysop_messages = on; }

void out_message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_line(1024, format, args);
  va_end(args);
  if (!sysop_messages) {
    out_write(text.data(), text.size());
    return;
  }
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  if (!text.empty()) say_error("%s", text.c_str());
}
