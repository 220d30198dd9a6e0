// Modem types: the built-in modem records, the type-name table, the user's overrides of
// the current modem, and SET MODEM and SHOW MODEM.
#include "conn/dial.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "net/telnet.h"
#include "settings/set.h"
#include "settings/show.h"
#include "sys/console.h"
#include "sys/timers.h"
#include <cstdio>
#include <cstring>

#include "conn/modem_records.inc"

const MDMINF *mdmrec(int type) { return type > 0 && type < NMODEMS ? modemp[type] : nullptr; }

int mdmtyp = 49;
int usermdm = 0, mdmset = 0;
int dialcapas = 0, dialmax = 0, dialesc = 0;
int dialec = 1, dialdc = 1, mdmspd = 1, dialfc = 10, dialmhu = 1, mdmspk = 1, mdmvol = 2;
int dialksp = 0;
char *dialname = nullptr;
char *dialini = nullptr, *dialmstr = nullptr, *dialmprmt = nullptr, *dialcmd = nullptr,
     *dialdcon = nullptr, *dialdcoff = nullptr, *dialecon = nullptr, *dialecoff = nullptr,
     *dialaaon = nullptr, *dialaaoff = nullptr, *dialspon = nullptr, *dialspoff = nullptr,
     *dialvol1 = nullptr, *dialvol2 = nullptr, *dialvol3 = nullptr, *dialhcmd = nullptr,
     *dialhwfc = nullptr, *dialswfc = nullptr, *dialnofc = nullptr, *dialpulse = nullptr,
     *dialtone = nullptr, *dialx3 = nullptr, *dialini2 = nullptr;

