// Transfer commands and their logs.
#pragma once

extern int pktlog;    // the packet log (channel 6) is open
