// vethrask --html FILE and --json FILE: the board's statistics for the web,
// run by the sysop in the BBS root (from cron, say). "-" is standard output.
#pragma once

enum class ExportFormat { html, json };

// Reads the board as the door does and writes the page or the JSON to
// target, replacing it whole; changes nothing on the board and writes no
// log entry. With history (nullptr: none), the history archive there takes
// the completed days of ZLOG.DAT first, and the page or the JSON shows it.
// Returns the exit status: 0, or 1 after a one-line message.
int run_export(ExportFormat format, const char* target, const char* history);
