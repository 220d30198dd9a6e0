// ASK, GETOK, GETC, READ, PAUSE and WAIT.
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "conn/connections.h"
#include "sys/console.h"
#include "sys/timers.h"
#include "sys/files.h"
#include "cmd/parser.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/vars.h"
#include "settings/set.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include "sys/line.h"
#include <string>

// Carries out the commands that stop a script to get input or to let time pass. doask parses a
// question and its switches, sets the console and the parser's global flags, reads a line or a key
// and gives it to storereply; READ does the same with a line of the open file. dopaus parses a
// time and an optional event, then sleeps in one stretch or polls once per waitinterval. A bad
// command returns a negative parser status; otherwise the result is also left in success.
int asktimedout = 0;

enum { ASK_PUP = 1, ASK_TMO = 2, ASK_GUI = 3, ASK_QUI = 4, ASK_DEF = 5, ASK_ECHO = 6 };

// ASK and GETOK share this table. A new row also needs the count in askswitches raised, and its
// code added to the needs test there if it takes an argument.
static constexpr kwentry asktab[] = {
    {"/default", ASK_DEF, KW_ARG}, {"/gui", ASK_GUI, KW_HIDDEN},
    {"/popup", ASK_PUP, KW_HIDDEN}, {"/quiet", ASK_QUI, 0},
    {"/timeout", ASK_TMO, KW_ARG}, {"", 0, 0}};
static constexpr kwentry askqtab[] = {
    {"/default", ASK_DEF, KW_ARG}, {"/echo", ASK_ECHO, KW_ARG},
    {"/gui", ASK_GUI, KW_HIDDEN},   {"/noecho", ASK_QUI, KW_HIDDEN},
    {"/popup", ASK_PUP, KW_HIDDEN}, {"/quiet", ASK_QUI, 0},
    {"/timeout", ASK_TMO, KW_ARG},  {"", 0, 0}};
// The values double as the status GETOK returns: 1 for ok and yes, 0 for no.
static constexpr kwentry yesno[] = {{"no", 0, 0}, {"ok", 1, 0}, {"yes", 1, 0}, {"", 0, 0}};

static constexpr int ASKDEFMAX = 1023;

// The variable name of ASK, READ and GETC: "\%a" and "\&a[]" lose their backslash;
// a variable reference must be a valid one. 0, or a parser status.
static int askvarname(std::string &name)
{
    // The name is edited in place, so the caller goes on with the cleaned form.
    int y = cmdvarname(name);
    if (y == -2)
        qzxprintf("?Invalid variable name - \"%s\"\n", name.c_str());
    return y < 0 ? CM_FAILED : 0;
}

// Stores a reply or line as it came: outside text is never evaluated.
static int storereply(const std::string &name, const char *value)
{
    // An empty reply removes the variable and still counts as success, so a script tells a blank
    // line from a failed read by the status, not by the variable.
    if (!value || !*value) {
        delmac(name.c_str(), 1);
        return 1;
    }
    return addmac(name.c_str(), value) >= 0 ? 1 : 0;
}

static int doread()
{
    char *s = nullptr;
    int x = cmfld("Variable name", "", &s, nullptr);
    if (x == CM_MISSING) {
        qzxprintf("?Variable name required\n");
        return CM_FAILED;
    }
    if (x < 0)
        return x;
    // Copied before cmcfm parses on, so that nothing below depends on the parser's pointer.
    std::string name = s;
    if ((x = askvarname(name)) < 0)
        return x;
    if ((x = cmcfm()) < 0)
        return x;
    if (chkfn(ZRFILE) < 1) {
        qzxprintf("?Read file not open\n");
        return success = 0;
    }
    if (!readbuf) {
        qzxprintf("?Oops, no READ buffer!\n");
        return success = 0;
    }
    // End of file and a read error end alike: the file is closed, the variable is removed so that
    // it does not keep the previous line, and the status is failure, which lets a reading loop
    // stop.
    if (zsinl(ZRFILE, readbuf, readblock) < 0) {
        zclose(ZRFILE);
        delmac(name.c_str(), 1);
        return success = 0;
    }
    readsize = (int)std::strlen(readbuf);
    return success = storereply(name, readbuf);
}