const kwentry mdmtab[] = {
    {"3com-usr-megahertz-56k", 61, KW_HIDDEN},
    {"acer-v90", 68, KW_SYSTEM},
    {"atlas-newcom-33600ifxC", 63, 0},
    {"att-1900-stu-iii", 58, 0},
    {"att-1910-stu-iii", 59, 0},
    {"att-7300", 16, 0},
    {"att-dataport", 26, 0},
    {"att-dtdm", 1, 0},
    {"att-isn", 2, 0},
    {"att-keepintouch", 60, 0},
    {"att-switched-net", 3, 0},
    {"att7300", 16, KW_HIDDEN},
    {"attdtdm", 1, KW_HIDDEN},
    {"attisn", 2, KW_HIDDEN},
    {"attmodem", 3, KW_HIDDEN},
    {"bestdata", 57, 0},
    {"boca", 27, 0},
    {"cardinal", 48, 0},
    {"ccitt-v25bis", 4, KW_HIDDEN},
    {"cermetek", 5, 0},
    {"compaq", 53, 0},
    {"concord", 15, 0},
    {"conexant", 72, 0},
    {"courier", 19, KW_HIDDEN},
    {"dataport", 26, KW_HIDDEN},
    {"df03-ac", 6, 0},
    {"df100-series", 7, 0},
    {"df200-series", 8, 0},
    {"digitel-dt22", 21, 0},
    {"direct", 0, KW_HIDDEN},
    {"fujitsu", 54, 0},
    {"gateway-telepath", 46, 0},
    {"gdc-212a/ed", 9, 0},
    {"ge", 49, KW_HIDDEN | KW_ABBREV},
    {"gen", 49, KW_HIDDEN | KW_ABBREV},
    {"gendatacomm", 9, KW_HIDDEN},
    {"gene", 49, KW_HIDDEN | KW_ABBREV},
    {"generic", 49, 0},
    {"generic-high-speed", 49, KW_HIDDEN},
    {"h", 10, KW_HIDDEN | KW_ABBREV},
    {"ha", 10, KW_HIDDEN | KW_ABBREV},
    {"hay", 10, KW_HIDDEN | KW_ABBREV},
    {"haye", 10, KW_HIDDEN | KW_ABBREV},
    {"hayes", 10, KW_HIDDEN | KW_ABBREV},
    {"hayes-1200", 22, 0},
    {"hayes-2400", 10, 0},
    {"hayes-accura", 24, KW_HIDDEN},
    {"hayes-high-speed", 24, 0},
    {"hayes-optima", 24, KW_HIDDEN},
    {"hayes-ultra", 23, KW_HIDDEN},
    {"hst-courier", 19, KW_HIDDEN},
    {"intel", 31, 0},
    {"itu-t-v250", 67, 0},
    {"itu-t-v25bis", 4, 0},
    {"itu-t-v25ter/v250", 67, KW_HIDDEN},
    {"lucent", 70, 0},
    {"maxtech", 40, 0},
    {"megahertz-att-v34", 55, 0},
    {"megahertz-xjack", 50, KW_HIDDEN | KW_ABBREV},
    {"megahertz-xjack-33.6", 50, 0},
    {"megahertz-xjack-56k", 61, 0},
    {"mi", 18, KW_HIDDEN | KW_ABBREV},
    {"mic", 18, KW_HIDDEN | KW_ABBREV},
    {"micr", 18, KW_HIDDEN | KW_ABBREV},
    {"micro", 18, KW_HIDDEN | KW_ABBREV},
    {"microc", 18, KW_HIDDEN | KW_ABBREV},
    {"microco", 18, KW_HIDDEN | KW_ABBREV},
    {"microcom", 18, KW_HIDDEN | KW_ABBREV},
    {"microcom-at-mode", 32, 0},
    {"microcom-sx-mode", 18, 0},
    {"microlink", 47, 0},
    {"microlink-v250", 66, 0},
    {"motorola-codex", 64, 0},
    {"motorola-fastalk", 28, 0},
    {"motorola-lifestyle", 28, 0},
    {"motorola-montana", 52, 0},
    {"motorola-sm56-v90", 76, 0},
    {"mt5634zpx", 65, 0},
    {"multitech", 33, 0},
    {"mwave", 45, 0},
    {"none", 0, 0},
    {"old-telebit", 20, 0},
    {"pctel", 71, 0},
    {"penril", 11, 0},
    {"ppi", 25, 0},
    {"racalvadic", 12, 0},
    {"rockwell-v32", 42, 0},
    {"rockwell-v32bis", 43, 0},
    {"rockwell-v34", 44, 0},
    {"rockwell-v90", 68, 0},
    {"rolm", 17, KW_HIDDEN | KW_ABBREV},
    {"rolm-244pc", 62, 0},
    {"rolm-600-series", 62, 0},
    {"rolm-dcm", 17, 0},
    {"smartlink-v90", 19, KW_SYSTEM},
    {"spirit-ii", 51, 0},
    {"sportster", 19, KW_SYSTEM},
    {"sup", 34, KW_HIDDEN | KW_ABBREV},
    {"supr", 34, KW_HIDDEN | KW_ABBREV},
    {"supra", 34, KW_HIDDEN | KW_ABBREV},
    {"supra-express-v90", 69, 0},
    {"suprafaxmodem", 34, 0},
    {"suprasonic", 56, 0},
    {"te", 39, KW_HIDDEN | KW_ABBREV},
    {"tel", 39, KW_HIDDEN | KW_ABBREV},
    {"telebit", 39, 0},
    {"telepath", 46, KW_HIDDEN},
    {"unknown", 13, 0},
    {"user-defined", 41, 0},
    {"usr", 19, KW_HIDDEN | KW_ABBREV},
    {"usr-212a", 10, KW_HIDDEN | KW_SYSTEM},
    {"usr-courier", 19, KW_HIDDEN},
    {"usr-megahertz-56k", 61, 0},
    {"usr-sportster", 19, KW_HIDDEN},
    {"usr-xj1560-x2", 61, KW_HIDDEN},
    {"usrobotics", 19, 0},
    {"v25bis", 4, KW_HIDDEN},
    {"ventel", 14, 0},
    {"zoltrix-hcf-v90", 67, 0},
    {"zoltrix-hsp-v90", 71, KW_SYSTEM},
    {"zoltrix-v34", 35, 0},
    {"zoo", 36, KW_HIDDEN | KW_ABBREV},
    {"zoom", 36, KW_HIDDEN | KW_ABBREV},
    {"zoom-v32bis", 36, 0},
    {"zoom-v34", 73, 0},
    {"zoom-v90", 74, 0},
    {"zoom-v92", 75, 0},
    {"zyxel", 37, 0},
    {"", 0, 0}};
const int nmdm = 128;

const char *gmdmtyp()
{
    debug(F101, "gmdmtyp mdmtyp", "", mdmtyp);
    debug(F101, "gmdmtyp mdmsav", "", mdmsav);
    int t = mdmtyp < 0 ? mdmsav : mdmtyp;
    if (t <= 0)
        return "none";
    for (int i = 0; i < nmdm; i++)
        if (mdmtab[i].kwval == t && mdmtab[i].flgs == 0)
            return mdmtab[i].kwd;
    return "none";
}

