// CHECK (is a feature in this build), CHMOD of local files, and SAVE of the key map
// and the command history.
#include "settings/show.h"
#include "settings/set.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include "xfercmd/xfer.h"
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

// 0 present in this build, 1 absent. NTLM authentication and SFTP are not built
// here, so they answer absent.
static const kwentry ftrtab[] = {
    {"character-sets", 0, 0}, {"cx-log", 0, 0},        {"cyrillic", 0, 0},
    {"debug", 0, 0},          {"dial", 0, 0},          {"dynamic-memory", 0, 0},
    {"file-transfer", 0, 0},  {"forward", 0, 0},       {"ftp", 0, 0},
    {"fullscreen-display", 0, 0}, {"greek", 0, 0},     {"hebrew", 0, 0},
    {"help", 0, 0},           {"if-command", 0, 0},    {"iqsd", 0, 0},
    {"job-control", 0, 0},    {"kanji", 0, 0},         {"kerberos", 1, 0},
    {"latin1", 0, 0},         {"latin2", 0, 0},        {"learned-scripts", 0, 0},
    {"making-connections", 0, 0}, {"network", 0, 0},   {"ntlm", 1, 0},
    {"pipes", 0, 0},          {"pty", 0, 0},           {"push", 0, 0},
    {"quenzo", 0, 0},         {"redirect", 0, 0},      {"rts/cts", 0, 0},
    {"script-command", 0, 0}, {"server-mode", 0, 0},   {"sexpression", 0, 0},
    {"sftp", 1, 0},           {"show-command", 0, 0},  {"srp", 1, 0},
    {"ssh", 1, 0},            {"ssl/tls", 1, 0},       {"transmit", 0, 0},
    {"unicode", 0, 0},        {"xyzmodem", 0, 0},      {"", 0, 0}};
static const int nftr = (int)(sizeof ftrtab / sizeof ftrtab[0]) - 1;

int dochk()
{
    int x = cmkey(ftrtab, nftr, "", "", xxstring);
    if (x < 0)
        return x;
    char word[64];
    qzstrncpy(word, atmbuf, sizeof word);
    int idx = -1;
    (void)lookup(ftrtab, word, nftr, &idx);
    const char *name = idx >= 0 ? ftrtab[idx].kwd : word;
    int y = cmcfm();
    if (y < 0)
        return y;
    int n = (int)strlen(word);
    if (n > 0 && !qzstrcmp(word, "push", n, 0)) {
        name = "push";
        x = nopush ? 1 : 0;
    } else if (n > 0 && !qzstrcmp(word, "pipes", n, 0)) {
        name = "pipes";
        x = (nopush || protocol != 0) ? 1 : 0;
    }
    if (msgflg)
        qzxprintf(" %s%s available\n", name, x ? " not" : "");
    else if (x && !backgrd)
        qzxprintf(" CHECK: %s not available\n", name);
    debug(F111, "dochk", name, x);
    success = x == 0;
    return success;
}

// ---------------------------------------------------------------- CHMOD

enum { CH_DIRS, CH_DOTS, CH_FILES, CH_LIST, CH_NOLIST, CH_QUIET, CH_RECUR, CH_VERB,
       CH_PAGE, CH_NOPAGE, CH_TYPE, CH_SIMUL };
static const kwentry uchmodsw[] = {
    {"/directories", CH_DIRS, 0}, {"/dotfiles", CH_DOTS, 0},      {"/files", CH_FILES, 0},
    {"/list", CH_LIST, 0},        {"/nolist", CH_NOLIST, 0},      {"/nopage", CH_NOPAGE, 0},
    {"/page", CH_PAGE, 0},        {"/quiet", CH_QUIET, KW_HIDDEN}, {"/recursive", CH_RECUR, 0},
    {"/simulate", CH_SIMUL, 0},   {"/type", CH_TYPE, KW_ARG},      {"/verbose", CH_VERB, KW_HIDDEN},
    {"", 0, 0}};
static const kwentry txtbin[] = {{"all", 2, 0}, {"binary", 1, 0}, {"text", 0, 0}, {"", 0, 0}};

// One switch's value rules: ":" on a switch that takes none, none where one is needed.
int switcharg(int takes, const char *noarg, const char *needarg)
{
    int brk = cmgbrk();
    bool colon = brk == ':' || brk == '=';
    if (!takes && colon) {
        qzxprintf("%s\n", noarg);
        return CM_FAILED;
    }
    if (takes && !colon && needarg) {
        qzxprintf("%s\n", needarg);
        return CM_FAILED;
    }
    return 1;
}

