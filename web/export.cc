#include "web/export.h"

#include <optional>
#include <string>

#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"
#include "platform/files.h"
#include "platform/output.h"
#include "text/shown_text.h"
#include "web/board_stats.h"
#include "web/history_archive.h"
#include "web/html_page.h"
#include "web/json_export.h"

namespace {

// How long a run waits for another that is merging into the same archive:
// a merge takes well under a second, a page is made every few minutes.
constexpr int64_t kHistoryLockWaitMs = 30000;
// ZLOG.DAT's records are read up to this many days; WWIV keeps 97.
constexpr std::size_t kMaxHistoryRows = 65536;

void write_export(ExportFormat format, const BoardStats& stats, PageOutput& out) {
  if (format == ExportFormat::html) {
    write_html_page(stats, out);
  } else {
    write_json(stats, out);
  }
}

int fail(const std::string& message) {
  // Paths of the host and the working directory may hold any byte: shown,
  // never obeyed by the sysop's terminal.
  say_error("%s", shown_utf8_text(message).c_str());
  return 1;
}

// The folder the board was looked for in, for a sysop whose cron line has
// no cd: the working directory, whatever it is.
std::string here() {
  const std::string cwd = current_directory();
  return cwd.empty() ? std::string("the working directory") : cwd;
}

// What the readers found missing (load_board_data's err), said where it
// was looked for.
int fail_missing(const BoardStats& stats, const std::string& err) {
  const std::string where = here();
  const HostFile& missing = stats.board.paths.status;
  if (err != file_not_found(missing)) {
    return fail("no CONFIG.DAT, config.dat or config.json in " + where +
                ": run the command in the BBS root (cd to it first)");
  }
  // The configuration was found, so this is a BBS root, perhaps the wrong
  // one, or a board that has not run yet.
  return fail(missing.shown + " not found (nor " + lower_case_spelling(missing) + ") under " +
              where + ": the BBS writes it when it first runs; is this the BBS root?");
}

}  // namespace

int run_export(ExportFormat format, const char* target, const char* history) {
  const std::string path = target;
  // The target is tried before the board is read, so that a cron line with
  // a wrong folder or a target that is no file fails at once and leaves
  // nothing behind.
  std::optional<FileReplacement> file;
  std::string error;
  if (path != "-") {
    file.emplace();
    if (!begin_replacement(path, &*file, &error)) return fail(error);
  }
  BoardStats stats;
  if (!gather_board_stats(stats, &error)) return fail_missing(stats, error);
  if (history != nullptr) {
    // Every day ZLOG.DAT holds, not only the screen's 30.
    const std::optional<DayLog> log = read_day_log(stats.board.paths.zlog, kMaxHistoryRows);
    const std::vector<DayRow> none;
    stats.history.emplace();
    // One new file at a time, so that the signal guard, which holds one,
    // always holds the one being written: the page's, tried above, goes
    // while the archive is merged and is made again after.
    file.reset();
    if (!keep_history(history, log ? log->rows : none, stats.board.status.today_date, stats.made_at,
                      kHistoryLockWaitMs, *stats.history, &error)) {
      return fail(error);
    }
    if (path != "-") {
      file.emplace();
      if (!begin_replacement(path, &*file, &error)) return fail(error);
    }
  }
  PageOutput out;
  out.file = file ? file->file() : nullptr;
  write_export(format, stats, out);
  if (!file) {
    out_flush();
    if (out.failed || output_lost()) return fail("cannot write standard output");
    return 0;
  }
  if (out.failed) return fail("cannot write " + path + ": the disk refused the page");
  if (!commit_replacement(*file, &error)) return fail(error);
  return 0;
}