// One override and the record field it stands for, in SHOW MODEM's order.
struct mdmoverride {
    char **setting;
    const char *MDMINF::*field;
    const char *label;
};
static const mdmoverride overrides[] = {
    {&dialini, &MDMINF::wake_str, "Init-string"},
    {&dialmstr, &MDMINF::dialmode_str, "Dial-mode-string"},
    {&dialmprmt, &MDMINF::dialmode_prompt, "Dial-mode-prompt"},
    {&dialcmd, &MDMINF::dial_str, "Dial-command"},
    {&dialdcon, &MDMINF::dcon_str, "Compression on"},
    {&dialdcoff, &MDMINF::dcoff_str, "Compression off"},
    {&dialecon, &MDMINF::econ_str, "Error-correction on"},
    {&dialecoff, &MDMINF::ecoff_str, "Error-correction off"},
    {&dialaaon, &MDMINF::aaon_str, "Autoanswer on"},
    {&dialaaoff, &MDMINF::aaoff_str, "Autoanswer off"},
    {&dialspon, &MDMINF::spkon_str, "Speaker on"},
    {&dialspoff, &MDMINF::spkoff_str, "Speaker off"},
    {&dialvol1, &MDMINF::vol1_str, "Volume low"},
    {&dialvol2, &MDMINF::vol2_str, "Volume medium"},
    {&dialvol3, &MDMINF::vol3_str, "Volume high"},
    {&dialhcmd, &MDMINF::hup_str, "Hangup-command"},
    {&dialhwfc, &MDMINF::hwfc_str, "Hardware-flow"},
    {&dialswfc, &MDMINF::swfc_str, "Software-flow"},
    {&dialnofc, &MDMINF::nofc_str, "No-flow-control"},
    {&dialpulse, &MDMINF::pulse_str, "Pulse"},
    {&dialtone, &MDMINF::tone_str, "Tone"},
    {&dialx3, &MDMINF::ignoredt_str, "Ignore-dialtone"},
    {&dialini2, &MDMINF::ini2_str, "Predial-init"},
};

void initmdm(int x)
{
    mdmtyp = x;
    if (x <= 0)
        return;
    const MDMINF *p = mdmrec(usermdm ? usermdm : x);
    if (p) {
        dialec = (p->capas & CKD_EC) != 0;
        dialdc = (p->capas & CKD_DC) != 0;
        mdmspd = (p->capas & CKD_SB) ? 0 : 1;
        dialfc = 10;
        dialmax = (int)p->max_speed;
        dialcapas = p->capas;
        dialesc = p->esc_char;
    } else {
        qzxprintf("WARNING: modem info for \"%s\" not filled in yet\n", gmdmtyp());
    }
    for (const auto &o : overrides) {
        if (usermdm && p)
            makestr(o.setting, (p->*o.field) ? p->*o.field : "");
        else
            makestr(o.setting, nullptr);
    }
    makestr(&dialname, usermdm && p ? "This space available (use SET MODEM NAME)" : nullptr);
    if (autoflow)
        setflow();
}

// ---- SET MODEM --------------------------------------------------------------------------

enum { XYDCAP = 1, XYDMCD, XYDSTR, XYDDC, XYDDIA, XYDMNP, XYDESC, XYDFC, XYDMHU, XYDKSP,
       XYDMAX, XYDNAM, XYDSPK, XYDSPD, XYDTYP, XYDVOL };
// SET MODEM keywords; the values the SET DIAL keywords share go to setdial.
static const kwentry mdmkw[] = {
    {"capabilities", XYDCAP, 0},      {"carrier-watch", XYDMCD, 0},
    {"command", XYDSTR, 0},           {"compression", XYDDC, KW_HIDDEN},
    {"data-compression", XYDDC, 0},   {"dial-command", XYDDIA, 0},
    {"error-correction", XYDMNP, 0},  {"escape-character", XYDESC, 0},
    {"flow-control", XYDFC, 0},       {"hangup-method", XYDMHU, 0},
    {"maximum-speed", XYDMAX, 0},     {"name", XYDNAM, 0},
    {"quenzo-spoof", XYDKSP, 0},      {"speaker", XYDSPK, 0},
    {"speed-matching", XYDSPD, 0},    {"type", XYDTYP, 0},
    {"volume", XYDVOL, 0},            {"", 0, 0}};
static const int nmdmkw = 17;