int douchmod()
{
    if (xaskmore < 0)
        xaskmore = 1;
    int files = 1, dirs = 1, dots = matchdot, recur = 0, list = 0, page = -1, type = 2,
        simulate = 0;
    fielddesc sw{}, nm{};
    cmfdbi(&sw, FC_KEY, "Octal file permission code, or switch", "", "",
           (int)(sizeof uchmodsw / sizeof uchmodsw[0]) - 1, KWO_SWITCH, xxstring, uchmodsw, &nm);
    cmfdbi(&nm, FC_NUM, "", "", "", 8, 0, xxstring, nullptr, nullptr);
    int mode = 0;
    for (;;) {
        int x = cmfdb(&sw);
        if (x == CM_MISSING) {
            qzxprintf("?Filename required\n");
            return CM_FAILED;
        }
        if (x < 0)
            return x;
        if (cmresult.fdbaddr == &nm) {
            mode = cmresult.nresult;
            break;
        }
        int v = cmresult.nresult;
        if ((x = switcharg(v == CH_TYPE, "?This switch does not take an argument",
                           "?This switch requires an argument")) < 0)
            return x;
        switch (v) {
        case CH_DIRS: dirs = 1; files = 0; break;
        case CH_FILES: files = 1; dirs = 0; break;
        case CH_DOTS: dots = 1; break;
        case CH_RECUR: recur = 1; break;
        case CH_LIST: case CH_VERB: list = 1; break;
        case CH_NOLIST: case CH_QUIET: list = 0; break;
        case CH_PAGE: page = 1; break;
        case CH_NOPAGE: page = 0; break;
        case CH_SIMUL: simulate = 1; break;
        case CH_TYPE:
            if ((x = cmkey(txtbin, 3, "", "", xxstring)) < 0)
                return x;
            type = x;
            break;
        }
    }
    char *s = nullptr;
    int wild = 0;
    int y = cmifi2("File specification", "", &s, &wild, 0, nullptr, xxstring, 0);
    if (y == CM_MISSING) {
        qzxprintf("?A file specification is required\n");
        return CM_FAILED;
    }
    if (y < 0)
        return y;
    char spec[QZ_MAXPATH + 1];
    qzstrncpy(spec, s, sizeof spec);
    if ((y = cmcfm()) < 0)
        return y;
    int opts = (files && !dirs ? ZX_FILONLY : 0) | (dirs && !files ? ZX_DIRONLY : 0) |
               (recur ? ZX_RECURSE : 0) | (dots ? ZX_MATCHDOT : 0);
    int nfiles = 1;
    if (wild || recur) {
        // One file the field found is that name alone, even when /RECURSIVE walks.
        nfiles = nzxpand(wild ? spec : wildquote(spec).c_str(), opts);
        if (nfiles < 1) {
            qzxprintf("?No files match - \"%s\"\n", spec);
            return CM_FAILED;
        }
        zxrewind();
    }
    if (page > -1)
        xaskmore = page;
    int paging = xaskmore && list;
    if (paging) {
        struct winsize w {};
        if (ioctl(1, TIOCGWINSZ, &w) == 0 && w.ws_row > 0)
            cmd_rows = w.ws_row;
    }
    int rc = 1, lines = 0;
    char name[QZ_MAXPATH + 1];
    for (int i = 0; i < nfiles; i++) {
        if (wild || recur) {
            if (znext(name) <= 0)
                break;
        } else {
            qzstrncpy(name, spec, sizeof name);
        }
        if (type != 2) {
            if (isdir(name) || islink(name))
                continue;
            int flag = 0;
            int k = scanfile(name, &flag, nscanfile);
            if ((k >= 0 && k < 5 && type != 0) || (k == 5 && type != 1))
                continue;
        }
        if (simulate) {
            qzxprintf("%s - %s\n", name, zchko(name) >= 0 ? "OK" : "Access denied");
        } else if (zsetperm(name, mode) <= 0) {
            rc = 0;
            if (list || nfiles == 1)
                qzxprintf("%s: %s\n", name, strerror(errno ? errno : EPERM));
        } else if (list) {
            const char *p = ziperm(name);
            qzxprintf("%s  %s\n", p ? p : "", name);
        }
        if (paging && (simulate || list) && ++lines > cmd_rows - 3) {
            if (!askmore())
                break;
            lines = 0;
        }
    }
    success = rc;
    return rc;
}

// ---------------------------------------------------------------- SAVE

