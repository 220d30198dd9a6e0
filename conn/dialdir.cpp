// Dialing directories (name lookup, old-layout conversion), phone-number conversion from
// the portable form for the place we call from, and the directory-list settings.
#include "conn/dial.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Looks names up in the dialing directories, turns portable numbers such as +1 (212) 5551234 into
// what has to be dialed from here, and stores the lists of directories. A lookup fills dn_p with
// numbers as written; the caller then runs dncvt on each slot, which puts the dialable form in
// dn_p2 and the call class in dn_x under the same index. dncount says how many slots hold numbers,
// and dnclear has to empty them before a new list is built. pncvt borrows slot 0 for a single
// conversion and puts it back.
char *dn_p[MAXDNUMS + 1], *dn_p2[MAXDNUMS + 1];
// Classes: 0 inside the PBX, 1 toll-free, 2 local, 3 no leading +, 4 long distance, 5
// international, and -1 not converted. Sorting and the dial restriction compare them, so their
// order matters.
int dn_x[MAXDNUMS + 1];
// dialtype is -1 until a conversion succeeds, then the class, or 0 if the number had no leading +
// or no usable area code.
int dncount = 0, dialtype = -1;
char *d_name = nullptr;
// Filled only for an international number with an area code; every other conversion that gets past
// the length checks leaves it empty.
char pdsfx[64] = "";
char *matchpxx = nullptr;
int ngetpath = 0;
char *getpath[MAXGETPATH];

void dnclear()
{
    // The arrays have one slot more than MAXDNUMS, so the loop includes that index.
    for (int i = 0; i <= MAXDNUMS; i++) {
        if (dn_p[i])   // most are empty, and this runs at every start
            makestr(&dn_p[i], nullptr);
        if (dn_p2[i])
            makestr(&dn_p2[i], nullptr);
        dn_x[i] = -1;
    }
    dncount = 0;
    makestr(&d_name, nullptr);
}

// Both getters give an empty string rather than null, so callers can print or compare the result
// directly.
const char *getdname() { return d_name ? d_name : ""; }
const char *getdnum(int n) { return n >= 0 && n < dncount && dn_p[n] ? dn_p[n] : ""; }

int dialstr(char **p, const char *help)
{
    char *s = nullptr;
    int x = cmtxt(help, "", &s, xxstring);
    if (x < 0)
        return x;
    s = brstrip(s);
    // An empty value is stored as null, which is how dncvt tells that a setting such as dialixp is
    // not defined.
    makestr(p, s && *s ? s : nullptr);
    return success = 1;
}

// For the listed countries one leading 0 of the area code is dropped: 44 with 0171 gives 171,
// while 1 with 0171 stays as it is. The result points into the caller's string, or is empty for
// null.
const char *chk_ac(int cc, const char *ac)
{
    static const int drop0[] = {27, 30, 31, 33, 36, 39, 41, 42, 43, 44, 48, 49, 55, 351, 352, 358, 972};
    if (!ac)
        return "";
    for (int c : drop0)
        if (c == cc && ac[0] == '0')
            return ac + 1;
    return ac;
}

// ---- Directory lookup ------------------------------------------------------------------

// Splits a line into up to five words; braces or double quotes group a word. The start
// of the text after the first word (the current layout's number) goes to *rest.
static int dwords(char *line, char *w[5], char **rest)
{
    // The line is cut in place and the words point into it, so they last only as long as the
    // buffer. Slots beyond the returned count are not set here.
    int n = 0;
    char *p = line;
    *rest = nullptr;
    while (*p && n < 5) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (!*p)
            break;
        // Set before the second word is terminated; once that happens, reading from here stops at
        // the end of that word.
        if (n == 1)
            *rest = p;
        // {my bank} 5551234 gives the words "my bank" and 5551234. Groups do not nest, and one
        // without its closing mark runs to the end of the line.
        char close = *p == '{' ? '}' : *p == '"' ? '"' : 0;
        if (close) {
            w[n++] = ++p;
            while (*p && *p != close)
                p++;
        } else {
            w[n++] = p;
            while (*p && *p != ' ' && *p != '\t')
                p++;
        }
        // Overwrites the blank or closing mark and steps past it; at the end of the line there is
        // nothing to step over.
        if (*p)
            *p++ = '\0';
    }
    return n;
}

