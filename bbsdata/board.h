// Everything the door reads of the board at start-up. run_door owns the one
// Board of a run and hands it to the screens; nothing here is global.
#pragma once

#include <vector>

#include "bbsdata/host_paths.h"
#include "bbsdata/networks.h"
#include "bbsdata/system_data.h"

struct Board {
  SystemConfig config;
  SystemStatus status;
  // Empty while the BBS runs no network (STATUS.DAT's net_version 0); the
  // network screen hangs each network's tables on its entry when first used.
  std::vector<NetworkEntry> networks;
  HostPaths paths;
};
