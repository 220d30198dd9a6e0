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

// A signed delta text ("+1d2:00", "-2:30") in seconds: 0, -1 malformed, -2 overflow.
int delta2sec(const char *s, long *out);
// Date 1 minus date 2 as a signed delta, in a static buffer; null when either is bad.
char *cmdiffdate(const char *d1, const char *d2);
// A canonical date in form 1 yyyy-Mmm-dd, 2 dd-Mmm-yyyy, 3 yyyymmddhhmmss, 4 asctime;
// input it does not accept comes back unchanged.
const char *shuffledate(const char *date, int form);

// The date field: a word (braces removed, evaluated through f) converted to the full
// canonical form in *result; 0, CM_INVALID when evaluation fails, CM_FAILED otherwise.
using xstrfn = int (*)(const char *s, char **dest, int *room);
int cmdate(const char *help, const char *dflt, char **result, int quiet, xstrfn f);
