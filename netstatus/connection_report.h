// The traffic waiting for each node of every network, with the call-out
// mark and the ages of the last connect, transfer and attempt; then the
// size of each network's DEAD.NET.
#pragma once

// Prints the report, loading each network's tables on first use. false when
// memory ran out loading one (its report printed): the door must end with
// exit status 1.
bool show_connection_status();
