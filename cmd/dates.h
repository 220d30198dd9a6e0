// Free-form dates and times typed in commands and scripts, and their arithmetic.
#pragma once

// The canonical "yyyymmdd hh:mm:ss" of a date text (empty: now), in a static buffer;
// null with the reason in cmdatemsg when it cannot be read.  mode 0: a date alone
// yields "yyyymmdd"; 1: always the full form; 2: as 1, hours above 24 allowed.
char *cmcvtdate(const char *s, int mode);
extern char *cmdatemsg;   // the reason of the last failure, null after a success
