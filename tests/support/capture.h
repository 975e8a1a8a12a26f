// Runs a piece of the door with its output captured and keys scripted.
#pragma once

#include <string>

#include "platform/keys.h"
#include "platform/output.h"

class Capture {
 public:
  explicit Capture(std::string keys = "") : keys_(std::move(keys)) {
    capture_output(&text_);
    set_key_source(&Capture::next_key, this);
  }
  ~Capture() {
    capture_output(nullptr);
    set_key_source(nullptr, nullptr);
  }
  // Everything printed so far.
  const std::string& text() {
    out_flush();
    return text_;
  }

 private:
  static int next_key(void* self) {
    Capture* c = static_cast<Capture*>(self);
    if (c->next_ >= c->keys_.size()) return -1;
    return static_cast<unsigned char>(c->keys_[c->next_++]);
  }
  std::string keys_;
  std::size_t next_ = 0;
  std::string text_;
};