// Tells the old layout by its fourth word. Only the beginning is compared, ignoring case, so
// "Even" and "even," both count, as does anything starting with =.
static bool isparity(const char *w)
{
    static const char *const pw[] = {"none", "even", "space", "mark", "odd"};
    if (!w)
        return false;
    if (*w == '=')
        return true;
    for (auto p : pw)
        if (!strncasecmp(w, p, std::strlen(p)))
            return true;
    return false;
}

// Rewrites an old-layout directory in the current layout; 0 done, -1 failed (reported).
static int convdir(const char *file)
{
    char *saved = nullptr;
    if (zbackup(file, &saved) != 0 || !saved) {   // never onto a name another took
        qzxperror(file);
        return -1;
    }
    std::string bak(saved);
    qzxprintf("\nSaving old directory as %s.\nConverting %s...", bak.c_str(), file);
    FILE *in = std::fopen(bak.c_str(), "r");
    if (!in) {
        qzxperror(bak.c_str());
        return -1;
    }
    // Opening for writing empties the file, so the backup must exist and be readable first.
    FILE *out = std::fopen(file, "w");
    if (!out) {
        qzxperror(file);
        std::fclose(in);
        // Puts the old directory back under its own name; the failures further down do the same.
        zrename(bak.c_str(), file);
        return -1;
    }
    // Both heading lines start with a semicolon, which ldpass takes as the sign of the current
    // layout.
    std::fprintf(out, "; %s - Quenzo dialing directory\n", file);
    std::fprintf(out, "%-16s %-20s ; %5s %-6s ; %s\n", "; Name", "Number", "Speed", "Parity", "Comment");
    char line[1024];
    bool ok = true;
    while (std::fgets(line, sizeof line, in)) {
        size_t n = std::strlen(line);
        // Removes the line end together with trailing blanks and control characters; empty lines
        // are kept as empty lines.
        while (n && (unsigned char)line[n - 1] <= ' ')
            line[--n] = '\0';
        if (!n) {
            std::fputc('\n', out);
            continue;
        }
        char *w[5] = {}, *rest = nullptr;
        dwords(line, w, &rest);
        // Short lines leave null words, which must not reach a %s.
        for (auto &x : w)
            if (!x)
                x = const_cast<char *>("");
        // "bank 5551234 1200 even" is written as bank, 5551234, a semicolon, then 1200 and even.
        // The semicolon becomes the third word, so even is now the fifth and the line no longer
        // passes as old.
        if (std::fprintf(out, "%-16s %-20s ; %5s %-6s %s\n", w[0], w[1], w[2], w[3], w[4]) < 0)
            ok = false;
    }
    std::fclose(in);
    // Buffered text may fail to reach the disk only at closing, so the result of fclose counts as
    // much as the earlier writes.
    if (std::fclose(out) != 0 || !ok) {
        qzxperror(file);
        zrename(bak.c_str(), file);
        return -1;
    }
    qzxprintf(" OK\n\n");
    return 0;
}

