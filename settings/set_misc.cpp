// SET ATTRIBUTES (which file attributes the protocol exchanges), SET INPUT,
// SET TRANSMIT and the transfer display style.
#include "settings/set.h"
#include "conn/connections.h"
#include "conn/scripts.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "xfercmd/display.h"
#include <cstdlib>
#include <cstring>

// Parses the attribute, INPUT, TRANSMIT and display-style settings and stores them in globals used
// by the transfer and script code. Each entry function reads a keyword whose table value selects
// the branch, and simple branches pass a variable's address to a shared helper and its result to
// setdone. Branches that do more work confirm the command before replacing what is stored. setat
// can also send a setting to the remote side instead of changing it here.
char *printername = nullptr;
int printpipe = 0;

// Values 0, 1 and 2 are handled separately in setat; the rest are looked up in atpairs, so a new
// attribute needs a row there too. Two names may share a value, as character-set and encoding do
// with 12.
static const kwentry attrtab[] = {
    {"all", 0, 0},        {"character-set", 12, 0}, {"date", 5, 0},
    {"disposition", 13, 0}, {"encoding", 12, KW_HIDDEN}, {"format", 17, KW_HIDDEN},
    {"length", 3, 0},     {"off", 2, 0},            {"on", 1, 0},
    {"permissions", 14, KW_HIDDEN}, {"protection", 14, 0}, {"record-format", 17, 0},
    {"system-id", 16, 0}, {"type", 4, 0},           {"", 0, 0}};
static const kwentry inptab[] = {
    {"autodownload", 8, 0}, {"buffer-length", 5, 0}, {"cancellation", 11, 0},
    {"case", 2, 0},         {"default-timeout", 0, KW_HIDDEN}, {"echo", 3, 0},
    {"scale-factor", 12, 0}, {"silence", 4, 0},      {"timeout-action", 1, 0},
    {"", 0, 0}};
static const kwentry intimt[] = {{"proceed", 0, 0}, {"quit", 1, 0}, {"", 0, 0}};
static const kwentry incast[] = {{"ignore", 0, 0}, {"observe", 1, 0}, {"", 0, 0}};
static const kwentry xmitab[] = {{"echo", 4, 0},    {"eof", 3, 0},           {"fill", 0, 0},
                                 {"linefeed", 1, 0}, {"locking-shift", 5, 0}, {"pause", 6, 0},
                                 {"prompt", 2, 0},  {"timeout", 7, 0},       {"", 0, 0}};
// Several words share a value: none, off and quiet are 0, on and serial are 1. doxdis gives only
// 2, fullscreen, extra work.
static const kwentry fdtab[] = {{"brief", 4, 0}, {"crt", 3, 0},  {"fullscreen", 2, 0},
                                {"none", 0, 0},  {"off", 0, KW_HIDDEN}, {"on", 1, KW_HIDDEN},
                                {"quiet", 0, KW_HIDDEN}, {"serial", 1, 0}, {"", 0, 0}};
static const kwentry fdftab[] = {{"no-thermometer", 0, 0}, {"thermometer", 1, 0}, {"", 0, 0}};


// The switch pairs of one attribute (value of attrtab), out and in.
struct atpair {
    int code;      // attrtab value
    int remote;    // REMOTE SET code
    int *o, *i;
};
static const atpair atpairs[] = {
    {12, 141, &atenco, &atenci}, {5, 135, &atdato, &atdati},  {13, 142, &atdiso, &atdisi},
    {3, 133, &atleno, &atleni},  {4, 134, &attypo, &attypi},  {16, 145, &atsido, &atsidi},
    {17, 146, &atfrmo, &atfrmi}, {14, 143, &atlpro, &atlpri},
};

// Handles three shapes: ALL with an optional on or off, a bare ON or OFF for the whole feature,
// and one attribute with a required on or off.
int setat(int rmsflg)
{
    int x = cmkey(attrtab, 14, "File Attribute packets", "", xxstring);
    if (x < 0)
        return x;
    int v = 0, y;
    if (x == 0) {
        if ((y = setonoff(&v, "on")) < 0)
            return y;
        if (rmsflg) {
            qzxprintf("Sorry, command not available\n");
            return CM_FAILED;
        }
        // Collects pointers to both directions of the switches, so one loop gives them the same
        // value.
        int *all[] = {&atenco, &atenci, &atdato, &atdati, &atdiso, &atdisi, &atleno, &atleni,
                      &atblko, &atblki, &attypo, &attypi, &atsido, &atsidi, &atsyso, &atsysi,
                      &atlpro, &atlpri, &atgpro, &atgpri};
        for (int *p : all)
            *p = v;
        return setdone(1);
    }
    if (x == 1 || x == 2) {
        if ((y = cmcfm()) < 0)
            return y;
        if (rmsflg)
            return remset(132, x == 1 ? "1" : "0");
        // Changes only the overall switch. The individual attributes keep their values, so turning
        // the feature off and on again brings back the earlier selection.
        atcapr = x == 1;
        return setdone(1);
    }
    int on = cmkey(onoff, 2, "", "", xxstring);
    if (on < 0)
        return on;
    if ((y = cmcfm()) < 0)
        return y;
    for (const atpair &a : atpairs) {
        if (a.code != x)
            continue;
        // The remote form sends the row's code and returns before the local pair changes. LENGTH
        // OFF, for example, sends code 133 with "0".
        if (rmsflg)
            return remset(a.remote, on ? "1" : "0");
        *a.o = *a.i = on;
        // Protection covers two pairs of switches, but a row has room for one, so the second pair
        // is set here.
        if (x == 14)
            atgpro = atgpri = on;
        return setdone(1);
    }
    // Reached only if an attrtab value has no row in atpairs.
    return CM_INVALID;
}