static const kwentry captab[] = {
    {"at-commands", CKD_AT, 0},     {"compression", CKD_DC, 0},     {"dc", CKD_DC, KW_HIDDEN},
    {"ec", CKD_EC, KW_HIDDEN},      {"error-correction", CKD_EC, 0}, {"hardware-flow", CKD_HW, 0},
    {"hwfc", CKD_HW, KW_HIDDEN},    {"itu", CKD_V25, KW_HIDDEN},    {"ks", CKD_KS, KW_HIDDEN},
    {"quenzo-spoof", CKD_KS, 0},    {"sb", CKD_SB, KW_HIDDEN},      {"software-flow", CKD_SW, 0},
    {"speed-buffering", CKD_SB, 0}, {"swfc", CKD_SW, KW_HIDDEN},    {"tb", CKD_TB, KW_HIDDEN},
    {"telebit", CKD_TB, 0},         {"v25bis-commands", CKD_V25, 0}, {"", 0, 0}};
static const int ncaptab = 17;

static const kwentry mdmhang[] = {{"dtr", 0, 0}, {"modem-command", 1, 0}, {"rs232-signal", 0, 0},
                                  {"v24-signal", 0, KW_HIDDEN}, {"", 0, 0}};
static const kwentry voltab[] = {{"high", 3, 0}, {"low", 1, 0}, {"medium", 2, 0}, {"", 0, 0}};

// SET MODEM CAPABILITIES: keywords ORed until the end of the command.
static int setcapas()
{
    int caps = 0;
    for (;;) {
        int x = cmkey(captab, ncaptab, "capability", "", xxstring);
        if (x == CM_MISSING)
            break;
        if (x < 0)
            return x;
        caps |= x;
    }
    int y = cmcfm();
    if (y < 0)
        return y;
    dialcapas = caps;
    if (autoflow)
        setflow();
    mdmspd = (caps & CKD_SB) ? 0 : 1;
    return success = 1;
}

int setmodem()
{
    // A word that is neither a keyword nor a modem type gets the SET MODEM message.
    fielddesc kw{}, ty{}, other{};
    cmfdbi(&kw, FC_KEY, "Which parameter", "", "", nmdmkw, 0, xxstring, mdmkw, &ty);
    cmfdbi(&ty, FC_KEY, "", "", "", nmdm, 0, xxstring, mdmtab, &other);
    cmfdbi(&other, FC_FLD, "", "", "", 0, 0, xxstring, nullptr, nullptr);
    int x = cmfdb(&kw);
    if (x < 0)
        return x;
    if (cmresult.fdbaddr == &other) {
        qzxprintf("?No keywords match: \"%s\"\n", cmresult.sresult ? cmresult.sresult : "");
        return CM_FAILED;
    }
    int v = cmresult.nresult;
    if (cmresult.fdbaddr == &ty) {
        int y = cmcfm();
        if (y < 0)
            return y;
        usermdm = 0;
        initmdm(v);
        return success = 1;
    }
    switch (v) {
    case XYDCAP:
        return setcapas();
    case XYDMCD:
        return setdcd();
    case XYDSTR: case XYDDC: case XYDDIA: case XYDMNP: case XYDESC: case XYDFC:
    case XYDKSP: case XYDSPD:
        return setdial(v == XYDSTR ? XYDIAL_STRING : v == XYDDC ? XYDIAL_DC : v == XYDDIA ? XYDIAL_DCMD
                       : v == XYDMNP ? XYDIAL_MNP : v == XYDESC ? XYDIAL_ESC : v == XYDFC ? XYDIAL_FC
                       : v == XYDKSP ? XYDIAL_KSP : XYDIAL_SPD);
    case XYDMHU: {
        int h = 0;
        int y = setkwd(mdmhang, 4, "how to hang up modem", "modem-command", &h);
        if (y < 0)
            return y;
        dialmhu = h;
        return success = 1;
    }
    case XYDMAX: {
        int com = network && istncomport();
        int s = com ? cmkey(tnspdtab, ntnspd, "Maximum interface speed", "", xxstring)
                    : cmkey(spdtab, nspd, "Maximum interface speed", "", xxstring);
        if (s < 0)
            return s;
        int y = cmcfm();
        if (y < 0)
            return y;
        dialmax = s * 10;
        if (dialmax == 70)
            dialmax = 75;
        return success = 1;
    }
    case XYDNAM:
        return dialstr(&dialname, "Descriptive name for modem");
    case XYDSPK:
        return setdone(seton(&mdmspk));
    case XYDTYP: {
        int t = cmkey(mdmtab, nmdm, "modem type", "none", xxstring);
        if (t < 0)
            return t;
        int u = 0;
        if (t == dialudt) {
            u = cmkey(mdmtab, nmdm, "based on existing modem type", "unknown", xxstring);
            if (u < 0)
                return u;
        }
        int y = cmcfm();
        if (y < 0)
            return y;
        usermdm = t == dialudt ? u : 0;
        initmdm(t);
        mdmset = mdmtyp > 0;
        return success = 1;
    }
    case XYDVOL: {
        int vv = 0;
        int y = setkwd(voltab, 3, "", "medium", &vv);
        if (y < 0)
            return y;
        mdmvol = vv;
        return success = 1;
    }
    }
    qzxprintf("Unexpected SET MODEM parameter\n");
    return CM_FAILED;
}

