#include "web/export.h"

#include <optional>
#include <string>

#include "bbsdata/file_io.h"
#include "console/output.h"
#include "web/board_stats.h"
#include "web/html_page.h"
#include "web/json_export.h"

namespace {

void write_export(ExportFormat format, const BoardStats& stats, PageOutput& out) {
  if (format == ExportFormat::html) {
    write_html_page(stats, out);
  } else {
    write_json(stats, out);
  }
}

int fail(const std::string& message) {
  out_printf("%s\n", message.c_str());
  out_flush();
  return 1;
}

}  // namespace

int run_export(ExportFormat format, const char* target) {
  const std::string path = target;
  // The target's folder is tried before the board is read, so that a cron
  // line with a wrong folder fails at once and leaves nothing behind.
  std::optional<FileReplacement> file;
  std::string error;
  if (path != "-") {
    file = begin_replacement(path, error);
    if (!file) return fail(error);
  }
  BoardStats stats;
  const LoadStatus loaded = gather_board_stats(stats);
  if (loaded != LoadStatus::loaded) {
    out_flush();
    return 1;
  }
  PageOutput out;
  out.file = file ? file->file.get() : nullptr;
  write_export(format, stats, out);
  if (!file) {
    out_flush();
    return out.failed ? 1 : 0;
  }
  if (out.failed) return fail("cannot write " + path + ": the disk refused the page");
  if (!commit_replacement(*file, error)) return fail(error);
  return 0;
}
