#include <cstdio>
#include <string_view>

#include "console/console.h"
#include "console/output.h"
#include "door/door.h"

int main(int argc, char** argv) {
  // Nothing the door calls throws by design; this is the last guard, so a
  // failure that slips through still ends with a message and the terminal
  // restored rather than an abort.
  try {
    return run_door(argc, argv);
  } catch (...) {
    const std::string_view option = argc >= 2 && argv[1] != nullptr ? argv[1] : "";
    if (is_sysop_option(option)) {
      // The sysop's runs keep standard output for their results.
      say_error("not enough memory");
    } else {
      out_printf("\r\nNot enough memory.\r\n");
      out_flush();
    }
    console_close();
    return 1;
  }
}
