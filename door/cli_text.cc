/*
 * Answers the command line's own requests and mistakes. run_door returns each function's result as
 * the exit status: help and version print through out_printf and give 0, while the two usage lines
 * go through say_error and give 2.
 */
#include "door/cli_text.h"

#include "platform/output.h"
#include "text/shown_text.h"
#include "vethrask_version.h"

int print_help(const char* program) {
  // The first four %s take program, one per usage line, and the last takes kDocumentation; another
  // usage line needs its argument in the same order.
  out_printf(
      "Usage: %s DROPFILE\n"
      "       %s --check [DROPFILE]\n"
      "       %s --html FILE | --json FILE [--history FILE]\n"
      "       %s --help | --version\n"
      "\n"
      "A caller and network statistics door for WWIV BBSes. The BBS runs it in its\n"
      "root directory with the path of the drop file it wrote for the caller.\n"
      "\n"
      "  --check [DROPFILE]  check the setup, run in the BBS root: one line per fact\n"
      "                      (OK, WARN, FAIL); exit status 0 when a caller's run would\n"
      "                      work. Changes no file and writes no log entry.\n"
      "  --html FILE         the board's statistics as one web page, run in the BBS\n"
      "                      root (from cron, say); FILE is replaced whole, - is\n"
      "                      standard output. Changes nothing on the board.\n"
      "  --json FILE         the same figures as JSON\n"
      "  --history FILE      with --html or --json: keep the board's completed days in\n"
      "                      FILE, a CSV archive that grows past the 30 days the BBS\n"
      "                      keeps, and show them (History on the page)\n"
      "  --help              this text\n"
      "  --version           the name and version\n"
      "\n"
      "The options' messages go to standard error, their results to standard output.\n"
      "Exit status: 0 done (--check: a caller's run would work), 1 the board or the\n"
      "history archive cannot be read or FILE cannot be written (--check: it would\n"
      "not work), 2 a usage error.\n"
      "\n"
      "Documentation: %s",
      program, program, program, program, kDocumentation);
  // run_door returns this status directly, without end_early, so the text is flushed here.
  out_flush();
  return 0;
}

int print_version() {
  out_printf("Vethrask %s\n", kVersion);
  out_flush();
  return 0;
}

// Reached when more than one argument follows --check, that is, argc above 3.
int print_check_usage(const char* program) {
  say_error("usage: %s --check [DROPFILE]", shown_utf8_text(program).c_str());
  return 2;
}

// Reached for every export list except one format with its FILE, alone or with --history FILE
// before or after it; --history FILE by itself ends here too.
int print_export_usage(const char* program) {
  say_error("usage: %s --html FILE | --json FILE [--history FILE]",
            shown_utf8_text(program).c_str());
  return 2;
}
