/*
 * Walks the prompts of a captured run in order, checks which key was echoed at each, and returns
 * the bytes between the first matching echo and the next prompt, with the screen's own colours
 * kept.
 */
#include "support/menu_screen.h"

namespace {
constexpr const char* kPrompt = "Which option [";
constexpr const char* kPromptColor = "\x1b[0;1;35;40m";
}  // namespace

std::string menu_screen(const std::string& output, char choice) {
  const std::string picked = std::string("Q]: ") + choice + "\r\n";
  std::size_t at = output.find(kPrompt);
  while (at != std::string::npos) {
    std::size_t close = output.find("Q]: ", at);
    if (close == std::string::npos) break;
    if (output.compare(close, picked.size(), picked) == 0) {
      std::size_t start = close + picked.size();
      std::size_t next = output.find(kPrompt, start);
      if (next == std::string::npos) break;
      std::string screen = output.substr(start, next - start);
      const std::string color = kPromptColor;
      if (screen.size() >= color.size() &&
          screen.compare(screen.size() - color.size(), color.size(), color) == 0) {
        screen.resize(screen.size() - color.size());
      }
      // The menu loop's blank line before its prompt is not the screen's.
      if (screen.size() < 2 || screen.compare(screen.size() - 2, 2, "\r\n") != 0) break;
      screen.resize(screen.size() - 2);
      return screen;
    }
    // Another key was picked at this prompt, so the search goes on behind it.
    at = output.find(kPrompt, close);
  }
  // Text that lacks a line end just before the next prompt's colour comes here too.
  return "<no screen>";
}