// The switches of ASK, ASKQ and GETOK and the word after them.
struct askopts {
    int timeout = -1;
    int quiet = 0;
    int echochar = 0;
    // Kept apart from dflt, so that a default which is empty once its braces are stripped still
    // counts as given.
    bool hasdefault = false;
    std::string dflt;
    std::string word;   // the variable (ASK, ASKQ) or the question (GETOK)
};

static int askswitches(int cx, askopts &o)
{
    const kwentry *tab = cx == XXASKQ ? askqtab : asktab;
    int ntab = cx == XXASKQ ? 7 : 5;
    for (;;) {
        // Each pass offers the parser two choices, a switch or, through the chained field fl, the
        // final word. A switch is handled and the loop goes round; anything else is the word and
        // ends it. GETOK takes the whole rest of the line as its question, the others a single
        // field as the variable name.
        fielddesc sw, fl;
        if (cx == XXGOK)
            cmfdbi(&fl, FC_TXT, "", "", "", 0, 0, xxstring, nullptr, nullptr);
        else
            cmfdbi(&fl, FC_FLD, "", "", "", 0, 0, nullptr, nullptr, nullptr);
        cmfdbi(&sw, FC_KEY,
               cx == XXGOK ? "Variable name or question prompt" : "Variable name or switch",
               "", "", ntab, KWO_SWITCH, nullptr, tab, &fl);
        int x = cmfdb(&sw);
        if (x < 0) {
            if (x == CM_MISSING && cx != XXGOK) {
                qzxprintf("?Variable name required\n");
                return CM_FAILED;
            }
            return x;
        }
        if (cmresult.fcode != FC_KEY) {
            o.word = cmresult.sresult ? cmresult.sresult : "";
            return 0;
        }
        int v = cmresult.nresult;
        // The character that ended the keyword shows whether an argument follows: "/timeout:10"
        // breaks on the colon, "/quiet" does not. Both mismatches are refused here, before an
        // argument is parsed.
        int brk = cmgbrk();
        bool hasarg = brk == ':' || brk == '=';
        bool needs = v == ASK_TMO || v == ASK_DEF || v == ASK_ECHO;
        if (hasarg && !needs) {
            qzxprintf("?This switch does not take an argument\n");
            return CM_FAILED;
        }
        if (!hasarg && needs) {
            qzxprintf("?This switch requires an argument\n");
            return CM_FAILED;
        }
        char *s = nullptr;
        switch (v) {
        case ASK_TMO: {
            int n = 1;
            if ((x = cmnum("seconds", "1", 10, &n, xxstring)) < 0)
                return x;
            o.timeout = n < 0 ? 0 : n;
            break;
        }
        case ASK_QUI: o.quiet = 1; break;
        case ASK_DEF:
            if ((x = cmfld("Text to supply if reply is empty", "", &s, xxstring)) < 0)
                return x;
            // Keeps at most the first ASKDEFMAX bytes of the default.
            o.dflt.assign(brstrip(s), 0, ASKDEFMAX);
            o.hasdefault = true;
            break;
        case ASK_ECHO:
            if ((x = cmfld("Character to echo", "*", &s, xxstring)) < 0)
                return x;
            // Taken as unsigned, so that a character above 127 does not become a negative number.
            o.echochar = (unsigned char)*s;
            break;
        default: break;   // pop-up and GUI forms: nothing to do at a terminal
        }
    }
}

// The prompt saved on entry is put back on every way out.
struct savedprompt {
    promptkeep prompt;
    ~savedprompt()
    {
        // The destructor body clears the per-question flags first; the member prompt is destroyed
        // after it. Declare one of these before cmsetp changes the prompt.
        timelimit = 0;
        askflag = 0;
        echostars = 0;
    }
};

static void timedoutmsg(bool quiet, const char *assumed)
{
    if (!quiet) {
        if (assumed)
            qzxprintf("?Timed out, assuming \"%s\"", assumed);
        else
            qzxprintf("?Timed out");
        qzxprintf("\n");
    }
}

