#include "console/keys.h"

#include "console/console.h"
#include "console/output.h"

namespace {
int (*key_source)(void*) = nullptr;
void* key_context = nullptr;
// Telnet clients send Enter as CR LF or CR NUL: the byte after a CR is part
// of that one Enter, not a key of its own.
bool after_cr = false;
}  // namespace

int read_key() {
  out_flush();
  // A caller whose screen is gone cannot answer either.
  if (output_lost()) return kNoKey;
  for (;;) {
    int key = key_source != nullptr ? key_source(key_context) : platform_read_key();
    if (key == kNoKey) return kNoKey;
    bool ends_enter = after_cr && (key == '\n' || key == '\0');
    after_cr = key == '\r';
    if (ends_enter) continue;
    char echo = static_cast<char>(key);
    out_write(&echo, 1);
    return key;
  }
}

void set_key_source(int (*source)(void*), void* context) {
  key_source = source;
  key_context = context;
  after_cr = false;
}
