// Whether a node of a network may be called at a given moment, from its
// call-out state's option bits and hours.
#pragma once

#include "console/local_clock.h"

struct CallOutNode;

// 1 when the node allows a call at the local day and time now, else 0.
int is_callable_now(const CallOutNode& node, LocalClock now);
