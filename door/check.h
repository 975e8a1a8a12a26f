// The sysop's side of the door: a setup check that says, one fact a line,
// what a caller's run would find.
#pragma once

// Runs the check in the working directory, with the drop file at drop_path
// when it is not null. Reads every file a run reads, through the same
// readers, and changes none. Returns 0 when a caller's run would work, else 1.
int run_check(const char* drop_path);
