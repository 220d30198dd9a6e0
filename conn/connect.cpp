// The terminal session.
#include "core/logs.h"
#include <cstdint>
#include <cstring>
#include "conn/connections.h"

int apcstatus = 0;
int apcactive = 0;

// PENDING: the terminal session is not built yet.
int escape = 28;   // Ctrl-backslash
int tt_escape = 1;
char *tt_trigger[TTTRIGGERS] = {};
const char *tt_trmatch[TTTRIGGERS] = {};

int tcsr = 0, tcsl = 0;
int tcs_transp = 0;
char *triggerval = nullptr;   // the trigger that ended the last session   // the terminal session passes bytes untranslated

// Settings kept here for their later consumers.
int duplex = 0;
int debses = 0;
int sosi = 0, tnlm = 0, oldplex = -1, tt_crd = 0, tt_lfd = 0, tt_print = 0;
int autodl = 1, adl_ask = 0, adl_err = 1;
int tt_idlelimit = 0, tt_idlesnd_tmo = 0, tt_idleact = 0;
char *tt_idlestr = nullptr, *tt_idlesnd_str = nullptr;

// Whether the match position p lies inside trigger t. A trigger set anew (SET TERMINAL
// TRIGGER frees the old text) leaves a position into the freed string: compared as
// addresses only, never followed, so the match starts over on the new text.
static bool intrigger(const char *p, const char *t)
{
    auto at = reinterpret_cast<uintptr_t>(p), from = reinterpret_cast<uintptr_t>(t);
    return p && at >= from && at < from + std::strlen(t);
}

int autoexitchk(int c)
{
    for (int i = 0; i < TTTRIGGERS && tt_trigger[i]; i++) {
        const char *t = tt_trigger[i];
        if (!*t)
            continue;
        if (!intrigger(tt_trmatch[i], t))
            tt_trmatch[i] = t;
        if (c == (unsigned char)*tt_trmatch[i]) {
            tt_trmatch[i]++;
            if (!*tt_trmatch[i]) {
                tt_trmatch[i] = t;
                debug(F101, "autoexitchk", t, i);
                return i;
            }
        } else {
            tt_trmatch[i] = t;
        }
    }
    return -1;
}
