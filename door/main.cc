#include <new>
#include <string_view>

#include "door/door.h"
#include "platform/console.h"
#include "platform/output.h"

int main(int argc, char** argv) {
  // Memory running out anywhere throws std::bad_alloc to here: one
  // message, the terminal restored, status 1. The unwinding on the way has
  // removed the page's temporary file.
  try {
    return run_door(argc, argv);
  } catch (const std::bad_alloc&) {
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
  } catch (...) {
    // Nothing else is thrown by design, so anything else is a fault of the
    // door: named as one, never as memory, and ended as a failure with the
    // terminal put back, not as a crash that leaves the caller's line raw.
    console_close();
    say_error("internal error: the run ended early");
    return 1;
  }
}
