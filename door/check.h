// The sysop's side of the door: a setup check that says, one fact a line,
// what a caller's run would find, and the --help and --version texts.
#pragma once

// Runs the check in the working directory, with the drop file at drop_path
// when it is not null. Reads every file a run reads, through the same
// readers, and changes none. Returns 0 when a caller's run would work, else 1.
int run_check(const char* drop_path);

// Prints the usage, the options and where the documentation is; returns 0.
int print_help(const char* program);
// Prints the name and version on one line; returns 0.
int print_version();
// The check's own usage line on standard error, for a wrong argument list;
// returns 2, the status of a usage error.
int print_check_usage(const char* program);
// The usage line of --html and --json on standard error; returns 2.
int print_export_usage(const char* program);
