#include "screens/network_stats.h"

#include <cstdio>

#include "bbsdata/networks.h"
#include "bbsdata/system_data.h"
#include "console/output.h"
#include "netstatus/connection_report.h"
#include "screens/screen.h"
#include "text/color.h"

int show_network_stats() {
  ColorBuffer title, label_color, value_color;
  color_sequence(14, title);
  color_sequence(11, label_color);
  color_sequence(10, value_color);
  out_printf("\r\n");
  out_printf("%s  -[ %s Network Statistics for %s ]-\r\n", title.data(),
             system_config.system_name.c_str(), system_status.today_date.c_str());
  out_printf("\r\n");
  for (int16_t i = 0; i < network_count; ++i) {
    select_network(i);
    const NetworkEntry& net = network_table[static_cast<std::size_t>(i)];
    char label[32];
    std::snprintf(label, sizeof label, "%s Node", net.net_name.c_str());
    out_printf("%s%-20s:%s @%u (NET%u)\r\n", label_color.data(), label, value_color.data(),
               unsigned{net.node_number}, unsigned{system_status.net_version});
  }
  out_printf("\r\n");
  return show_connection_status() ? kKeepRunning : 1;
}