static int dogetok(askopts &o)
{
    savedprompt keep;
    concb((char)escape);
    cmsetp(brstrip(o.word.data()));
    asktimedout = 0;
    for (;;) {
        // Parser state, flags and time limit are set again on each pass, so a question repeated
        // after a bad answer gets the full time once more.
        cmini(1);
        askflag = 1;
        no_recall = 1;
        if (pflag)
            prompt(nullptr);
        timelimit = o.timeout;
        int x = cmkey(yesno, 3, "", o.hasdefault ? o.dflt.c_str() : "", nullptr);
        if (x == CM_TIMEOUT) {
            // On a timeout the default is looked up like a typed answer: "ok" gives 1, while "no"
            // or a word not in the table gives 0.
            const char *r = o.hasdefault ? o.dflt.c_str() : "No";
            timedoutmsg(o.quiet, r);
            asktimedout = 1;
            int idx;
            return lookup(yesno, r, 3, &idx) == 1 ? 1 : 0;
        }
        if (x == CM_EOF)   // nobody left to answer
            return 0;
        if (x == CM_MISSING) {
            qzxprintf("Please respond Yes or No\n");
            continue;
        }
        if (x < 0)
            continue;
        // The answer counts only if the line ends after it; with extra words the question is put
        // again.
        int y = cmcfm();
        if (y == CM_EOF)
            return 0;
        if (y < 0)
            continue;
        return x;
    }
}

static int dogetc(const std::string &name, const askopts &o)
{
    savedprompt keep;
    if (pflag)
        prompt(nullptr);
    asktimedout = 0;
    // The console mode is changed just for the one key and changed back before the result is
    // looked at, so that no return below leaves it in the other mode.
    conbin((char)escape);
    int c = coninc(o.timeout > 0 ? o.timeout : 0);
    concb((char)escape);
    if (c == -2) {
        asktimedout = 1;
        if (!o.quiet && !quiet)
            qzxprintf("?Timed out");
        qzxprintf("\n");
        return success = 0;
    }
    if (c < 0)   // end of input: no key, the empty answer
        return success = 0;
    if (xcmdsrc == 0)
        qzxprintf("\r\n");
    // A one-character string. A null character makes it empty, so storereply removes the variable.
    char v[2] = {(char)c, 0};
    return success = storereply(name, v);
}

int doask(int cx)
{
    if (apcactive && (apcstatus & 4))
        return success = 0;
    if (cx == XXREA)
        return doread();
    askopts o;
    // The general time limit comes first, so that a /timeout switch parsed later overrides it.
    o.timeout = asktimer;
    int x;
    std::string name;
    if (cx == XXGETC) {
        char *s = nullptr;
        x = cmfld("Variable name", "", &s, nullptr);
        if (x == CM_MISSING) {
            qzxprintf("?Variable name required\n");
            return CM_FAILED;
        }
        if (x < 0)
            return x;
        name = s;
    } else if ((x = askswitches(cx, o)) < 0) {
        return x;
    } else if (cx != XXGOK) {
        name = o.word;
    }
    // For GETOK the word is already the question. For the others it was the variable name, now
    // held in name, and word is used again for the prompt text.
    if (cx != XXGOK) {
        if ((x = askvarname(name)) < 0)
            return x;
        char *p = nullptr;
        x = cmtxt("Prompt,\n enclose in { braces } or \" quotes \" to preserve leading and "
                  "trailing\n spaces, precede question mark with backslash (\\).",
                  "", &p, xxstring);
        if (x < 0)
            return x;
        o.word = p ? p : "";
    }
    if (cx == XXGOK)
        return success = dogetok(o);
    if (cx == XXGETC) {
        // Needed besides the one in dogetc, which saves the prompt only after cmsetp has replaced
        // it. The inner one unwinds first, then this one brings back the prompt from before the
        // command.
        savedprompt keep;
        cmsetp(brstrip(o.word.data()));
        return dogetc(name, o);
    }
    savedprompt keep;
    concb((char)escape);
    cmsetp(brstrip(o.word.data()));
    cmini(cx == XXASKQ ? 0 : 1);
    askflag = 1;
    no_recall = 1;   // a reply, perhaps a password, is no command to recall
    if (cx == XXASKQ)
        echostars = o.echochar;
    if (pflag)
        prompt(nullptr);
    asktimedout = 0;
    timelimit = o.timeout;
    // Quoting is off while the reply is read, so a backslash in it stays an ordinary character. It
    // is put back right after the read, ahead of the returns below, or later commands would be
    // parsed without it.
    int dq = cmdgquo();
    cmdsquo(0);
    char *reply = nullptr;
    x = cmtxt("Please respond.", o.hasdefault ? o.dflt.c_str() : "", &reply, nullptr);
    cmdsquo(dq);
    if (cx == XXASKQ)
        qzxprintf("\r\n");
    if (x == CM_TIMEOUT) {
        if (!o.hasdefault) {
            timedoutmsg(o.quiet, nullptr);
            asktimedout = 1;
            return success = 0;
        }
        // The default takes the path of a typed reply and is stored below.
        reply = o.dflt.data();
        x = 0;
    }
    if (x == CM_EOF) {   // end of input: the empty answer, and no reply was given
        delmac(name.c_str(), 1);
        return success = 0;
    }
    if (x < 0)
        return x;
    return success = storereply(name, reply);
}

