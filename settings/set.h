// The SET command and the settings it stores.
#pragma once

extern int parity;    // 0 none, or "e" "o" "m" "s", applied in software
extern int flow;      // flow-control type; 1 XON/XOFF
extern int turn;      // half-duplex turnaround is awaited
extern int turnch;    // the turnaround character
