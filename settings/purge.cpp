// PURGE: deletes the older numbered backups ("name.~N~") of each file, keeping the
// newest few, and the defaults SET OPTIONS PURGE gives it.
#include "settings/show.h"
#include "settings/set.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include "xfercmd/filecmds.h"
#include "xfercmd/xfer.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Parses the switches and optional file name of one command, expands them to a list of numbered
// backups, and deletes from that list. With a keep count of 0 every selected backup goes;
// otherwise the sorted names are split into groups that share the part before the number, and each
// group loses its lowest numbers. The SET side stores defaults in the pu_ variables, where -1
// means never set, and the SHOW side prints those that are set. Parsing steps return a negative
// code on failure, which callers pass straight up, so nothing is deleted or stored until the whole
// command has been read.
int pu_keep = -1, pu_list = -1, pu_page = -1, pu_ask = -1, pu_dot = -1, pu_hdg = -1;

constexpr int PU_MAXKEEP = 32;

enum { PU_KEEP = 0, PU_LIST = 1, PU_PAGE = 2, PU_NOPAGE = 3, PU_SIMULATE = 4, PU_DELETE = 5,
       PU_NOLIST = 6, PU_QUIET = 7, PU_VERBOSE = 8, PU_ASK = 9, PU_NOASK = 10, PU_LARGER = 11,
       PU_SMALLER = 12, PU_AFTER = 13, PU_NOTAFTER = 14, PU_BEFORE = 15, PU_NOTBEFORE = 16,
       PU_EXCEPT = 17, PU_RECURSIVE = 18, PU_DOT = 19, PU_NODOT = 20, PU_HEADING = 21,
       PU_NOHEADING = 22 };

// Kept in alphabetical order. Synonyms share one code, so /since acts as /after, /not-since as
// /not-after and /log as /list, and the code that handles them cannot tell which spelling was
// typed.
static const kwentry purgtab[] = {
    {"/after", PU_AFTER, KW_ARG},        {"/ask", PU_ASK, 0},
    {"/before", PU_BEFORE, KW_ARG},      {"/delete", PU_DELETE, KW_HIDDEN},
    {"/dotfiles", PU_DOT, 0},            {"/except", PU_EXCEPT, KW_ARG},
    {"/heading", PU_HEADING, 0},         {"/keep", PU_KEEP, KW_ARG},
    {"/larger-than", PU_LARGER, KW_ARG}, {"/list", PU_LIST, 0},
    {"/log", PU_LIST, KW_HIDDEN},        {"/noask", PU_NOASK, 0},
    {"/nodelete", PU_SIMULATE, KW_HIDDEN}, {"/nodotfiles", PU_NODOT, 0},
    {"/noheading", PU_NOHEADING, 0},     {"/nol", PU_NOLIST, KW_ABBREV},
    {"/nolist", PU_NOLIST, 0},           {"/nolog", PU_NOLIST, KW_HIDDEN},
    {"/nopage", PU_NOPAGE, 0},           {"/not-after", PU_NOTAFTER, KW_ARG},
    {"/not-before", PU_NOTBEFORE, KW_ARG}, {"/not-since", PU_NOTAFTER, KW_HIDDEN | KW_ARG},
    {"/page", PU_PAGE, 0},               {"/quiet", PU_QUIET, KW_HIDDEN},
    {"/recursive", PU_RECURSIVE, 0},     {"/since", PU_AFTER, KW_HIDDEN | KW_ARG},
    {"/simulate", PU_SIMULATE, 0},       {"/smaller-than", PU_SMALLER, KW_ARG},
    {"/verbose", PU_VERBOSE, KW_HIDDEN}, {"", 0, 0}};
// Leaves out the empty entry that ends the table.
static const int npurgtab = (int)(sizeof purgtab / sizeof purgtab[0]) - 1;

// Must agree with the KW_ARG flags in purgtab: a new switch with a value needs both.
static bool takesarg(int v)
{
    return v == PU_KEEP || v == PU_LARGER || v == PU_SMALLER || v == PU_AFTER ||
           v == PU_NOTAFTER || v == PU_BEFORE || v == PU_NOTBEFORE || v == PU_EXCEPT;
}