int sleepcan = 1;       // SET SLEEP CANCELLATION: a key press ends a wait
int waitinterval = 1;   // seconds slept per polling pass
int kbchar = 0;         // the key that ended the last wait

// Both lie above the signal masks 1, 2, 4 and 8 that share waittab with them, so dopaus can tell
// them apart by value.
enum { W_FILEOBJ = 997, W_MODEM = 998 };
enum { WF_MOD = 1, WF_DEL = 2, WF_CRE = 3 };

static constexpr kwentry waittab[] = {
    {"cd", 4, KW_HIDDEN},   {"cts", 1, KW_HIDDEN},          {"dsr", 2, KW_HIDDEN},
    {"file", W_FILEOBJ, 0}, {"modem-signals", W_MODEM, 0}, {"ri", 8, KW_HIDDEN},
    {"", 0, 0}};
// The values are bits to be combined, matching those ttgmdm returns: cts with dsr gives 1 | 2 = 3.
static constexpr kwentry mstab[] = {
    {"cd", 4, 0}, {"cts", 1, 0}, {"dsr", 2, 0}, {"ri", 8, 0}, {"", 0, 0}};
static constexpr kwentry wfswi[] = {
    {"creation", WF_CRE, 0}, {"deletion", WF_DEL, 0}, {"modification", WF_MOD, 0},
    {"", 0, 0}};

long untiltod(const char *t)
{
    long target = tod2sec(t);
    if (target < 0)
        return -1;
    time_t now = time(nullptr);
    struct tm lt;
    localtime_r(&now, &lt);
    long cur = lt.tm_hour * 3600L + lt.tm_min * 60L + lt.tm_sec;
    // A time already past means tomorrow: at 23:00 (82800) a target of 01:00 (3600) gives 3600 +
    // 86400 - 82800 = 7200 seconds. The present second gives 0.
    return target >= cur ? target - cur : target + 86400 - cur;
}

// Seconds as milliseconds, a far time of day kept from overflowing.
static long tomsec(long s)
{
    return s > LONG_MAX / 1000 ? LONG_MAX : s * 1000;
}

// Sleeps ms milliseconds in parts: a long sleep does not fit msleep's int.
static void longsleep(long ms)
{
    // 2500000 ms is slept as 1000000, 1000000 and 500000; zero or a negative value does not sleep
    // at all.
    for (; ms > 0; ms -= 1000000)
        msleep((int)std::min(ms, 1000000L));
}