// ---- SHOW MODEM ---------------------------------------------------------------------------

int shomodem()
{
    if (inserver) {
        qzxprintf("Sorry, command disabled\r\n");
        success = 0;
        return 0;
    }
    shmdmlin();
    qzxprintf("\n\n");
    int type = mdmtyp > 0 ? mdmtyp : mdmsav;
    const MDMINF *p = mdmrec(type);
    if (type > 0 && p) {
        qzxprintf(" %s\n\n", dialname ? dialname : p->name);
        qzxprintf(" Modem capabilities:    ");
        int caps = dialcapas ? dialcapas : p->capas;
        static const char *const capname[] = {" AT", " ITU", " SB", " EC", " DC", " HWFC",
                                              " SWFC", " KS", " TB"};
        if (!caps)
            qzxprintf(" (none)");
        for (int i = 0; i < 9; i++)
            if (caps & (1 << i))
                qzxprintf("%s", capname[i]);
        qzxprintf("\n Modem carrier-watch:    %s\n",
                  carrier == 0 ? "off" : carrier == 1 ? "on" : carrier == 2 ? "auto" : "unknown");
        long mx = dialmax > 0 ? dialmax : p->max_speed;
        if (mx > 0)
            qzxprintf(" Modem maximum-speed:    %ld bps\n", mx);
        else
            qzxprintf(" Modem maximum-speed:    (unknown)\n");
        qzxprintf(" Modem error-correction: %s\n", showoff(dialec));
        qzxprintf(" Modem compression:      %s\n", showoff(dialdc));
        qzxprintf(" Modem speed-matching:   %s (interface speed %s)\n", showoff(mdmspd),
                  mdmspd ? "changes" : "is locked");
        qzxprintf(" Modem flow-control:     %s\n", dialfc == 0 ? "none" : dialfc == 1 ? "xon/xoff"
                                                   : dialfc == 2 ? "rts/cts" : "auto");
        qzxprintf(" Modem hangup-method:    %s\n", dialmhu ? "modem-command" : "rs232-signal");
        qzxprintf(" Modem speaker:          %s\n", showoff(mdmspk));
        qzxprintf(" Modem volume:           %s\n", mdmvol <= 1 ? "low" : mdmvol == 2 ? "medium" : "high");
        qzxprintf(" Modem quenzo-spoof:     %s\n", showoff(dialksp));
        int ec = dialesc ? dialesc : p->esc_char;
        qzxprintf(" Modem escape-character: %d", ec);
        if (ec >= 32 && ec < 127)
            qzxprintf(" (= \"%c\")", ec);
        qzxprintf("\n\nMODEM COMMANDs (* = set automatically by SET MODEM TYPE):\n\n");
        int n = local ? 20 : 21;
        for (const auto &o : overrides) {
            char label[32];
            snprintf(label, sizeof label, "%s:", o.label);
            qzxprintf(" %c %-22s", *o.setting ? ' ' : '*', label);
            shods(mdmstr(*o.setting, p->*o.field));
            if (++n > cmd_rows - 3) {
                if (!askmore())
                    return 0;
                n = 0;
            }
        }
        qzxprintf("\n For more info: SHOW DIAL and SHOW COMMUNICATIONS\n");
    } else if (type > 0) {
        qzxprintf("Modem info for \"%s\" not filled in yet\n", gmdmtyp());
    } else {
        qzxprintf(" No modem selected, so DIAL and most SET MODEM commands have no effect.\n"
                  " Use SET MODEM TYPE to select a modem.\n");
    }
    success = 1;
    return 1;
}
