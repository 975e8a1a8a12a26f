#include "door/check_fact.h"

#include <cstdarg>
#include <cstdio>

CheckFact make_fact(Verdict verdict, const char* format, ...) {
  char line[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return {verdict, line};
}
