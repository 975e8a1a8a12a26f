// Cuts one screen out of a whole door run, so tests can compare it exactly.
#pragma once

#include <string>

// The text the door printed for the first menu choice `choice`: everything
// after the echoed key and its line end, up to the blank line and the
// (coloured) prompt that follow the screen. "<no screen>" when the run holds
// no such choice or no prompt after it.
std::string menu_screen(const std::string& output, char choice);