// Returns the backup number, or -1 if the name has no backup ending, and sets *i to the position
// of the dot before it, which is also the length of the base name. For "ab.~12~" the result is 12
// and *i is 2. On -1, *i is 0; a null name is treated as empty.
int bkupnum(const char *s, int *i)
{
    *i = 0;
    int n = s ? (int)strlen(s) : 0;
    if (n <= 4 || s[n - 1] != '~')
        return -1;
    // Scans the digits backwards from just before the final tilde, so k stops on the character in
    // front of them.
    int k = n - 2;
    while (k >= 0 && isdigit((unsigned char)s[k]))
        k--;
    // The first test rejects an ending with no digits, as in "ab.~~". The last one asks for at
    // least two characters before the dot.
    if (k == n - 2 || k < 2 || s[k] != '~' || s[k - 1] != '.' || k - 1 < 2)
        return -1;
    *i = k - 1;
    long v = 0;
    // Stops taking digits once v reaches 100000000, so v never goes above 999999999 and fits an
    // int; further digits of a longer number are ignored.
    for (int j = k + 1; j < n - 1 && v < 100000000L; j++)
        v = v * 10 + (s[j] - '0');
    return (int)v;
}

// The KEEP value of /KEEP or /KEEP:n.
static int keepvalue(int *keep)
{
    int brk = cmgbrk();
    // Without a colon or equals sign after the switch there is no value to read, and /KEEP alone
    // means 1.
    if (brk != ':' && brk != '=') {
        *keep = 1;
        return 1;
    }
    int n = 0;
    int y = cmnum("How many backup files to keep", "1", 10, &n, xxstring);
    if (y < 0)
        return y;
    // 0 is allowed and means that no backup is held back.
    if (n < 0 || n > PU_MAXKEEP) {
        qzxprintf("?Please specify a number between 0 and %d\n", PU_MAXKEEP);
        return CM_FAILED;
    }
    *keep = n;
    return 1;
}

// Options of one PURGE: what the switches chose.
struct purgeopts {
    int keep = 0, list = 0, page = 0, simulate = 0, ask = 0, heading = 0, recursive = 0, dots = 0;
    // -1 marks a limit that was not given, since 0 is a size the user can type.
    int64_t larger = -1, smaller = -1;
    std::string after, notafter, before, notbefore, except;
};

static int parseswitch(int v, purgeopts &o)
{
    int y;
    // /KEEP passes no message for a missing argument because its value is optional; keepvalue
    // supplies the 1.
    if ((y = switcharg(takesarg(v), "?This switch does not take an argument",
                       v == PU_KEEP ? nullptr : "?This switch requires an argument")) < 0)
        return y;
    char *s = nullptr;
    switch (v) {
    case PU_KEEP:
        return keepvalue(&o.keep);
    case PU_LIST: case PU_VERBOSE: o.list = 1; break;
    case PU_NOLIST: case PU_QUIET: o.list = 0; break;
    case PU_PAGE: o.page = 1; break;
    case PU_NOPAGE: o.page = 0; break;
    case PU_SIMULATE: o.simulate = 1; break;
    case PU_DELETE: o.simulate = 0; break;
    case PU_ASK: o.ask = 1; break;
    case PU_NOASK: o.ask = 0; break;
    case PU_HEADING: o.heading = 1; break;
    case PU_NOHEADING: o.heading = 0; break;
    case PU_RECURSIVE: o.recursive = 1; break;
    case PU_DOT: o.dots = 1; break;
    case PU_NODOT: o.dots = 0; break;
    case PU_LARGER:
    case PU_SMALLER: {
        int64_t w = 0;   // a file size: 64 bits, as the selection compares them
        if ((y = cmnumw("File size in bytes", "0", 10, &w, xxstring)) < 0)
            return y;
        (v == PU_LARGER ? o.larger : o.smaller) = w;
        break;
    }
    case PU_AFTER: case PU_NOTAFTER: case PU_BEFORE: case PU_NOTBEFORE:
        // Read as a date here, as DELETE reads it: a value that is no date fails the
        // command before anything is deleted, and the selection compares dates.
        if ((y = seldate(v == PU_AFTER ? o.after : v == PU_NOTAFTER ? o.notafter
                                : v == PU_BEFORE ? o.before : o.notbefore)) < 0)
            return y;
        break;
    case PU_EXCEPT:
        if ((y = cmfld("Pattern", "", &s, xxstring)) == CM_MISSING) {
            qzxprintf("?Pattern required\n");
            return CM_FAILED;
        }
        if (y < 0)
            return y;
        o.except = s;
        break;
    }
    return 1;
}

