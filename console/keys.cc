#include "console/keys.h"

#include "console/console.h"
#include "console/output.h"

namespace {
int (*key_source)(void*) = nullptr;
void* key_context = nullptr;
}  // namespace

int read_key() {
  out_flush();
  // A caller whose screen is gone cannot answer either.
  if (output_lost()) return kNoKey;
  int key = key_source != nullptr ? key_source(key_context) : platform_read_key();
  if (key == kNoKey) return kNoKey;
  char echo = static_cast<char>(key);
  out_write(&echo, 1);
  return key;
}

void set_key_source(int (*source)(void*), void* context) {
  key_source = source;
  key_context = context;
}
