// The sysop's side of the door: a setup check that says, one fact a line,
// what a caller's run would find.
#pragma once

// Runs the check in the working directory, with the drop file at drop_path
// when it is not null. Reads every file a run reads, each once, through
// the same decoders, and changes none. Run by hand, the report goes to
// standard output; run by a chain (a drop file given, on a caller's line:
// door32.sys's connection, or the terminal of the session it leads), it
// goes to the caller, who is then asked for a key. Returns 0 when a
// caller's run would work, else 1.
int run_check(const char* drop_path);
