/*
 * Prints a heading, one line per network of the board, then passes the same network list to
 * show_connection_status for the traffic. The colours are built once and reused on each row.
 */
#include "screens/network_stats.h"

#include <array>
#include <cstdio>
#include <string>

#include "bbsdata/board.h"
#include "netstatus/connection_report.h"
#include "platform/output.h"
#include "text/color.h"

void show_network_stats(const Board& board) {
  ColorBuffer title, label_color, value_color;
  color_sequence(14, title);
  color_sequence(11, label_color);
  color_sequence(10, value_color);
  out_printf("\r\n");
  out_printf("%s  -[ %s Network Statistics for %s ]-\r\n", title.data(),
             board.config.system_name.c_str(), board.status.today_date.c_str());
  out_printf("\r\n");
  const unsigned net_version = board.status.net_version;
  for (const NetworkEntry& net : board.networks) {
    // networks.json's names have no length limit: the label is never cut.
    const std::string label = net.net_name + " Node";
    // The network software's version says nothing of an FTN address.
    std::array<char, 24> version{};
    // An FTN row keeps the empty string that {} gave version, so the final %s adds nothing. The
    // longest other text, with a ten-digit number, takes 17 of the 24 bytes.
    if (net.type != NetworkType::ftn) {
      std::snprintf(version.data(), version.size(), " (NET%u)", net_version);
    }
    out_printf("%s%-20s:%s %s%s\r\n", label_color.data(), label.c_str(), value_color.data(),
               network_node_text(net).c_str(), version.data());
  }
  out_printf("\r\n");
  show_connection_status(board.networks);
}
