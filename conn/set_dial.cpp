// SET DIAL, SET MODEM COMMAND, SET CARRIER-WATCH, and the dialing defaults taken from the
// environment at start-up.
#include "conn/dial.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/functions.h"
#include "interp/loop.h"
#include "sys/console.h"
#include "settings/set.h"
#include "sys/line.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

// Parses the dialing commands and keeps their values in the globals below. setdial picks a branch
// by keyword code; the branches read their operands through the shared parsing helpers, and those
// that read several fields themselves store nothing until the command is confirmed, so an
// abandoned command leaves the old values. Lists go through setlist and setwords, numeric codes
// through setcode, and the strings sent to the modem through setmdmcmd. getdialenv loads the same
// globals from the environment, and countrydefaults then fills the prefixes that are still null.
int carrier = 2;   // automatic
int cxtype = 0;
int cdtimo = 0;    // seconds an open waits for the carrier, 0 for ever

// dialmauto 1 with dialmth 0 is the state that SET DIAL METHOD AUTO also produces.
int dialhng = 1, dialtmo = 0, dialmth = 0, dialmauto = 1, dialint = 10, dialrtr = -1;
// Several of these are values from the keyword tables below: dialcvt 2 is ask, dialcon 2 is auto,
// dialcq 0 is verbose and dialrstr 6 is none. Changing a table value means changing the default
// with it.
int dialcnf = 0, dialcvt = 2, dialsrt = 1, dialidt = 0, dialpace = -1, dialcon = 2, dialcq = 0;
int dialrstr = 6, dialfld = 0;
int dialatmo = -1, mdmwaitd = 10, dialtest = 0;
// Null means that the setting has not been given, which countrydefaults relies on to decide what
// it may fill in.
char *dialnpr = nullptr, *dialsfx = nullptr, *diallcc = nullptr, *diallac = nullptr;
char *diallcp = nullptr, *diallcs = nullptr, *dialldp = nullptr, *diallds = nullptr;
char *dialixp = nullptr, *dialixs = nullptr, *dialtfp = nullptr, *dialpxi = nullptr;
char *dialpxo = nullptr, *dialmac = nullptr;
int ndialdir = 0;
char *dialdir[MAXDDIR];
// Each count belongs to one of the arrays below and tells how many leading entries are in use.
// setwords changes a count and its array together.
int ntollfree = 0, ndialpxx = 0, nlocalac = 0, ndialpucc = 0, ndialtocc = 0;
char *dialtfc[MAXTOLLFREE];
char *dialpxx[MAXPBXEXCH];
char *diallcac[MAXLOCALAC];
char *dialpucc[MAXTPCC];
char *dialtocc[MAXTPCC];