// One pass over the directories: 1 done, 0 when an abbreviation matched two names,
// -1 on a refused directory.
static int ldpass(const char *name, bool exact, bool first)
{
    // Matches are added to dn_p, dncount and d_name across all directories, so these must be empty
    // when a pass begins.
    size_t len = std::strlen(name);
    std::vector<char> buf(1024);
    for (int f = 0; f < ndialdir; f++) {
        FILE *fp = std::fopen(dialdir[f], "r");
        // A directory that cannot be opened is reported and passed over; the others are still
        // searched.
        if (!fp) {
            qzxperror(dialdir[f]);
            continue;
        }
        if (dialdpy && first)
            qzxprintf("Opening: %s...\n", dialdir[f]);
        // The layout is judged per file, so one old and one current directory can be used side by
        // side.
        bool isold = false, isnew = false;
        dirline = 0;
        int rc;
        while ((rc = getnct(buf.data(), 1023, fp, 1)) >= 0 || rc == -4) {
            if (rc == -4)
                break;
            char raw[1024];
            // dwords cuts the buffer apart, and both the warning and the full number below need
            // the whole line.
            qzstrncpy(raw, buf.data(), sizeof raw);
            char *w[5] = {}, *rest = nullptr;
            int nw = dwords(buf.data(), w, &rest);
            if (nw < 2)
                continue;
            if (w[0][0] == ';') {
                isnew = true;
                continue;
            }
            bool old = nw >= 4 && isparity(w[3]);
            // Runs for the first old entry of a file whose layout is still undecided; each way out
            // settles the layout, so the question is asked once per file and pass.
            if (old && !isnew && !isold) {
                int conv = dialcvt;
                bool asked = false;
                if (conv == 2) {
                    qzxprintf("WARNING: Old-style dialing directory detected:\n%s\n", raw);
                    conv = getyesno("Shall I convert it for you? ", 0) == 1;
                    asked = true;
                }
                if (conv == 1) {
                    // The file is closed before convdir replaces it and is then opened again, so
                    // reading restarts at the top of the new file.
                    std::fclose(fp);
                    if (convdir(dialdir[f]) == 0) {
                        fp = std::fopen(dialdir[f], "r");
                        if (!fp) {
                            qzxperror(dialdir[f]);
                            break;
                        }
                        isnew = true;
                        dirline = 0;
                        continue;
                    }
                    qzxprintf("  Sorry, can't convert.\n  Will ignore speed and parity fields, continuing...\n");
                    fp = std::fopen(dialdir[f], "r");
                    if (!fp)
                        break;
                    // Marking the file old keeps the second reading from trying the conversion
                    // again.
                    isold = true;
                    continue;
                }
                if (asked)
                    qzxprintf("  OK, will ignore speed and parity fields, continuing...\n");
                isold = true;
            }
            // After "bank +1 (212) 5551234" the file counts as current, so a later "shop 5551234
            // 2400 even" is refused with -1. A number with + in a file already taken as old is
            // refused likewise.
            if ((old && isnew) || (!old && isold && w[1][0] == '+')) {
                qzxprintf("\nERROR: You seem to have old- and new-format entries mixed in your\n"
                          "dialing directory.  You'll have to edit it by hand to convert it to the\n"
                          "new format.  Type HELP DIAL for further information.\n\n");
                std::fclose(fp);
                return -1;
            }
            if (!old)
                isnew = isnew || w[1][0] == '+';
            size_t el = std::strlen(w[0]);
            // Case is ignored in both passes. "ba" finds Bank as an abbreviation, but in the exact
            // pass the lengths must agree as well.
            if ((exact ? el != len : el < len) || strncasecmp(w[0], name, len))
                continue;
            // The current layout's number is the rest of the line (blanks allowed).
            std::string num(w[1]);
            if (!old) {
                // Re-take the rest from the unsplit line: skip the name, then blanks.
                const char *q = raw;
                while (*q == ' ' || *q == '\t')
                    q++;
                // The name has to be skipped by the same grouping rules as in dwords. For "bank +1
                // (212) 5551234" this yields the number with its blanks, where the second word
                // alone is just +1.
                if (*q == '{' || *q == '"') {
                    char close = *q == '{' ? '}' : '"';
                    q++;
                    while (*q && *q != close)
                        q++;
                    if (*q)
                        q++;
                } else {
                    while (*q && *q != ' ' && *q != '\t')
                        q++;
                }
                while (*q == ' ' || *q == '\t')
                    q++;
                num = q;
                while (!num.empty() && (unsigned char)num.back() <= ' ')
                    num.pop_back();
            }
            // The first match fixes the name. Further entries of that name add numbers, so "ba"
            // collects two entries for bank, but a following bar makes it ambiguous and ends the
            // pass with 0.
            if (dncount == 0) {
                makestr(&d_name, w[0]);
            } else if (strcasecmp(d_name, w[0])) {
                std::fclose(fp);
                return exact ? 1 : 0;
            }
            // The numbers found so far are kept and the search ends as a success.
            if (dncount >= MAXDNUMS) {
                qzxprintf("Warning: %d matches found, %d max\n", MAXDNUMS + 1, MAXDNUMS);
                std::fclose(fp);
                return 1;
            }
            makestr(&dn_p[dncount++], num.c_str());
        }
        // The pointer is null when reopening after a conversion attempt failed.
        if (fp)
            std::fclose(fp);
    }
    return 1;
}

