// CONNECT and CQ.
#include "conn/connections.h"
#include "interp/commands.h"
#include "charset/charsets.h"

// PENDING: terminal sessions are not built yet.
int doxconn(int) { return cmdpending("CONNECT"); }
int doconect(int, int) { return 0; }

// The transfer set that carries text between the remote and the local terminal
// sets: picked by the sets' families, Latin-1 when nothing more particular fits.
int gettcs(int cs1, int cs2)
{
    auto fam = [](int cs) { return cs >= 0 && cs <= MAXFCSETS ? fcsinfo[cs].family : AL_TRANSP; };
    auto latin2 = [](int cs) { return cs == 15 || cs == 20 || cs == 43 || cs == 44; };
    auto latin9 = [](int cs) { return cs == FC_9LATIN || cs == 39; };
    if (fam(cs1) == AL_JAPAN || fam(cs2) == AL_JAPAN)
        return TC_TRANSP;
    if (fam(cs2) == AL_CYRIL)   // only the local set decides Cyrillic
        return TC_CYRILL;
    if (fam(cs1) == AL_HEBREW || fam(cs2) == AL_HEBREW)
        return TC_HEBREW;
    if (fam(cs1) == AL_GREEK || fam(cs2) == AL_GREEK)
        return TC_GREEK;
    if (latin2(cs1) || latin2(cs2))
        return TC_2LATIN;
    if (latin9(cs1) || latin9(cs2))
        return TC_9LATIN;
    return TC_1LATIN;
}