// Kept in alphabetical order. Several spellings may share one code: "in" and "init-string" both
// give XYDIAL_INI, and "m", "me" and "method" all give XYDIAL_MTH, so setdial needs one branch for
// them.
static const kwentry dialtab[] = {
    {"area-code", XYDIAL_LAC, 0},          {"compression", XYDIAL_DC, KW_HIDDEN},
    {"confirmation", XYDIAL_CNF, 0},       {"connect", XYDIAL_CON, 0},
    {"convert-directory", XYDIAL_CVT, 0},  {"country-code", XYDIAL_LCC, 0},
    {"dial-command", XYDIAL_DCMD, KW_HIDDEN}, {"directory", XYDIAL_DIR, 0},
    {"display", XYDIAL_DPY, 0},            {"error-correction", XYDIAL_MNP, KW_HIDDEN},
    {"escape-character", XYDIAL_ESC, KW_HIDDEN}, {"flow-control", XYDIAL_FC, KW_HIDDEN},
    {"force-long-distance", XYDIAL_FLD, 0}, {"hangup", XYDIAL_HUP, 0},
    {"ignore-dialtone", XYDIAL_IDT, 0},    {"in", XYDIAL_INI, KW_HIDDEN},
    {"init-string", XYDIAL_INI, KW_HIDDEN}, {"interval", XYDIAL_INT, 0},
    {"intl-prefix", XYDIAL_IXP, 0},        {"intl-suffix", XYDIAL_IXS, 0},
    {"lc-area-codes", XYDIAL_LCAC, 0},     {"lc-prefix", XYDIAL_LCP, 0},
    {"lc-suffix", XYDIAL_LCS, 0},          {"ld-prefix", XYDIAL_LDP, 0},
    {"ld-suffix", XYDIAL_LDS, 0},          {"local-area-code", XYDIAL_LAC, KW_HIDDEN},
    {"local-prefix", XYDIAL_LCP, KW_HIDDEN}, {"local-suffix", XYDIAL_LCS, KW_HIDDEN},
    {"m", XYDIAL_MTH, KW_HIDDEN},          {"macro", XYDIAL_MAC, 0},
    {"me", XYDIAL_MTH, KW_HIDDEN},         {"method", XYDIAL_MTH, 0},
    {"mnp-enable", XYDIAL_MNP, KW_HIDDEN}, {"modem-hangup", XYDIAL_MHU, KW_HIDDEN},
    {"pacing", XYDIAL_PAC, 0},             {"pbx-exchange", XYDIAL_PXX, 0},
    {"pbx-inside-prefix", XYDIAL_PXI, 0},  {"pbx-outside-prefix", XYDIAL_PXO, 0},
    {"prefix", XYDIAL_NPR, 0},             {"pulse-countries", XYDIAL_PUCC, 0},
    {"quenzo-spoof", XYDIAL_KSP, KW_HIDDEN}, {"restrict", XYDIAL_RSTR, 0},
    {"retries", XYDIAL_RTR, 0},            {"sort", XYDIAL_SRT, 0},
    {"speed-matching", XYDIAL_SPD, KW_HIDDEN}, {"string", XYDIAL_STRING, KW_HIDDEN},
    {"suffix", XYDIAL_SFX, 0},             {"test", XYDIAL_TEST, 0},
    {"tf-area-code", XYDIAL_TFC, KW_HIDDEN}, {"tf-prefix", XYDIAL_TFP, KW_HIDDEN},
    {"timeout", XYDIAL_TMO, 0},            {"toll-free-area-code", XYDIAL_TFC, 0},
    {"toll-free-prefix", XYDIAL_TFP, 0},   {"tone-countries", XYDIAL_TOCC, 0},
    {"", 0, 0}};
// Counts the keywords without the empty closing entry, so it must change whenever a row is added
// or removed. The same holds for nmdmcmd and for the literal counts passed with the smaller
// tables.
static const int ndial = 54;

enum { MDS_AA = 1, MDS_DC, MDS_EC, MDS_DMP, MDS_DMS, MDS_HUP, MDS_HWFC, MDS_IDT, MDS_INI,
       MDS_NOFC, MDS_INI2, MDS_PULSE, MDS_SWFC, MDS_SPK, MDS_TONE, MDS_VOL };
static const kwentry mdmcmd[] = {
    {"autoanswer", MDS_AA, 0},        {"compression", MDS_DC, 0},
    {"dial-mode-prompt", MDS_DMP, 0}, {"dial-mode-string", MDS_DMS, 0},
    {"error-correction", MDS_EC, 0},  {"hangup-command", MDS_HUP, 0},
    {"hardware-flow", MDS_HWFC, 0},   {"ignore-dialtone", MDS_IDT, 0},
    {"init-string", MDS_INI, 0},      {"no-flow-control", MDS_NOFC, 0},
    {"predial-init", MDS_INI2, 0},    {"pulse", MDS_PULSE, 0},
    {"software-flow", MDS_SWFC, 0},   {"speaker", MDS_SPK, 0},
    {"tone", MDS_TONE, 0},            {"volume", MDS_VOL, 0},
    {"", 0, 0}};
static const int nmdmcmd = 16;

static const kwentry dial_fc[] = {{"auto", 10, 0}, {"none", 0, 0}, {"rts/cts", 2, 0},
                                  {"xon/xoff", 1, 0}, {"", 0, 0}};
// 9 is a marker for automatic choice and is never stored in dialmth: setdial and getdialenv turn
// it into dialmauto 1 and dialmth 0.
static const kwentry dial_m[] = {{"auto", 9, 0}, {"default", 0, 0}, {"pulse", 3, 0},
                                 {"tone", 2, 0}, {"", 0, 0}};
