// The local day of the week and time of day, as the call-out window and the
// greeting read them. A plain record of its own, so that the floors above
// can take a time of day without the console's interface.
#pragma once

struct LocalClock {
  int weekday = 0;  // 0 Sunday .. 6 Saturday
  int hour = 0;     // 0..23
  int minute = 0;   // 0..59
};