// Turns a date that was not given into a null pointer. The pointer is into the string itself, so
// it is valid only while that string lives unchanged.
static const char *ornull(const std::string &s) { return s.empty() ? nullptr : s.c_str(); }

static bool selected(const purgeopts &o, const char *name)
{
    // The exception list has one pattern at most, followed by a null; the count passed below is 0
    // when /EXCEPT was not used.
    char *x[2] = {const_cast<char *>(o.except.c_str()), nullptr};
    return fileselect(name, ornull(o.after), ornull(o.before), ornull(o.notafter),
                      ornull(o.notbefore), o.smaller, o.larger, 0, o.except.empty() ? 0 : 1, x) != 0;
}

// The listing's paging: false once the user says no.
struct pager {
    int on, lines = 0;
    bool more()
    {
        // With 24 rows, the 22nd call asks the user and the count starts again. While paging is
        // off, nothing is counted and the answer is always true.
        if (on && ++lines > cmd_rows - 3) {
            lines = 0;
            return askmore() != 0;
        }
        return true;
    }
};

int dopurge()
{
    purgeopts o;
    o.keep = pu_keep < 0 ? 0 : pu_keep;
    o.list = pu_list < 0 ? 0 : pu_list;
    o.page = pu_page < 0 ? xaskmore : pu_page;
    // The global is changed only after the last early return of the parsing below, and put back at
    // the end, so a command that fails to parse leaves it alone.
    int savedot = matchdot;
    o.dots = matchdot;
    fielddesc sw{}, fl{}, cf{};
    // The three descriptions are chained: a switch is tried first, then a file name, then the end
    // of the command. fdbaddr later tells which one matched.
    cmfdbi(&sw, FC_KEY, "Filename or switch", "", "", npurgtab, KWO_SWITCH, xxstring, purgtab, &fl);
    cmfdbi(&fl, FC_FLD, "", "", "", 0, 0, fnamestring, nullptr, &cf);
    cmfdbi(&cf, FC_CFM, "", "", "", 0, 0, nullptr, nullptr, nullptr);
    std::string name;
    bool confirmed = false;
    for (;;) {
        int x = cmfdb(&sw);
        if (x < 0)
            return x;
        if (cmresult.fdbaddr == &sw) {
            int v = cmresult.nresult;
            if (v == PU_QUIET || v == PU_VERBOSE || v == PU_NOHEADING) {
                qzxprintf("?Not implemented yet - \"%s\"\n", atmbuf);
                return CM_FAILED;
            }
            if ((x = parseswitch(v, o)) < 0)
                return x;
            continue;
        }
        // A file name or the end of the command leaves the loop, so switches are accepted only
        // before the name.
        if (cmresult.fdbaddr == &fl)
            name = cmresult.sresult ? cmresult.sresult : "";
        else
            confirmed = true;
        break;
    }
    // The name may itself hold wildcards: "ab*" becomes "ab*.~[1-9]*~". With no name, backups of
    // all files are matched.
    std::string pattern = name.empty() ? "*.~[1-9]*~" : name + ".~[1-9]*~";
    if (!confirmed) {
        int y = cmcfm();
        if (y < 0)
            return y;
    }
    // Comes before the file search, and refuses a simulated purge too.
    if (inserver && isguest) {
        qzxprintf("?File deletion by guests not permitted.\n");
        return CM_FAILED;
    }
    if (o.heading)
        qzxprintf("Purging %s, keeping %d...%s\n", name.empty() ? "*" : name.c_str(), o.keep,
                  o.simulate ? " (SIMULATION)" : "");
    matchdot = o.dots;
    // Links to directories are not walked: the backups found there are not this tree's.
    int opts = ZX_FILONLY | ZX_NOLINKS | (o.recursive ? ZX_RECURSE : 0) | (o.dots ? ZX_MATCHDOT : 0);
    int n = nzxpand(pattern.c_str(), opts);
    // All names are copied before the first deletion, so deleting does not disturb the walk
    // through the matches, and buf can be reused.
    std::vector<std::string> files;
    char buf[QZ_MAXPATH + 1];
    for (int i = 0; i < n && znext(buf) > 0; i++) {
        int pos = 0;
        if (bkupnum(buf, &pos) >= 0)   // the pattern also lets through "x.~1~"-like names
            files.emplace_back(buf);
    }
    // Paging counts listing lines, so without /LIST it stays off.
    pager pg{o.page && o.list};
    int purged = 0, failed = 0;
    // Returns whether to go on, which is the pager's answer and not whether the deletion worked; a
    // failed file is counted and the purge continues. A simulated deletion counts as purged.
    auto remove = [&](const std::string &f, const char *okword) {
        bool ok = o.simulate || zdelfound(f.c_str()) >= 0;
        if (ok)
            purged++;
        else
            failed++;
        if (o.list)
            qzxprintf(" %s (%s)\n", f.c_str(), ok ? (o.simulate ? "SELECTED" : okword) : "FAILED");
        return pg.more();
    };
    // Nothing is held back, so the numbers do not matter and the files are taken in the order
    // found.
    if (o.keep == 0) {
        for (const std::string &f : files) {
            if (!selected(o, f.c_str())) {
                if (o.list)
                    qzxprintf(" %s (SKIPPED)\n", f.c_str());
                if (!pg.more())
                    break;
                continue;
            }
            if (o.ask) {
                std::string q = " Delete " + f + "?";
                int a = getyesno(q.c_str(), 1);
                // A negative answer or 2 ends the purge, 0 passes over this file, and any other
                // answer deletes it.
                if (a < 0 || a == 2)
                    break;
                if (a == 0)
                    continue;
            }
            if (!remove(f, "OK"))
                break;
        }
    } else if ((int)files.size() < o.keep) {
        if (o.list)
            qzxprintf(" Matches = %d: Not enough to purge.\n", (int)files.size());
    } else {
        // These pointers are into the strings in files, so that vector must not change while v is
        // in use.
        std::vector<char *> v;
        for (auto &f : files)
            v.push_back(f.data());
        // The grouping below compares neighbours only, so it depends on this order. Names sort as
        // text, with "~10~" ahead of "~2~", which is why the numbers are sorted again within each
        // group.
        sh_sort(v.data(), nullptr, (int)v.size(), 0, 0, filecase);
        bool go = true;
        for (size_t i = 0; i < v.size() && go;) {
            // One group: the names sharing the part before the backup ending.
            int pos = 0;
            bkupnum(v[i], &pos);
            size_t j = i;
            std::vector<std::pair<char *, int>> group;
            for (; j < v.size(); j++) {
                int p2 = 0;
                int num = bkupnum(v[j], &p2);
                // Same group means same base length and same base text; comparing pos characters
                // alone would let a longer base through.
                if (p2 != pos || qzstrcmp(v[i], v[j], pos, 0))
                    break;
                // A skipped file stays on disk but takes up no place in the keep count. With
                // numbers 1, 2 and 3, /KEEP:1 and 3 skipped, 2 is kept and 1 is deleted.
                if (!selected(o, v[j])) {
                    if (o.list)
                        qzxprintf(" %s (SKIPPED)\n", v[j]);
                    continue;
                }
                group.emplace_back(v[j], num);
            }
            // Moves on to the first name of the next group.
            i = j;
            if ((int)group.size() <= o.keep) {
                if (o.list && o.page && !group.empty()) {
                    qzxprintf(" %.*s.~*~ (KEPT)\n", pos, group[0].first);
                    go = pg.more();
                }
                continue;
            }
            std::vector<int> nums;
            for (auto &g : group)
                nums.push_back(g.second);
            // Sorting through reverse iterators puts the highest number first.
            std::sort(nums.rbegin(), nums.rend());
            // The smallest number that is kept. For 1, 2, 9 and 10 with a keep count of 2, the
            // order is 10, 9, 2, 1 and lowest is 9, so 2 and 1 go. The index is in range because
            // the group is larger than the keep count, which is at least 1 here.
            int lowest = nums[(size_t)o.keep - 1];
            for (auto &g : group) {
                if (g.second < lowest) {
                    go = remove(g.first, "DELETED");
                } else {
                    if (o.list)
                        qzxprintf(" %s (KEPT)\n", g.first);
                    go = pg.more();
                }
                if (!go)
                    break;
            }
        }
    }
    matchdot = savedot;
    if (o.heading)
        qzxprintf("Files purged: %d%s\n", purged, o.simulate ? " (not really)" : "");
    // Fails only when a deletion failed and none worked. Finding nothing to purge counts as
    // success.
    success = failed == 0 || purged > 0;
    return success;
}