static const kwentry dialcvttab[] = {{"ask", 2, 0}, {"off", 0, 0}, {"on", 1, 0}, {"", 0, 0}};
static const kwentry dialcontab[] = {{"auto", 2, 0}, {"off", 0, 0}, {"on", 1, 0}, {"", 0, 0}};
static const kwentry dialcqtab[] = {{"quiet", 1, 0}, {"verbose", 0, 0}, {"", 0, 0}};
static const kwentry drstrtab[] = {{"international", 5, 0}, {"local", 2, 0},
                                   {"long-distance", 4, 0}, {"none", 6, 0}, {"", 0, 0}};
static const kwentry voltab[] = {{"high", 3, 0}, {"low", 1, 0}, {"medium", 2, 0}, {"", 0, 0}};

// Null and empty strings pass, since they hold no character that is not a digit.
static bool alldigits(const char *s)
{
    for (; s && *s; s++)
        if (!std::isdigit((unsigned char)*s))
            return false;
    return true;
}

// Replaces a list setting with the words s holds (blank-separated), at most max.
static void setwords(char **list, int *count, int max, const char *s, bool add = false)
{
    // The old entries go before s is copied, so s must not point into the list itself. With add
    // set, new words follow the existing ones and max limits the total.
    if (!add) {
        for (int i = 0; i < *count; i++)
            makestr(&list[i], nullptr);
        *count = 0;
    }
    std::string t(s ? s : "");
    size_t i = 0;
    while (i < t.size() && *count < max) {
        while (i < t.size() && t[i] == ' ')
            i++;
        size_t j = i;
        while (j < t.size() && t[j] != ' ')
            j++;
        // Runs of blanks and blanks at the end yield no entry: "800  888 " gives two words. Words
        // beyond max are dropped silently.
        if (j > i)
            makestr(&list[(*count)++], t.substr(i, j - i).c_str());
        i = j;
    }
}

// A list setting typed as words: replaced as a whole on confirmation.
static int setlist(char **list, int *count, int max, const char *help1, const char *help2)
{
    std::string words;
    // Reads fields until one is missing. Fields past max are still parsed, so that the command can
    // be confirmed, but are not kept. With no field at all, the confirmed command empties the
    // list.
    for (int n = 0;; n++) {
        char *s = nullptr;
        int x = cmfld(n == 0 ? help1 : help2, "", &s, xxstring);
        if (x == CM_MISSING)
            break;
        if (x < 0)
            return x;
        if (n < max)
            words += std::string(words.empty() ? "" : " ") + s;
    }
    int y = cmcfm();
    if (y < 0)
        return y;
    setwords(list, count, max, words.c_str());
    return success = 1;
}

// The customary prefixes of our country, where the user has given none.
static void countrydefaults(bool today_rule)
{
    // Without a country code nothing is assumed and every prefix stays as it is.
    if (!diallcc)
        return;
    if (!std::strcmp(diallcc, "1")) {
        if (!dialldp)
            makestr(&dialldp, "1");
        if (!dialixp)
            makestr(&dialixp, "011");
        if (!dialtfp)
            makestr(&dialtfp, "1");
        // The list counts as given once it has a single entry, so a user's own toll-free codes are
        // not mixed with these four.
        if (ntollfree == 0)
            setwords(dialtfc, &ntollfree, MAXTOLLFREE, "800 888 877 866");
        return;
    }
    const char *ld = "0", *ix = "00";
    // The date is tested just for the call from getdialenv; SET DIAL COUNTRY-CODE passes false and
    // gets 0 and 00. Comparing eight characters as text works because year, month and day stand in
    // that order with leading zeros. The day named here still gets 0 and 00, as the result must be
    // above zero.
    if (today_rule && !std::strcmp(diallcc, "358")) {
        char *d = qzdate();   // "yyyymmdd hh:mm:ss"
        if (d && std::strncmp(d, "19961011", 8) > 0)
            ld = "9", ix = "990";
    }
    if (!dialldp)
        makestr(&dialldp, ld);
    if (!dialixp)
        makestr(&dialixp, ix);
}

