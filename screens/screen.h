// What a screen that can end the run tells the menu loop.
#pragma once

// Returned by a screen when the run goes on; any other value is the exit
// status the door ends with at once (no farewell).
constexpr int kKeepRunning = -1;
