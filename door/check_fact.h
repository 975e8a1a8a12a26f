// One line of the setup check: its verdict and its text. Every part of the
// check returns its lines as these, and run_check prints them all in one
// place, in its order, counting the warnings and faults.
#pragma once

#include <string>
#include <vector>

enum class Verdict { ok, warn, fail };

struct CheckFact {
  Verdict verdict = Verdict::ok;
  std::string text;
};
using CheckFacts = std::vector<CheckFact>;

// A fact whose text is formatted as printf formats it (up to 4 KiB).
CheckFact make_fact(Verdict verdict, const char* format, ...) __attribute__((format(printf, 2, 3)));

// more's facts moved onto the end of facts, in their order.
void append_facts(CheckFacts& facts, CheckFacts more);
