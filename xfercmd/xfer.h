// Transfer commands and their logs.
#pragma once

extern int pktlog;    // the packet log (channel 6) is open
extern char **sndarray;   // element table of the array being sent (SEND /ARRAY), null when none