int setinp()
{
    int x = cmkey(inptab, 9, "", "", xxstring);
    if (x < 0)
        return x;
    int y, n = 0;
    char *s = nullptr;
    switch (x) {
    case 0:
        return setdone(setnumber(&indef, "Positive number", "", 94));
    case 1:
        // This setting and the case rule below are stored per command level, so a change applies
        // to the current level's entry.
        return setdone(setkwd(intimt, 2, "", "", &intime[cmdlvl]));
    case 2:
        return setdone(setkwd(incast, 2, "", "", &inpcas[cmdlvl]));
    case 3:
        return setdone(seton(&inecho));
    case 8:
        return setdone(seton(&inautodl));
    case 11:
        return setdone(seton(&inintr));
    case 4:
        return setdone(setnumber(&insilence, "Seconds of inactivity before INPUT fails", "", -1));
    case 5: {
        if ((y = cmnum("Number of bytes in INPUT buffer", "4096", 10, &n, xxstring)) < 0)
            return y;
        if ((y = cmcfm()) < 0)
            return y;
        // The old buffer is released only once the command is confirmed. Pointers and size are
        // cleared first, so a failed allocation leaves no pointer to freed memory, though the
        // earlier INPUT text is gone.
        free(inpbuf);
        inpbuf = inpbp = nullptr;
        inbufsize = 0;
        // One byte beyond the requested size leaves room for a terminating zero: 4096 allocates
        // 4097. Widening to size_t before adding keeps the largest int from overflowing.
        if (n < 0 || !(inpbuf = static_cast<char *>(calloc((size_t)n + 1, 1)))) {
            success = 0;
            return 0;
        }
        // The size is stored without the extra byte, and inpbp goes back to the start of the new,
        // zeroed buffer.
        inbufsize = n;
        inpbp = inpbuf;
        return setdone(1);
    }
    case 12:
        if ((y = cmfld("Number such as 2 or 0.5", "1.0", &s, xxstring)) < 0)
            return y;
        if (!isfloat(s, 0))
            return CM_INVALID;
        {
            // Number and text are copied before cmcfm, because that call runs the parser again and
            // could disturb floatval or the text s points to. Both forms are then stored together.
            double f = floatval;
            char text[64];
            qzstrncpy(text, s, sizeof text);
            if ((y = cmcfm()) < 0)
                return y;
            inscale = f;
            makestr(&inpscale, text);
        }
        return setdone(1);
    default:
        return CM_INVALID;
    }
}

int setxmit()
{
    int x = cmkey(xmitab, 8, "", "", xxstring);
    if (x < 0)
        return x;
    int y;
    char *s = nullptr;
    switch (x) {
    case 0:
        return setdone(setnumber(&xmitf, "Numeric code for blank-line fill character", "0", 127));
    case 2:
        return setdone(setnumber(&xmitp, "Numeric code for host's prompt character, 0 for none", "10", 127));
    case 3:
        if ((y = cmtxt("Characters to send at end of file,\n Use backslash codes for control "
                       "characters",
                       "", &s, xxstring)) < 0)
            return y;
        // Text that is too long is refused, not cut, and the previous end-of-file string stays in
        // place.
        if ((int)strlen(s) > XMITBUFL) {
            qzxprintf("?Too many characters, %d maximum\n", XMITBUFL);
            return CM_INVALID;
        }
        qzstrncpy(xmitbuf, s, sizeof xmitbuf);
        return setdone(1);
    case 1:
        return setdone(seton(&xmitl));
    case 4:
        return setdone(seton(&xmitx));
    case 5:
        return setdone(seton(&xmits));
    case 6:
        return setdone(setnumber(&xmitw,
                   "Number of milliseconds to pause between binary characters\nor text lines "
                   "during transmission",
                   "0", 1000));
    case 7:
        return setdone(setnumber(&xmitt, "Seconds to wait for each character to echo", "1", 1000));
    default:
        return CM_INVALID;
    }
}

// Sets the display style for one of two users: which equal to 1 selects fdispla, any other value
// ftp_dis. The thermometer word is accepted after every style but takes effect only with
// fullscreen.
int doxdis(int which)
{
    int x = cmkey(fdtab, 8, "file transfer display style", "", xxstring);
    if (x < 0)
        return x;
    int t = cmkey(fdftab, 2, "", "thermometer", xxstring);
    if (t < 0)
        return t;
    int y = cmcfm();
    if (y < 0)
        return y;
    if (x == 2) {
        // Under nolocal a fullscreen request reports success but changes nothing, and the previous
        // style stays.
        if (nolocal)
            return setdone(1);
        // The screen display is initialised before the style is stored.
        fxdinit(2);
        thermometer = t;
        line[0] = 0;
    }
    if (which == 1)
        fdispla = x;
    else
        ftp_dis = x;
    return setdone(1);
}
