// One line of the setup check: its verdict and its text. Parts of the check
// that live in files of their own return their lines as these, and the
// check prints them in its order, counting the warnings and faults.
#pragma once

#include <string>

enum class Verdict { ok, warn, fail };

struct CheckFact {
  Verdict verdict = Verdict::ok;
  std::string text;
};
