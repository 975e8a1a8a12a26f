// Menu choice 2: the past 30 days from the BBS's daily log, ZLOG.DAT.
#pragma once

void show_history();
