// Placeholder until the top-ten screen lands.
#include "screens/top_ten.h"

#include "screens/screen.h"

int show_top_ten() { return kKeepRunning; }