static const kwentry cmdtrmopt[] = {{"history", 1, 0}, {"", 0, 0}};
static const kwentry disptb[] = {{"append", 1, 0}, {"new", 0, 0}, {"", 0, 0}};

int dosave(int x)
{
    char *s = nullptr;
    int y;
    if (x == 1) {
        if ((y = cmkey(cmdtrmopt, 1, "What to save", "history", xxstring)) < 0)
            return y;
        y = cmofi("Filename", "history.txt", &s, xxstring);
    } else {
        y = cmofi("Name of Quenzo command file", "keymap.qsc", &s, xxstring);
    }
    if (y < 0)
        return y;
    if (y == 2 || isdir(s)) {
        qzxprintf("?Sorry, %s is a directory name\n", s);
        return CM_FAILED;
    }
    char name[QZ_MAXPATH + 1];
    qzstrncpy(name, s, sizeof name);
    char full[QZ_MAXPATH + 1];
    if (zfnqfp(name, sizeof full, full) && full[0])
        qzstrncpy(name, full, sizeof name);
    int disp = cmkey(disptb, 2, "Disposition", "new", xxstring);
    if (disp < 0)
        return disp;
    if ((y = cmcfm()) < 0)
        return y;
    if (x == 1) {
        success = savhistory(name, disp) > 0;
        return success;
    }
    return savkeys(name, disp);
}

// The scratch macro in which a key-map file builds a definition too long for one line,
// and the longest piece of it one line adds (well inside a field of the reader).
static const char savkeyvar[] = "_savekey";
static constexpr size_t KEYPIECE = 4000;

// One character of a key macro as SET KEY reads it: a printable character as itself,
// any other one (and those the reader gives a meaning) as a backslash, "{", its code
// and "}".
static void keychar(std::string &t, unsigned char c)
{
    if (c > 32 && c < 127 && !strchr("-,{};?.'\\/#", c))
        t += (char)c;
    else
        t += "\\{" + std::to_string(c) + "}";
}

// One key's lines. The definition is one field when read back, so one too long for a
// field is built up in a scratch macro, a piece of at most KEYPIECE characters a line,
// and the key is set from that.
static void keylines(zwhole &w, int k, const char *macro)
{
    std::string key = "set key \\" + std::to_string(k) + " ", def;
    for (const unsigned char *p = (const unsigned char *)macro; *p; p++)
        keychar(def, *p);
    if (def.size() <= (size_t)ATMBL) {
        zwputl(w, (key + def).c_str());
        return;
    }
    const std::string head = std::string("assign ") + savkeyvar + " ";
    const std::string more = head + "\\m(" + savkeyvar + ")";
    std::string line = head, piece, c;
    for (const unsigned char *p = (const unsigned char *)macro; *p; p++) {
        c.clear();
        keychar(c, *p);
        if (piece.size() + c.size() > KEYPIECE) {
            zwputl(w, (line + piece).c_str());
            line = more;
            piece.clear();
        }
        piece += c;
    }
    zwputl(w, (line + piece).c_str());
    zwputl(w, (key + "\\m(" + savkeyvar + ")").c_str());
    zwputl(w, (std::string("undefine ") + savkeyvar).c_str());
}

// Writes one key-map line per mapped key; set key reads it back. The file replaces the
// old one (or is added to it) only when every line is written.
int savkeys(const char *name, int disp)
{
    zwhole w;
    if (zwopen(w, name, disp) < 0) {
        qzxperror(name);
        success = 0;
        return 0;
    }
    char *now = nullptr;
    ztime(&now);
    char buf[1024];
    snprintf(buf, sizeof buf, "; C-Quenzo SAVE KEYMAP file: %s", now ? now : "");
    for (size_t n = strlen(buf); n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r');)
        buf[--n] = 0;
    zwputl(w, buf);
    zwputl(w, "; Clear previous keyboard mappings ");
    zwputl(w, "set key clear");
    zwputl(w, "");
    for (int k = 0; k < 256; k++) {
        if (macrotab && macrotab[k]) {
            keylines(w, k, macrotab[k]);
        } else if (keymap && keymap[k] != k) {
            snprintf(buf, sizeof buf, "set key \\%d \\{%d}", k, keymap[k]);
            zwputl(w, buf);
        }
    }
    zwputl(w, "");
    zwputl(w, "; End");
    if (zwclose(w) < 0) {
        qzxperror(name);
        success = 0;
        return 0;
    }
    success = 1;
    return 1;
}