// Reads which modem command is meant, then an on/off or volume word for the keys that have
// variants, and lets dialstr read the command text into the matching variable. The extra word has
// to be read first because it selects the variable.
static int setmdmcmd()
{
    int x = cmkey(mdmcmd, nmdmcmd, "", "", xxstring);
    if (x < 0)
        return x;
    char help[64];
    int onoff_ = 1;
    // Just the first three on/off keys use this in their help text. For other keys it falls
    // through to "error-correction" and is not shown.
    const char *what = x == MDS_AA ? "autoanswer" : x == MDS_DC ? "compression" : "error-correction";
    if (x == MDS_AA || x == MDS_DC || x == MDS_EC || x == MDS_SPK) {
        int y = cmkey(onoff, 2, "", "on", xxstring);
        if (y < 0)
            return y;
        onoff_ = y;
    }
    int vol = 2;
    if (x == MDS_VOL) {
        int y = cmkey(voltab, 3, "", "medium", xxstring);
        if (y < 0)
            return y;
        vol = y;
    }
    // The longest result, "Modem's command to disable error-correction", has 43 characters and
    // fits in the buffer.
    snprintf(help, sizeof help, "Modem's command to %sable %s", onoff_ ? "en" : "dis", what);
    switch (x) {
    case MDS_AA: return dialstr(onoff_ ? &dialaaon : &dialaaoff, help);
    case MDS_DC: return dialstr(onoff_ ? &dialdcon : &dialdcoff, help);
    case MDS_EC: return dialstr(onoff_ ? &dialecon : &dialecoff, help);
    case MDS_DMP: return dialstr(&dialmprmt, "Modem response upon entering dial mode");
    case MDS_DMS: return dialstr(&dialmstr, "Command to enter dial mode");
    case MDS_HUP: return dialstr(&dialhcmd, "Modem's hangup command");
    case MDS_HWFC: return dialstr(&dialhwfc, "Modem's command to enable hardware flow control");
    case MDS_IDT: return dialstr(&dialx3, "Command to tell modem to ignore dialtone");
    case MDS_INI: return dialstr(&dialini, "Modem's initialization string");
    case MDS_NOFC: return dialstr(&dialnofc, "Modem's command to disable local flow control");
    case MDS_INI2: return dialstr(&dialini2, "Command to send to modem just prior to dialing");
    case MDS_PULSE: return dialstr(&dialpulse, "Command to configure modem for pulse dialing");
    case MDS_SWFC: return dialstr(&dialswfc, "Modem's command to enable local software flow control");
    case MDS_SPK:
        return dialstr(onoff_ ? &dialspon : &dialspoff,
                       onoff_ ? "Command to turn modem speaker on" : "Command to turn modem speaker off");
    case MDS_TONE: return dialstr(&dialtone, "Command to configure modem for tone dialing");
    case MDS_VOL:
        return dialstr(vol == 1 ? &dialvol1 : vol == 2 ? &dialvol2 : &dialvol3,
                       vol == 1 ? "Command for low modem speaker volume"
                       : vol == 2 ? "Command for medium modem speaker volume"
                                  : "Command for high modem speaker volume");
    }
    return CM_FAILED;
}

// A numeric code setting (country or area code): all digits, else refused and cleared.
static int setcode(char **p, const char *help, const char *what, const char *hint1, char c1,
                   const char *hint2, char c2)
{
    // dialstr has already stored the new text when the digits are checked, so a refused value is
    // cleared afterwards and the earlier code does not come back. An empty answer leaves a null
    // pointer and is accepted as clearing the setting.
    int y = dialstr(p, help);
    if (y < 0 || !*p || alldigits(*p))
        return y;
    qzxprintf("?Sorry, %s code must be numeric\n", what);
    // The hint depends on the first character alone: "+49" for a country code brings the advice
    // about the plus sign. A c2 of 0 means that there is no second hint.
    if ((*p)[0] == c1)
        qzxprintf("%s\n", hint1);
    else if (c2 && (*p)[0] == c2)
        qzxprintf("%s\n", hint2);
    makestr(p, nullptr);
    success = 0;
    return CM_FAILED;
}

