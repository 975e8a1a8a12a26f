// Whether a node of a network may be called at a given moment, from its
// call-out state's option bits and hours, by the rules of the board's
// WWIV (doc/formats.md).
#pragma once

#include "bbsdata/networks.h"
#include "platform/local_clock.h"

struct CallOutNode;

// 1 when the node allows a call at the local day and time now, else 0.
int is_callable_now(const CallOutNode& node, LocalClock now,
                    CallOutRules rules = CallOutRules::classic);

// Whether the node is left out of every report: on WWIV 5, '=' hides a
// node from its own pending list.
bool is_hidden_node(const CallOutNode& node, CallOutRules rules);