// Returns the count of numbers, 0 for no match, -1 for a refused directory or missing input, and
// -2 for an ambiguous name, which is reported here.
int ludial(const char *name, int cx)
{
    if (!name || !*name || ndialdir < 1)
        return -1;
    dnclear();
    int r = ldpass(name, false, true);
    if (r < 0) {
        dnclear();
        return -1;
    }
    if (r == 0) {
        dnclear();
        // An exact name wins over longer ones: with bank and bankers listed, "bank" is ambiguous
        // in the first pass and found in this one. The list is emptied first, since the broken-off
        // pass left entries in it.
        r = ldpass(name, true, false);
        if (r < 0) {
            dnclear();
            return -1;
        }
        if (dncount == 0) {
            qzxprintf(" Lookup: \"%s\" - ambiguous%s\n", name, cx == XXLOOK ? "" : " - dialing skipped");
            return -2;
        }
    }
    return dncount;
}

// ---- Number conversion -------------------------------------------------------------------

static std::string sv(const char *s) { return s ? s : ""; }

static bool inlist(char *const *list, int n, const std::string &s)
{
    for (int i = 0; i < n; i++)
        if (list[i] && s == list[i])
            return true;
    return false;
}

// The PBX exchange that begins the number, or -1.
static int pbxmatch(const std::string &num)
{
    for (int i = 0; i < ndialpxx; i++) {
        size_t l = dialpxx[i] ? std::strlen(dialpxx[i]) : 0;
        // The number must be longer than the exchange: 555 fits 5551234 but not 555 alone. The
        // first fitting entry in the list wins.
        if (l && num.size() > l && !strncasecmp(num.c_str(), dialpxx[i], l))
            return i;
    }
    return -1;
}

// The inside prefix, evaluated now when it is a variable or function reference.
static std::string insideprefix()
{
    std::string p = sv(dialpxi);
    // Evaluated at each conversion, so a variable's current value is used. At most 32 characters
    // fit, and the text itself is used if evaluation fails.
    if (p.size() > 1 && p[0] == '\\' && std::strchr("vVfF", p[1])) {
        char buf[33], *bp2 = buf;
        int room = (int)sizeof buf;
        if (zzstring(p.c_str(), &bp2, &room) >= 0)
            return buf;
    }
    return p;
}