// A negative y means that the keyword is still to be read; otherwise the caller has chosen the
// setting and parsing goes on with its value. Returns a negative parser code on failure.
int setdial(int y)
{
    if (y < 0) {
        y = cmkey(dialtab, ndial, "", "", xxstring);
        if (y < 0)
            return y;
    }
    int x = 0, z = 0;
    switch (y) {
    case XYDIAL_HUP: return setdone(seton(&dialhng));
    case XYDIAL_INI: return dialstr(&dialini, "Modem initialization string");
    case XYDIAL_KSP: return setdone(seton(&dialksp));
    // Both numbers are read into locals and stored after the confirmation, so the pair changes
    // together or not at all.
    case XYDIAL_TMO: {
        int a = cmnum("Seconds to wait for call completion", "0", 10, &x, xxstring);
        if (a < 0)
            return a;
        a = cmnum("Quenzo/modem timeout differential", "10", 10, &z, xxstring);
        if (a < 0)
            return a;
        if ((a = cmcfm()) < 0)
            return a;
        dialtmo = x;
        mdmwaitd = z;
        return success = 1;
    }
    case XYDIAL_DPY: return setdone(seton(&dialdpy));
    case XYDIAL_SPD: return setdone(seton(&mdmspd));
    case XYDIAL_MNP: {
        int a = seton(&dialec);
        // Compression is not left on without error correction: switching correction off clears
        // dialdc, and switching compression on below sets dialec. The opposite moves leave the
        // partner alone. Testing a > 0 keeps a failed parse from touching either.
        if (a > 0 && !dialec)
            dialdc = 0;
        return setdone(a);
    }
    case XYDIAL_DC: {
        int a = seton(&dialdc);
        if (a > 0 && dialdc)
            dialec = 1;
        return setdone(a);
    }
    case XYDIAL_DIR: return parsdir(0);
    case XYDIAL_DCMD: {
        char *s = nullptr;
        int a = cmtxt("Dialing command for modem,\n include \"%s\" to stand for phone number,\n"
                      " for example, \"set dial dial-command ATDT%s\\13\"",
                      "", &s, xxstring);
        if (a < 0)
            return a;
        s = brstrip(s);
        // An empty value is let through and resets dialcmd to null; any other must contain the
        // marker that stands for the phone number.
        if (s && *s && !std::strstr(s, "%s")) {
            // The percent sign is passed as an argument because the text is a printf format; "%cs"
            // prints as %s.
            qzxprintf("?Dial-command must contain \"%cs\" for phone number.\n", '%');
            return CM_FAILED;
        }
        makestr(&dialcmd, s && *s ? s : nullptr);
        return success = 1;
    }
    case XYDIAL_MHU: return setdone(seton(&dialmhu));
    case XYDIAL_NPR: return dialstr(&dialnpr, "Telephone number prefix");
    case XYDIAL_STRING: return setmdmcmd();
    case XYDIAL_FC: return setdone(setkwd(dial_fc, 4, "", "auto", &dialfc));
    case XYDIAL_MTH: {
        int a = setkwd(dial_m, 4, "", "default", &x);
        if (a < 0)
            return a;
        // "auto" and "default" both leave dialmth at 0 and differ in dialmauto alone, so both
        // variables must be set in each branch.
        if (x == 9) {
            dialmauto = 1;
            dialmth = 0;
        } else {
            dialmauto = 0;
            dialmth = x;
        }
        return success = 1;
    }
    case XYDIAL_ESC: {
        int a = cmnum("ASCII value of character to escape back to modem", "43", 10, &x, xxstring);
        a = setnum(&dialesc, x, a, 128);
        // A negative escape character also turns dialmhu off.
        if (a > 0 && dialesc < 0)
            dialmhu = 0;
        return setdone(a);
    }
    case XYDIAL_INT: {
        int a = cmnum("Seconds to wait between redial attempts", "30", 10, &x, xxstring);
        // The parser's failure code is passed on with the scratch variable z as target, so dialint
        // cannot change. The retries branch does the same for dialrtr.
        if (a < 0)
            return setnum(&z, x, a, -1);
        if (x < 0) {
            qzxprintf("?Sorry, negative dial interval not valid: %d\n", x);
            return CM_FAILED;
        }
        return setdone(setnum(&dialint, x, a, -1));
    }
    case XYDIAL_RTR: {
        int a = cmnum("Number of times to try dialing a number", "1", 10, &x, xxstring);
        if (a < 0)
            return setnum(&z, x, a, -1);
        if (x < 0) {
            qzxprintf("?Sorry, negative dial retries not valid: %d\n", x);
            return CM_FAILED;
        }
        return setdone(setnum(&dialrtr, x, a, -1));
    }
    case XYDIAL_LAC:
        return setcode(&diallac, "Area code you are calling from", "area",
                       "(please omit the parentheses)", '(', "(no slashes, please)", '/');
    case XYDIAL_CNF: return setdone(seton(&dialcnf));
    case XYDIAL_CVT: return setdone(setkwd(dialcvttab, 3, "", "ask", &dialcvt));
    case XYDIAL_IXP: return dialstr(&dialixp, "International dialing prefix");
    case XYDIAL_IXS: return dialstr(&dialixs, "International dialing suffix");
    case XYDIAL_LCC: {
        int a = setcode(&diallcc, "Country code you are calling from", "country",
                        "(please omit the plus sign)", '+', nullptr, 0);
        // A failed or cleared code brings no defaults. After a valid one, prefixes the user has
        // set stay, and code 33 also switches dialfld on; other codes leave dialfld as it was.
        if (a < 0 || !diallcc)
            return a;
        countrydefaults(false);
        if (!std::strcmp(diallcc, "33"))
            dialfld = 1;
        return a;
    }
    case XYDIAL_LDP: return dialstr(&dialldp, "Long-distance dialing prefix");
    case XYDIAL_LDS: return dialstr(&diallds, "Long-distance dialing suffix");
    case XYDIAL_PXX:
        return setlist(dialpxx, &ndialpxx, MAXPBXEXCH, "Exchange(s) of PBX you are calling from",
                       "Another PBX exchange");
    case XYDIAL_PXI: {
        char *s = nullptr;
        // No xxstring here, so the text arrives unexpanded and the code below decides whether to
        // evaluate it now.
        int a = cmtxt("Internal-call prefix of PBX you are calling from", "", &s, nullptr);
        if (a < 0)
            return a;
        s = brstrip(s);
        std::string v(s ? s : "");
        auto starts = [&](const char *p) { return strncasecmp(v.c_str(), p, std::strlen(p)) == 0; };
        // A value that begins with a backslash is evaluated once, now, except for functions and
        // the three d$ variables, which are stored as typed. The comparison ignores case, so \F
        // and \V count too. A backslash further on does not trigger evaluation.
        if (!v.empty() && v[0] == '\\' && !starts("\\f") && !starts("\\v(d$px)") &&
            !starts("\\v(d$pxx)") && !starts("\\v(d$p)")) {
            char buf[1024], *bp2 = buf;
            int room = (int)sizeof buf;
            // zzstring gets the addresses of bp2 and room and may change both, so the result is
            // read from the start of buf. If evaluation fails, the typed text is kept.
            if (zzstring(v.c_str(), &bp2, &room) >= 0)
                v.assign(buf);
        }
        makestr(&dialpxi, v.empty() ? nullptr : v.c_str());
        return success = 1;
    }
    case XYDIAL_PXO: return dialstr(&dialpxo, "Outside-line prefix of PBX you are calling from");
    case XYDIAL_SFX: return dialstr(&dialsfx, " Telephone number suffix for dialing");
    case XYDIAL_SRT: return setdone(seton(&dialsrt));
    case XYDIAL_TFC:
        return setlist(dialtfc, &ntollfree, MAXTOLLFREE,
                       "Toll-free area code(s) in the country you are calling from",
                       "Another toll-free area code");
    case XYDIAL_TFP: return dialstr(&dialtfp, " Long-distance prefix for toll-free dialing");
    case XYDIAL_CON: {
        int a = cmkey(dialcontab, 3, "", "auto", xxstring);
        if (a < 0)
            return a;
        // -1 marks that no quiet or verbose word was read. After "off" none is asked for, and
        // dialcq keeps its earlier value.
        int q = -1;
        if (a != 0) {
            q = cmkey(dialcqtab, 2, "", "verbose", xxstring);
            if (q < 0)
                return q;
        }
        int c = cmcfm();
        if (c < 0)
            return c;
        dialcon = a;
        if (q >= 0)
            dialcq = q;
        return success = 1;
    }
    case XYDIAL_RSTR: return setdone(setkwd(drstrtab, 4, "", "none", &dialrstr));
    case XYDIAL_LCP: return dialstr(&diallcp, "Local dialing prefix");
    case XYDIAL_LCS: return dialstr(&diallcs, "Local dialing suffix");
    case XYDIAL_LCAC:
        return setlist(diallcac, &nlocalac, MAXLOCALAC,
                       "Area code to which calls from your area are local",
                       "Area code to which calls from your area are local");
    case XYDIAL_FLD: return setdone(seton(&dialfld));
    case XYDIAL_IDT: return setdone(seton(&dialidt));
    case XYDIAL_PAC: {
        int a = cmnum("Milliseconds to pause between each character sent to dialer", "", 10, &x,
                      xxstring);
        return setdone(setnum(&dialpace, x, a, 9999));
    }
    case XYDIAL_MAC: {
        char *s = nullptr;
        int a = cmfld("Name of macro to execute just prior to dialing", "", &s, xxstring);
        if (a < 0 && a != CM_MISSING)
            return a;
        // The name is copied before cmcfm goes on parsing, so it does not depend on the parser's
        // text. A missing name is no error: it clears the macro.
        std::string name(a == CM_MISSING || !s ? "" : s);
        if ((a = cmcfm()) < 0)
            return a;
        makestr(&dialmac, name.empty() ? nullptr : name.c_str());
        return success = 1;
    }
    case XYDIAL_PUCC:
        return setlist(dialpucc, &ndialpucc, MAXTPCC, "Country code where Pulse dialing is required",
                       "Another country code");
    case XYDIAL_TOCC:
        return setlist(dialtocc, &ndialtocc, MAXTPCC,
                       "Country code where Tone dialing is available", "Another country code");
    case XYDIAL_TEST: return setdone(seton(&dialtest));
    }
    qzxprintf("?Unexpected SET DIAL parameter\n");
    return CM_FAILED;
}

