// Menu choice 3: eight top-ten lists of users from USER.LST, on four pages.
#pragma once

// kKeepRunning, or 0 after the "not found" message when USER.LST is missing.
int show_top_ten();
