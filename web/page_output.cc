/*
 * Hands the gathered text to the file or standard output, then empties the buffer even after a
 * failed write.
 */
#include "web/page_output.h"

#include "platform/output.h"

void page_flush(PageOutput& out) {
  if (out.text.empty()) return;
  if (out.file != nullptr) {
    if (std::fwrite(out.text.data(), 1, out.text.size(), out.file) != out.text.size()) {
      out.failed = true;
    }
  } else {
    out_write(out.text.data(), out.text.size());
    if (output_lost()) out.failed = true;
  }
  out.text.clear();
}
