// Free-form dates and times typed in commands and scripts, and their arithmetic.
#pragma once

// The canonical "yyyymmdd hh:mm:ss" of a date text (empty: now), in a static buffer;
// null with the reason in cmdatemsg when it cannot be read.  mode 0: a date alone
// yields "yyyymmdd"; 1: always the full form; 2: as 1, hours above 24 allowed.
char *cmcvtdate(const char *s, int mode);
extern char *cmdatemsg;   // the reason of the last failure, null after a success

// Adds a signed delta to a date; "yyyymmdd hh:mm:ss" in a rotating area, or null.
char *cmdelta(int yy, int mo, int dd, int hh, int mm, int ss, int sign, int dyy, int dmo, int ddd,
              int dhh, int dmm, int dss);
// cmcvtdate's result, or "<BAD_DATE_OR_TIME>".
const char *qzcvtdate(const char *s, int mode);
// 1 when the text already has the canonical 17-character layout.
int cmvdate(const char *s);
