// Everything the door reads of the board at start-up. run_door owns the one
// Board of a run and hands it to the screens; nothing here is global.
#pragma once

#include <vector>

#include "bbsdata/host_paths.h"
#include "bbsdata/networks.h"
#include "bbsdata/system_data.h"
#include "text/decimal.h"

struct Board {
  SystemConfig config;
  SystemStatus status;
  // Empty while the BBS runs no network (STATUS.DAT's net_version 0); the
  // network screen hangs each network's tables on its entry when first used.
  std::vector<NetworkEntry> networks;
  HostPaths paths;
  // On WWIV 5 (STATUS.DAT's version 500 or more), the version that config.json
  // in the BBS root records, whichever configuration file was read: STATUS.DAT
  // keeps only a compatibility number there (520 from 5.4 on). "" otherwise.
  std::string wwiv_version;
};

// The WWIV version as the screens, the page and the JSON show it: the one
// WWIV 5 records, or STATUS.DAT's number ("4.51").
const char* shown_wwiv_version(const Board& board, TwoPlacesBuffer& buf);