// A timeout is read just for the keyword whose value is 1; the others reset cdtimo to 0. carrier
// takes what ttscarr returns, which need not be the value typed.
int setdcd()
{
    int x = cmkey(ooatab, 3, "", "automatic", xxstring);
    if (x < 0)
        return x;
    int t = 0;
    if (x == 1) {
        int y = cmnum("Carrier wait timeout, seconds", "0", 10, &t, xxstring);
        if (y < 0)
            return y;
    }
    int y = cmcfm();
    if (y < 0)
        return y;
    carrier = ttscarr(x);
    cdtimo = x == 1 ? t : 0;
    return success = 1;
}

// Meant for start-up, before any SET DIAL command, since it replaces several lists outright.
// Variables that are unset or empty are passed over.
void getdialenv()
{
    const char *p = std::getenv("Q_DIAL_DIRECTORY");
    // Names are split at blanks, so a directory path that contains a blank becomes two entries.
    if (p && *p)
        setwords(dialdir, &ndialdir, 30, p);
    struct { const char *var; char **to; } texts[] = {
        {"Q_COUNTRYCODE", &diallcc}, {"Q_LD_PREFIX", &dialldp}, {"Q_INTL_PREFIX", &dialixp},
        {"Q_TF_PREFIX", &dialtfp}};
    for (auto &t : texts)
        if ((p = std::getenv(t.var)) && *p)
            makestr(t.to, p);
    if ((p = std::getenv("Q_DIAL_METHOD")) && *p) {
        int idx = 0;
        // A word that lookup does not find gives a negative result and leaves the method
        // unchanged.
        int m = lookup(dial_m, p, 4, &idx);
        if (m == 9) {
            dialmauto = 1;
            dialmth = 0;
        } else if (m >= 0) {
            dialmauto = 0;
            dialmth = m;
        }
    }
    if ((p = std::getenv("Q_TF_AREACODE")) && *p)
        setwords(dialtfc, &ntollfree, 7, p);
    setwords(dialtocc, &ndialtocc, MAXTPCC, "1 31 32 33 352 353 354 358 39 44 45 46 47 49");
    setwords(dialpucc, &ndialpucc, MAXTPCC, "");
    // Has to follow the loading of the country code, the prefixes and the toll-free codes: it
    // needs the first and must see the others to leave them alone. With country code 1 and
    // Q_TF_AREACODE set to "800", the list stays at that one entry.
    countrydefaults(true);
    struct { const char *var; char **to; } more[] = {
        {"Q_AREACODE", &diallac}, {"Q_PBX_OCP", &dialpxo}, {"Q_PBX_ICP", &dialpxi}};
    for (auto &t : more)
        if ((p = std::getenv(t.var)) && *p)
            makestr(t.to, p);
    if ((p = std::getenv("Q_PBX_XCH")) && *p)
        setwords(dialpxx, &ndialpxx, MAXPBXEXCH, p, true);
}
