/*
 * Formats one verdict line from printf arguments, and joins the lists that parts of the check
 * build.
 */
#include "door/check_fact.h"

#include <cstdarg>
#include <iterator>
#include <string>

#include "platform/output.h"

CheckFact make_fact(Verdict verdict, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = format_line(4096, format, args);
  va_end(args);
  // c_str() ends the text at its first NUL.
  return {verdict, line.c_str()};
}

void append_facts(CheckFacts& facts, CheckFacts more) {
  facts.insert(facts.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
}