// Converts slot k and returns 0, or -1 with dn_p2[k] null and dn_x[k] at -1 if the slot is valid.
// LOOKUP gets no messages, and a missing international prefix does not stop it.
int dncvt(int k, int cx, int dopfx, int dosfx)
{
    bool quiet_ = cx == XXLOOK;
    dialtype = -1;
    if (k < 0 || k > MAXDNUMS)
        return -1;
    // Cleared before any check, so a failure cannot leave the result of an earlier number in the
    // slot.
    makestr(&dn_p2[k], nullptr);
    dn_x[k] = -1;
    const char *num = dn_p[k];
    if (!num || !*num) {
        if (!quiet_)
            qzxprintf("Error - No phone number to convert\n");
        return -1;
    }
    if (std::strlen(num) > 200) {
        if (!quiet_)
            qzxprintf("?Too long: \"%.39s...\"\n", num);
        return -1;
    }
    // Switched-off prefixes and suffixes become empty strings, so the formulas below need no
    // further tests for a partial dial.
    std::string pxo = dopfx ? sv(dialpxo) : "", npr = dopfx ? sv(dialnpr) : "";
    std::string sfx = dosfx ? sv(dialsfx) : "";
    std::string lcp = dopfx ? sv(diallcp) : "", lcs = dosfx ? sv(diallcs) : "";
    std::string ldp = dopfx ? sv(dialldp) : "", lds = dosfx ? sv(diallds) : "";
    std::string ixp = dopfx ? sv(dialixp) : "", ixs = dosfx ? sv(dialixs) : "";
    // Toll-free calls use the long-distance prefix unless they have their own.
    std::string tfp = dopfx ? sv(dialtfp && *dialtfp ? dialtfp : dialldp) : "";
    std::string out;
    int cls;
    pdsfx[0] = '\0';
    auto local_pbx = [&](const std::string &local) {
        // A local call in our own area, through the PBX when one is set.
        int m = ndialpxx > 0 && dopfx ? pbxmatch(local) : -1;
        if (m >= 0) {
            makestr(&matchpxx, dialpxx[m]);
            cls = 0;
            // The exchange is replaced by the inside prefix and the outside-line prefix is left
            // off: with exchange 555 and inside prefix 8, 5551234 becomes 81234 when nothing else
            // is set.
            return npr + insideprefix() + local.substr(std::strlen(dialpxx[m])) + sfx;
        }
        cls = 2;
        return pxo + npr + lcp + local + lcs + sfx;
    };
    // Without a + the number is not analyzed, only wrapped: with outside prefix 9, 5551234 becomes
    // 95551234, class 3.
    if (num[0] != '+') {
        cls = 3;
        out = pxo + npr + num + sfx;
        dialtype = 0;
    } else {
        // Without our own country code there is no telling a domestic number from a foreign one.
        if (!diallcc) {
            if (!quiet_)
                qzxprintf("Error - prior SET DIAL COUNTRY-CODE command required\n");
            return -1;
        }
        const char *p = num + 1;
        std::string cc, ac;
        // Takes digits up to the parenthesis: +1 (212) 5551234 gives 1. With no parenthesis the
        // whole number is read here, local stays empty and the digits are matched further down.
        while (*p && *p != '(' && cc.size() < 128) {
            if (std::isdigit((unsigned char)*p))
                cc += *p;
            p++;
        }
        bool hasac = *p == '(';
        if (hasac) {
            p++;
            while (*p && *p != ')' && ac.size() < 24) {
                if (std::isdigit((unsigned char)*p))
                    ac += *p;
                p++;
            }
            if (*p == ')')
                p++;
            // A country code beyond an int is no country's; cut to an int it could pass for one.
            long ccn = std::strtol(cc.c_str(), nullptr, 10);
            ac = chk_ac(ccn <= INT_MAX ? (int)ccn : 0, ac.c_str());
        }
        while (*p == ' ')
            p++;
        while (*p == '-' || *p == '.')
            p++;
        std::string local(p);
        bool ours = cc == diallcc;
        // Both an area code and a local part are needed; "+1 () 5551234", for instance, goes to
        // the digit matching instead.
        if (hasac && !ac.empty() && !local.empty()) {
            auto longdist = [&]() {
                // Toll-free comes first, so a listed code gets class 1 and its own prefix, without
                // the long-distance suffix.
                if (inlist(dialtfc, ntollfree, ac)) {
                    cls = 1;
                    return pxo + npr + tfp + ac + local + sfx;
                }
                cls = 4;
                return pxo + npr + ldp + ac + local + lds + sfx;
            };
            auto localac = [&]() {
                // Listed area codes count as local calls but are dialed with the area code.
                cls = 2;
                return pxo + npr + lcp + ac + local + lcs + sfx;
            };
            if (!ours) {
                if (!dialixp && !quiet_) {
                    qzxprintf("Error - No international dialing prefix defined\n");
                    return -1;
                }
                cls = 5;
                // From country 1 with prefix 011, "+44 (0171) 5551234" becomes 011441715551234,
                // the 0 having been dropped by chk_ac.
                out = pxo + npr + ixp + cc + ac + local + ixs + sfx;
                qzstrncpy(pdsfx, (ixs + sfx).c_str(), sizeof pdsfx);
            } else if (dialfld) {
                // Forced long distance applies even to our own area code, so neither the local
                // forms nor the PBX are considered.
                out = longdist();
            } else if (diallac && ac == diallac) {
                // Our own area code is left out, unless it is listed among the local ones that
                // need it.
                out = inlist(diallcac, nlocalac, ac) ? localac() : local_pbx(local);
            } else {
                if (cc == "1" && !diallac && !quiet_)
                    qzxprintf("WARNING - Prior SET DIAL AREA-CODE needed\n");
                out = inlist(diallcac, nlocalac, ac) ? localac() : longdist();
            }
            dialtype = cls;
        } else {
            std::string digits;
            for (const char *q = num; *q && digits.size() < 255; q++)
                if (std::isdigit((unsigned char)*q))
                    digits += *q;
            std::string lcc = diallcc;
            bool done = false;
            if (!dialfld) {
                // Tries the listed local area codes, then our own as the last turn. From country
                // 1, area 212, +12125551234 starts with 1212, leaving 5551234 as a local call; a
                // listed 718 turns +17185551234 into 7185551234.
                for (int i = 0; i <= nlocalac && !done; i++) {
                    std::string a = i < nlocalac ? sv(diallcac[i]) : sv(diallac);
                    // An empty area code would match every number in our country, so it is
                    // skipped.
                    if (a.empty() || digits.compare(0, lcc.size() + a.size(), lcc + a))
                        continue;
                    std::string rest = i < nlocalac ? digits.substr(lcc.size())
                                                    : digits.substr(lcc.size() + a.size());
                    out = i < nlocalac ? (cls = 2, pxo + npr + lcp + rest + lcs + sfx) : local_pbx(rest);
                    done = true;
                }
            }
            // Digits that do not begin with our country code are international; otherwise the
            // country code is cut off and the rest is long distance, class 4. Toll-free codes are
            // not looked for on this path.
            if (!done && digits.compare(0, lcc.size(), lcc)) {
                if (!dialixp && !quiet_) {
                    qzxprintf("Error - No international dialing prefix defined\n");
                    return -1;
                }
                cls = 5;
                out = pxo + npr + ixp + digits + ixs + sfx;
            } else if (!done) {
                cls = 4;
                out = pxo + npr + ldp + digits.substr(lcc.size()) + lds + sfx;
            }
            dialtype = 0;
        }
    }
    if (out.size() > 255)
        out.resize(255);
    makestr(&dn_p2[k], out.c_str());
    dn_x[k] = cls;
    return 0;
}

