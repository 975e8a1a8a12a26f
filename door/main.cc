#include <cstdio>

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
    out_printf("\r\nNot enough memory.\r\n");
    out_flush();
    console_close();
    return 1;
  }
}
