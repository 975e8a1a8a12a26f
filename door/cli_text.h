// The texts of the command line itself: --help, --version and the options'
// usage lines.
#pragma once

// Prints the usage, the options and where the documentation is; returns 0.
int print_help(const char* program);
// Prints the name and version on one line; returns 0.
int print_version();
// The check's own usage line on standard error, for a wrong argument list;
// returns 2, the status of a usage error.
int print_check_usage(const char* program);
// The usage line of --html and --json on standard error; returns 2.
int print_export_usage(const char* program);