// PAUSE, SLEEP, MSLEEP and WAIT for a number of seconds (milliseconds for MSLEEP) or
// until a time of day; WAIT also for modem signals or a file event.
int dopaus(int cx)
{
    const char *help = "seconds to pause, or time of day hh:mm:ss", *dflt = "1";
    if (cx == XXWAI)
        help = "seconds to wait, or time of day hh:mm:ss";
    else if (cx == XXMSL) {
        help = "milliseconds to sleep, or time of day hh:mm:ss";
        dflt = "100";
    }
    fielddesc nf, wf;
    // The second choice of the parse: text that is not a number lands here and is tried as a time
    // of day.
    cmfdbi(&wf, FC_FLD, "", "", "", 0, 0, xxstring, nullptr, nullptr);
    // 64-bit, so that a number too big is refused here, not read as a time of day
    cmfdbi(&nf, FC_NUW, help, dflt, "", 10, 0, xxstring, nullptr, &wf);
    int x = cmfdb(&nf);
    if (x < 0) {
        if (x == CM_INVALID || x == CM_NOALT) {
            qzxprintf("?Number, expression, or time of day required\n");
            return CM_FAILED;
        }
        return x;
    }
    long n;
    if (cmresult.fcode == FC_NUW) {
        int v = 0;
        if (cmnumfit(cmresult.wresult, &v) < 0)
            return CM_FAILED;
        n = v;
    } else {
        n = untiltod(cmresult.sresult);
        if (n < 0) {
            qzxprintf("?Number, expression, or time of day required\n");
            return CM_FAILED;
        }
        // untiltod counts seconds, while MSLEEP works in milliseconds from here on.
        if (cx == XXMSL)
            n = tomsec(n);
    }
    int signals = 0, fileevent = 0;
    std::string file;
    if (cx == XXWAI) {
        // The object is optional. CM_MISSING leaves both signals and fileevent at 0, which is a
        // plain timed wait.
        x = cmkey(waittab, 6, "Object to wait for", "", xxstring);
        if (x == W_FILEOBJ) {
            int ev = cmkey(wfswi, 3, "File event", "", xxstring);
            if (ev < 0)
                return ev == CM_MISSING ? CM_INVALID : ev;
            char *f = nullptr;
            int wild = 0;
            // A file to be deleted may be gone already: that ends the wait at once.
            int y = ev != WF_MOD ? cmofi("Filename", "", &f, xxstring)
                                 : cmifi("Filename", "", &f, &wild, xxstring);
            if (y < 0)
                return y;
            if (wild || iswild(f)) {
                qzxprintf("?Wildcards not valid here\n");
                return CM_FAILED;
            }
            file = f;
            fileevent = ev;
        } else if (x == W_MODEM || (x > 0 && x < W_FILEOBJ)) {
            // A signal named directly starts the mask, and the loop adds further ones until the
            // line ends.
            if (x != W_MODEM)
                signals = x;
            for (;;) {
                int y = cmkey(mstab, 4, "Modem signal", "", xxstring);
                if (y == CM_MISSING)
                    break;
                if (y < 0)
                    return y;
                signals |= y;
            }
            if (!signals) {
                qzxprintf("?Modem signal required\n");
                return CM_FAILED;
            }
        } else if (x != CM_MISSING) {
            return x;
        }
    }
    if ((x = cmcfm()) < 0)
        return x;
    if (sleepcan)
        concb((char)escape);
    if (cx == XXMSL) {
        longsleep(n);
        return success = 1;
    }
    // With no key to watch for, the whole time can be slept in one call instead of polled.
    if (cx != XXWAI && !sleepcan) {
        longsleep(tomsec(n));
        return success = 1;
    }
    std::string moddate;
    if (fileevent) {
        bool exists = zchki(file.c_str()) >= 0;
        if (fileevent == WF_DEL && !exists)
            return success = 1;
        if (fileevent == WF_CRE && exists)
            return success = 1;
        if (fileevent == WF_MOD) {
            if (!exists) {
                qzxprintf("?File does not exit: %s\n", file.c_str());
                return CM_FAILED;
            }
            const char *d = zfcdat(file.c_str());
            // The date text is the baseline for the polling loop, so the wait is refused when it
            // lacks the expected length.
            if (!d || std::strlen(d) != 17) {
                qzxprintf("?Can't get modification time: %s\n", file.c_str());
                return CM_FAILED;
            }
            moddate = d;
        }
    }
    if (cx == XXWAI && n == 0 && !signals && !fileevent)
        return success = 0;
    for (;;) {
        // A key is looked for before the event, and the event before the time left, so a WAIT of 0
        // seconds with an event still tests it once.
        if (sleepcan && conchk() > 0) {
            kbchar = coninc(0);
            return success = 0;
        }
        if (fileevent) {
            bool exists = zchki(file.c_str()) >= 0;
            if (fileevent == WF_MOD) {
                if (!exists)
                    return success = 0;
                const char *d = zfcdat(file.c_str());
                if (d && moddate != d) {
                    success = 1;
                    return 1;
                }
            } else if ((fileevent == WF_DEL) != exists) {
                // Reached when the file is gone for a deletion, or present for a creation.
                return success = 1;
            }
        } else if (signals) {
            int m = ttgmdm();
            if (m < 0)   // no signals can be read on this line: nothing to wait for
                return success = 0;
            // All the signals asked for must be on together: for mask 3, a reading of 7 ends the
            // wait and a reading of 2 does not.
            if ((m & signals) == signals)
                return success = 1;
        }
        if (n <= 0)
            break;
        msleep(waitinterval * 1000);
        n -= waitinterval;
    }
    // Time ran out before the event came, which is a failure; for a plain pause, running out is
    // the success.
    if (signals || fileevent)
        return success = 0;
    return success = (n == 0);
}