// Gathers the choices in local variables, with -1 for a switch not mentioned, and copies them to
// the pu_ variables only after the command is confirmed. A bad switch therefore changes no
// default, and one not mentioned keeps its earlier value. If a switch and its opposite are both
// given, the last one wins.
int setpurgopts()
{
    purgeopts o;
    int keep = -1, list = -1, page = -1, ask = -1, dot = -1, hdg = -1;
    for (;;) {
        int x = cmswi(purgtab, npurgtab, "Switch", "", xxstring);
        // No further switch: the normal way out of the loop.
        if (x == CM_MISSING)
            break;
        if (x < 0)
            return x;
        int y;
        switch (x) {
        case PU_KEEP:
            if ((y = switcharg(1, "", nullptr)) < 0 || (y = keepvalue(&o.keep)) < 0)
                return y;
            keep = o.keep;
            break;
        case PU_LIST: case PU_VERBOSE: case PU_NOLIST: case PU_QUIET: case PU_PAGE:
        case PU_NOPAGE: case PU_ASK: case PU_NOASK: case PU_DOT: case PU_NODOT:
        case PU_HEADING: case PU_NOHEADING:
            if ((y = switcharg(0, "?This switch does not take an argument", nullptr)) < 0)
                return y;
            if (x == PU_LIST || x == PU_VERBOSE || x == PU_NOLIST || x == PU_QUIET)
                list = x == PU_LIST || x == PU_VERBOSE;
            else if (x == PU_PAGE || x == PU_NOPAGE)
                page = x == PU_PAGE;
            else if (x == PU_ASK || x == PU_NOASK)
                ask = x == PU_ASK;
            else if (x == PU_DOT || x == PU_NODOT)
                dot = x == PU_DOT;
            else
                hdg = x == PU_HEADING;
            break;
        // Switches that pick files, such as dates, sizes and /EXCEPT, and also /SIMULATE, /DELETE
        // and /RECURSIVE, belong to a single command and have no stored default.
        default:
            qzxprintf("?This option can not be set\n");
            return CM_FAILED;
        }
    }
    int y = cmcfm();
    if (y < 0)
        return y;
    if (keep > -1) pu_keep = keep;
    if (list > -1) pu_list = list;
    if (page > -1) pu_page = page;
    if (ask > -1) pu_ask = ask;
    if (dot > -1) pu_dot = dot;
    if (hdg > -1) pu_hdg = hdg;
    success = 1;
    return 1;
}

// Builds one line in the form of a command: with a keep count of 3, listing off and the rest
// unset, it prints "PURGE /KEEP:3 /NOLIST".
void showpurgopts()
{
    std::string s = "PURGE";
    bool any = false;
    auto add = [&](int v, const char *on, const char *off) {
        // Unset differs from off: -1 prints nothing, while 0 prints the /NO form.
        if (v < 0)
            return;
        s += " ";
        s += v ? on : off;
        any = true;
    };
    add(pu_ask, "/ASK", "/NOASK");
    add(pu_dot, "/DOTFILES", "/NODOTFILES");
    if (pu_keep > -1) {
        s += " /KEEP:" + std::to_string(pu_keep);
        any = true;
    }
    add(pu_list, "/LIST", "/NOLIST");
    add(pu_hdg, "/HEADING", "/NOHEADING");
    add(pu_page, "/PAGE", "/NOPAGE");
    if (!any)
        s += " (no options set)";
    qzxprintf("%s\n", s.c_str());
}