const char *pncvt(const char *number)
{
    static char buf[128];
    char *p0 = dn_p[0], *p20 = dn_p2[0];
    int x0 = dn_x[0];
    // The slot is set to null first so that makestr works on a string of its own and not on the
    // caller's. The class is saved and restored too, but dialtype and pdsfx keep the values of
    // this conversion.
    dn_p[0] = nullptr;
    dn_p2[0] = nullptr;
    makestr(&dn_p[0], number);
    buf[0] = '\0';
    if (dncvt(0, XXLOOK, 1, 1) == 0 && dn_p2[0])
        qzstrncpy(buf, dn_p2[0], sizeof buf);
    // The borrowed strings are released before the saved pointers go back.
    makestr(&dn_p[0], nullptr);
    makestr(&dn_p2[0], nullptr);
    dn_p[0] = p0;
    dn_p2[0] = p20;
    dn_x[0] = x0;
    // The buffer is static: the next call overwrites it, at most 127 characters fit, and it is
    // empty if the conversion failed.
    return buf;
}

// ---- Directory lists ----------------------------------------------------------------------

int parsdir(int y)
{
    // y chooses the list: 0 dialing directories, 1 network directories, 2 the directories in
    // getpath.
    int max = y == 2 ? MAXGETPATH : MAXDDIR;
    // Names are gathered here first, so an error or an unconfirmed command leaves the present list
    // as it was.
    std::vector<std::string> names;
    for (;;) {
        char *s = nullptr;
        int x = y == 2 ? cmdir("Directory name", "", &s, xxstring)
                       : cmfld("Names of one or more directory files, separated by spaces", "", &s,
                               xxstring);
        if (x == CM_MISSING)
            break;
        if (x < 0)
            return x;
        if (iswild(s)) {
            qzxprintf("?Wildcards not allowed\n");
            return CM_FAILED;
        }
        std::string n(zexpname(s));
        if (y == 2) {
            if (!isdir(n.c_str())) {
                qzxprintf("?Not a directory - %s\n", n.c_str());
                return CM_FAILED;
            }
            // The closing slash lets a file name be appended directly.
            if (n.empty() || n.back() != '/')
                n += '/';
        } else if (!n.empty() && n[0] != '/') {
            const char *h = zhome();
            std::string home(h ? h : "");
            if (!home.empty() && home.back() != '/')
                home += '/';
            // A relative file name is taken from the home directory, not the current one.
            n = home + n;
        }
        // Checked before the name is added, so the copy below cannot run past the fixed arrays.
        if ((int)names.size() >= max) {
            qzxprintf("?Too many directories - %d max\n", max);
            return CM_FAILED;
        }
        names.push_back(n);
    }
    int x = cmcfm();
    if (x < 0)
        return x;
    char **list = y == 0 ? dialdir : y == 1 ? netdir : getpath;
    int *count = y == 0 ? &ndialdir : y == 1 ? &nnetdir : &ngetpath;
    // Old entries are cleared before the count is reset; a command without names therefore leaves
    // an empty list.
    for (int i = 0; i < *count; i++)
        makestr(&list[i], nullptr);
    *count = 0;
    for (auto &n : names)
        makestr(&list[(*count)++], n.c_str());
    return success = 1;
}
