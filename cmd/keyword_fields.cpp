// Keyword and switch fields: a typed word matched against a keyword table, with
// completion on ESC or Tab, "?" listings in columns, defaults, evaluation through the
// string processor, and token characters that let a field begin with punctuation.
#include "settings/show.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/timers.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Reads one keyword or switch field of a command and turns it into the value of the table row it
// matches. The word arrives from gtword in atmbuf, may be replaced by its evaluated form, and is
// then looked up; completion and "?" loop back for more typing, while a finished word returns. The
// thin wrappers differ only in the options they pass to that common reader. Results beyond the
// return value travel in shared state such as cmflgs, brkchar, swarg and the matched row's flags,
// so callers must pick them up before the next field overwrites them.
int cmkwflgs = 0;
char ppvnambuf[PPVNAMSIZ];

// Evaluates the field through the string processor into atxbuf and makes the result
// (or the default, when it is empty) the field again. 0, -2 evaluation failed, -9 too long.
static int kwevaluate(xstrfn f, const char *dflt)
{
    // With no evaluator the field stays as typed, and ppvnambuf stays empty as cmkey2 left it.
    if (!f)
        return 0;
    // Text with no backslash evaluates to itself: the field needs no copying back. The
    // word as typed is kept as qzstrncpy would keep it.
    size_t len = 0;
    bool slash = false;
    for (char c; (c = atmbuf[len]); len++) {
        slash |= c == '\\';
        if (len < (size_t)PPVNAMSIZ - 2)
            ppvnambuf[len] = c;
    }
    // An empty field is excluded even though it has no backslash, because it must reach the code
    // below that puts the default in.
    bool same = f == zzstring && len && !slash;
    if (cmeval(atmbuf, f) < 0)
        return CM_INVALID;
    if (same) {
        // The terminator goes right after the last character kept: at index 3 for a three-letter
        // word, or at PPVNAMSIZ - 2 for one that was cut.
        ppvnambuf[std::min(len, (size_t)PPVNAMSIZ - 2)] = 0;
        cc = (int)len;
        if (cc > ATMBL) {
            qzxprintf("Evaluated keyword too long\n");
            return CM_FAILED;
        }
        return 0;
    }
    qzstrncpy(ppvnambuf, atmbuf, PPVNAMSIZ - 1);
    // A caller that wants no default substituted passes "", as the "?" case does.
    const char *r = *atxbuf ? atxbuf : dflt;
    // The length is checked before atmbuf is overwritten here, so an overlong result is refused
    // rather than cut to a different keyword.
    if ((int)std::strlen(r) > ATMBL) {
        qzxprintf("Evaluated keyword too long\n");
        return CM_FAILED;
    }
    qzstrncpy(atmbuf, r, ATMBUFSIZ);
    cc = (int)std::strlen(atmbuf);
    return 0;
}

static bool kwbegins(const char *text, const char *pat)
{
    // An empty pattern fits any non-null text, which is what makes an unfiltered listing work.
    size_t n = std::strlen(pat);
    return text && (n == 0 || qzstrcmp(text, pat, (int)n, 0) == 0) && std::strlen(text) >= n;
}

// Appends completion text to the command and the field, and shows it.
static void kwappend(const char *s, int n)
{
    // The command and the field have separate limits: the command keeps room for its terminator,
    // and the field may stop growing earlier. cc is the write position in atmbuf, so it must equal
    // the field's length on entry.
    for (int i = 0; i < n && (bp - cmdbuf) < CMDBL - 1; i++) {
        *bp++ = s[i];
        if (cc < ATMBL)
            atmbuf[cc++] = s[i];
    }
    *bp = 0;
    atmbuf[cc] = 0;
    conxo(n, s);
}

// The last keyword field found no row for its word and, being quiet, said nothing.
static bool unmatchedquietly = false;

// Runs as a loop over the code from gtword: 0, 1 and 4 are a finished word, 2 asks for completion,
// 3 asks for help, and negative codes are timeouts, reparses or failures. Completion that can't
// settle on a row, and help, read again and go round once more. Returns the matched row's value,
// CM_TOKEN when the field begins with a token character, or another CM_ code.
int cmkey2(const kwentry table[], int n, const char *xhlp, const char *xdef, const char *tok,
           xstrfn f, int opts)
{
    // Cleared on entry so that cmswi judges this call and not an earlier one.
    unmatchedquietly = false;
    if (!table) {
        qzxprintf("?Keyword table missing\n");
        return CM_FAILED;
    }
    const char *help = xhlp ? xhlp : "";
    const char *dflt = xdef ? xdef : "";
    bool hastok = tok && *tok;
    cmfldflgs = 0;
    cc = 0;
    inword = 0;
    ppvnambuf[0] = 0;
    // KWO_BREAK takes precedence. Mode 1 needs opts to be exactly KWO_SWITCH; a switch field with
    // a further option, other than KWO_BREAK, reads in mode 0.
    int mode = (opts & KWO_BREAK) ? 4 : (opts == KWO_SWITCH ? 1 : 0);
    int zz;
    rtimer();
    // The command has already ended, so there is nothing to read: the default stands in for the
    // word and is handled as one that ended the line. An empty default then gives CM_MISSING.
    if (cmflgs == 1) {
        if ((int)std::strlen(dflt) > ATMBL) {
            qzxprintf("?Default too long\n");
            return CM_FAILED;
        }
        setatm(const_cast<char *>(dflt), 0);
        zz = 1;
    } else {
        zz = gtword(mode);
    }

    for (;;) {
        switch (zz) {
        case CM_TIMEOUT:
            // One timeout does not end the field; reading resumes until the time since rtimer
            // reaches timelimit.
            if (gtimer() < timelimit) {
                zz = gtword(mode);
                continue;
            }
            return cmidle();
        case CM_FAILED:
            qzxprintf("Command or field too long\n");
            cmflgs = CM_FAILED;
            return CM_FAILED;
        case CM_REPARSE:
        case CM_INVALID:
        case CM_MISSING:
        case CM_EOF:
            cmflgs = zz;
            return zz;
        case 0:
        case 1:
        case 4: {
            if (!*atmbuf && *dflt) {
                if ((int)std::strlen(dflt) > ATMBL) {
                    qzxprintf("?Default too long\n");
                    return CM_FAILED;
                }
                setatm(const_cast<char *>(dflt), zz == 4 ? 2 : 0);
            }
            // Only the end of the command is caught here. An empty word with code 0 or 4 goes on
            // and, if evaluation leaves it empty, gives CM_MISSING through the lookup's -3.
            if (zz == 1 && !*atmbuf)
                return CM_MISSING;
            int rc = kwevaluate(f, dflt);
            if (rc < 0)
                return rc;
            // Only the name is looked up. "/after:30" becomes "/after" with cc 6 and brkchar ':'.
            // This follows evaluation, so a ':' or '=' that evaluation produced splits the word
            // too.
            if (opts & KWO_SWITCH) {
                char *brk = std::strpbrk(atmbuf, ":=");
                if (brk) {
                    brkchar = *brk;
                    *brk = 0;
                    cc = (int)(brk - atmbuf);
                }
            }
            // Tested before the lookup, so a token wins over a row that begins with the same
            // character. The check for an empty field matters because strchr would find the
            // terminator of tok.
            if (hastok && atmbuf[0] && !std::isalpha((unsigned char)atmbuf[0]) &&
                std::strchr(tok, atmbuf[0])) {
                ungword();
                return CM_TOKEN;
            }
            int idx = -1;
            // Negative results -1, -2 and -3 are lookup codes, so a row with one of those as its
            // value could not be told from a failed lookup.
            int y = lookup(table, atmbuf, n, &idx);
            if (y == -2) {
                cmflgs = CM_INVALID;
                if (opts & KWO_MSG) {
                    bleep();
                    qzxprintf("?Ambiguous - %s\n", atmbuf);
                    return CM_FAILED;
                }
                return CM_INVALID;
            }
            if (y == -1) {
                if (hastok) {
                    // A field that accepts tokens reports no match silently, leaving the caller to
                    // try another reading of the word. CM_NOALT marks the end of the command or a
                    // switch field.
                    y = (cmflgs == 1 || (opts & KWO_SWITCH)) ? CM_NOALT : CM_INVALID;
                    cmflgs = y;
                    return y;
                }
                if ((opts & KWO_MSG) && !quiet) {
                    bleep();
                    qzxprintf("?No keywords match - %s\n", atmbuf);
                }
                // This records that KWO_MSG was absent, not that nothing was printed: a message
                // held back by quiet does not set it.
                unmatchedquietly = !(opts & KWO_MSG);
                cmflgs = CM_FAILED;
                return CM_FAILED;
            }
            if (y == -3)
                return CM_MISSING;
            if (table[idx].flgs & KW_NORECALL)
                no_recall = 1;
            if (zz == 4)
                swarg = 1;
            cmkwflgs = table[idx].flgs;
            return y;
        }
        // Completion: a unique match is finished on screen and in the command, and an ambiguous
        // one is extended as far as its candidates agree before reading on.
        case 2: {
            bool filled = false;   // the default was shown and appended already
            if (!*atmbuf) {
                if (!*dflt) {
                    if (opts & (KWO_MSG | KWO_SWITCH))
                        bleep();
                    zz = gtword(mode);
                    continue;
                }
                if ((int)std::strlen(dflt) > ATMBL) {
                    qzxprintf("?Default too long\n");
                    return CM_FAILED;
                }
                qzxprintf("%s ", dflt);
                std::fflush(stdout);
                // The default must enter the command buffer as well as the field, since the user
                // did not type it; filled then keeps the code below from appending it again.
                addbuf(dflt);
                setatm(const_cast<char *>(dflt), 0);
                cmflgs = 0;
                inword = 0;
                filled = true;
            }
            int rc = kwevaluate(f, dflt);
            if (rc < 0)
                return rc;
            int idx = -1;
            int y = lookup(table, atmbuf, n, &idx);
            if (y == -3) {
                bleep();
                zz = gtword(mode);
                continue;
            }
            if (y == -1) {
                if ((opts & KWO_MSG) && !quiet) {
                    bleep();
                    qzxprintf("?No keywords match - \"%s\"\n", atmbuf);
                }
                cmflgs = CM_INVALID;
                return CM_FAILED;
            }
            bool topics = (opts & KWO_TOPICS) != 0;
            if (y == -2) {
                // Extend the field to the prefix that all the candidates share.
                int first = idx;
                // Abbreviations of topics are passed over unless topics were asked for, so that
                // the text used for completion comes from a row this field offers.
                while (first < n && (table[first].flgs & KW_ABBREV) &&
                       (table[first].flgs & KW_TOPIC) && !topics)
                    first++;
                int typed = (int)std::strlen(atmbuf);
                if (first < n && kwbegins(table[first].kwd, atmbuf)) {
                    const char *ft = table[first].kwd;
                    int common = (int)std::strlen(ft);
                    // Stopping at the first row that does not fit relies on the table being
                    // sorted. With "s" typed and rows "send", "server" and "set", common falls
                    // from 4 to 2, so one letter, "e", is added.
                    for (int j = first + 1; j < n && kwbegins(table[j].kwd, atmbuf); j++) {
                        int fl = table[j].flgs;
                        if ((fl & KW_ABBREV) || ((fl & KW_TOPIC) && !topics))
                            continue;
                        common = std::min(common, qzstrpre(table[j].kwd, ft));
                    }
                    if (common > typed)
                        kwappend(ft + typed, common - typed);
                }
                bleep();
                zz = gtword(mode);
                continue;
            }
            // Completion treats a topic row as no match in a field that did not ask for topics; a
            // word finished normally is not tested for this.
            if ((table[idx].flgs & KW_TOPIC) && !topics) {
                if ((opts & KWO_MSG) && !quiet) {
                    bleep();
                    qzxprintf("?No keywords match - %s\n", atmbuf);
                }
                cmflgs = CM_INVALID;
                return CM_FAILED;
            }
            int typed = (int)std::strlen(atmbuf);
            // An abbreviation completes to the full keyword with the same value. If row "s" and a
            // later row "send" share a value, typing "s" moves idx to "send" and "end" is
            // appended. The later row must begin with the typed text, because completion only adds
            // a tail. The flags reported are then those of the full row.
            if (table[idx].flgs & KW_ABBREV) {
                for (int j = idx + 1; j < n; j++) {
                    if (table[j].kwval == y && !(table[j].flgs & (KW_ABBREV | KW_HIDDEN))) {
                        if (kwbegins(table[j].kwd, atmbuf))
                            idx = j;
                        break;
                    }
                }
            }
            // The default and its space are already shown, so returning here avoids a second
            // separator.
            if (filled) {
                if (table[idx].flgs & KW_NORECALL)
                    no_recall = 1;
                cmkwflgs = table[idx].flgs;
                brkchar = ' ';
                return y;
            }
            const char *kw = table[idx].kwd;
            int len = (int)std::strlen(kw);
            bool arg = (opts & KWO_SWITCH) && (table[idx].flgs & KW_ARG);
            if (len > typed)
                kwappend(kw + typed, len - typed);
            // A switch that takes an argument is completed with ':' so that its value can follow
            // directly; swarg tells the caller to expect it.
            char sep = arg ? ':' : ' ';
            conoc(sep);
            if ((bp - cmdbuf) < CMDBL - 1)
                *bp++ = sep;
            *bp = 0;
            // The next field starts after the separator just added, so these pointers must move
            // past it.
            np = cmbptr = bp;
            brkchar = sep;
            if (arg)
                swarg = 1;
            if (table[idx].flgs & KW_NORECALL)
                no_recall = 1;
            cmkwflgs = table[idx].flgs;
            inword = 0;
            cmflgs = 0;
            return y;
        }
        case 3: {
            // The default is withheld here: an empty field should list the whole table, not just
            // the rows that begin like the default.
            int rc = kwevaluate(f, "");
            if (rc < 0)
                return rc;
            int idx = -1;
            // Only "no match" stops the help. An ambiguous, empty or already unique word still
            // gets its listing.
            if (lookup(table, atmbuf, n, &idx) == -1) {
                cmflgs = CM_INVALID;
                if ((opts & KWO_MSG) && !quiet) {
                    bleep();
                    qzxprintf(" No keywords match\n");
                    return CM_FAILED;
                }
                return CM_INVALID;
            }
            if (hastok && atmbuf[0] && std::strchr(tok, atmbuf[0])) {
                ungword();
                cmfsav = 3;
                cmflgs = 3;
                return CM_TOKEN;
            }
            if (*help)
                qzxprintf(" %s, one of the following:\n", help);
            else
                qzxprintf(" One of the following:\n");
            // The option bits go straight through, so KWO_TOPICS and KWO_SWITCH must keep the
            // values 2 and 4 that kwdhelp tests. Bit 1 is set once something is typed, which lets
            // hidden rows appear. The 1 before it counts the heading line for paging.
            kwdhelp(table, n, atmbuf, "", "", 1,
                    (opts & (KWO_TOPICS | KWO_SWITCH)) | (*atmbuf ? 1 : 0));
            if (hastok && !havetoken) {
                qzxprintf("or a macro name (\"do ?\" for a list) ");
                if (!*atmbuf) {
                    if (std::strlen(tok) == 1) {
                        qzxprintf("or the token %c", tok[0]);
                    } else {
                        qzxprintf("or one of the tokens: ");
                        for (const char *t = tok; *t; t++)
                            qzxprintf("%c ", *t);
                    }
                }
                qzxprintf("\n");
            }
            // The prompt and the command so far are shown again, because typing continues in the
            // same field.
            qzxprintf("%s%s", cmprom, cmdbuf);
            std::fflush(stdout);
            zz = gtword(mode);
            continue;
        }
        default:
            qzxprintf("\n%d - Unexpected return code from gtword\n", zz);
            cmflgs = CM_INVALID;
            return CM_INVALID;
        }
    }
}

int cmkey(const kwentry table[], int n, const char *help, const char *dflt, xstrfn f)
{
    return cmkey2(table, n, help, dflt, "", f, KWO_MSG);
}

int cmkeyx(const kwentry table[], int n, const char *help, const char *dflt, xstrfn f)
{
    return cmkey2(table, n, help, dflt, "", f, 0);
}

int cmswi(const kwentry table[], int n, const char *help, const char *dflt, xstrfn f)
{
    // No tokens are passed, so an unmatched switch takes the CM_FAILED path that sets
    // unmatchedquietly.
    int x = cmkey2(table, n, help, dflt, "", f, KWO_SWITCH);
    // A switch no row matches has had no message: invalid, so that the command loop
    // says so with the command, instead of a failure nobody explained.
    if (x == CM_FAILED && unmatchedquietly) {
        // cmflgs has to change along with the return value, as cmkey2 left it at CM_FAILED.
        cmflgs = CM_INVALID;
        return CM_INVALID;
    }
    return x;
}

int chktok(const char *tlist)
{
    // The test for an empty field comes first because strchr would match the terminator of tlist.
    if (!tlist || !*tlist || !atmbuf || !atmbuf[0])
        return 0;
    // The cast keeps characters above 127 positive, so they can't be mistaken for a negative code.
    return std::strchr(tlist, atmbuf[0]) ? (unsigned char)atmbuf[0] : 0;
}

int cmgkwflgs()
{
    // A field that fails does not reset the flags, so they mean something only after a successful
    // match.
    return cmkwflgs;
}

// Lists the rows that begin with pat in columns, down each column first, with paging.
// Option bits: 1 the user typed part of the word, 2 list topic rows, 4 switch listing.
// Returns 1 after a complete listing, 0 when the user stopped it.
int kwdhelp(const kwentry table[], int n, const char *pat, const char *pre, const char *post,
            int off, int xhlp)
{
    if (!table)
        return 0;
    if (!pat)
        pat = "";
    if (!pre)
        pre = "";
    if (!post)
        post = "";
    std::vector<std::string> items;
    size_t longest = 0;
    // off is the number of lines already on the screen, such as a heading; a negative value counts
    // as none.
    int lines_shown = off < 0 ? 0 : off;
    auto page = [&]() -> bool {
        // With cmd_rows 24 and one heading line, the count passes 22 after the 22nd row, and the
        // user is asked then.
        if (++lines_shown > cmd_rows - 2) {
            if (!askmore())
                return false;
            lines_shown = 0;
        }
        return true;
    };
    try {
        // Space for n entries is reserved before anything is printed, so a failure here can still
        // fall back to the plain list.
        items.reserve((size_t)(n > 0 ? n : 0));
    } catch (const std::bad_alloc &) {
        // No room for the columns: one visible row per line.
        for (int i = 0; i < n; i++) {
            if (table[i].kwd && !(table[i].flgs & KW_HIDDEN)) {
                qzxprintf("%s%s%s\n", pre, table[i].kwd, post);
                if (!page())
                    return 0;
            }
        }
        return 1;
    }
    for (int i = 0; i < n; i++) {
        const kwentry &r = table[i];
        if (!r.kwd || !*r.kwd || !kwbegins(r.kwd, pat))
            continue;
        if ((r.flgs & KW_SYSTEM) && nopush)
            continue;
        if ((r.flgs & KW_CONNECT) && nolocal)
            continue;
        // Abbreviations would only repeat a keyword listed under its full name.
        if (r.flgs & KW_ABBREV)
            continue;
        // A visible topic row is listed only for a field that asks for topics; a hidden
        // one (a help topic among commands) once part of its word is typed, as any
        // hidden row.
        if ((r.flgs & KW_TOPIC) && !(r.flgs & KW_HIDDEN) && !(xhlp & 2))
            continue;
        // Hidden rows need bit 1 or 2. With 1 alone any hidden row may show; with 2 set only
        // hidden topics do.
        if (r.flgs & KW_HIDDEN) {
            if (!(xhlp & 3))
                continue;
            if ((xhlp & 2) && !(r.flgs & KW_TOPIC))
                continue;
        }
        std::string s = r.kwd;
        // The colon is added before the width is measured, so the columns allow for it.
        if ((xhlp & 4) && (r.flgs & KW_ARG))
            s += ':';
        longest = std::max(longest, s.size());
        items.push_back(std::move(s));
    }
    // Nothing to list still counts as a complete listing, not as one the user stopped.
    if (items.empty())
        return 1;
    int screen = cmd_cols > 0 ? cmd_cols : 80;
    // The 2 is the gap between columns. A longest word of 10 with no pre or post gives width 12,
    // hence 6 columns on an 80-column screen.
    int width = (int)(longest + std::strlen(pre) + std::strlen(post) + 2);
    int cols = screen / width;
    // An entry wider than the screen would give 0 columns and a division by zero below.
    if (cols < 1)
        cols = 1;
    int count = (int)items.size();
    // Rounded up so the last, shorter column fits: 20 items in 6 columns need 4 rows.
    int rows = (count + cols - 1) / cols;
    std::string line;
    for (int r = 0; r < rows; r++) {
        line.assign(1, ' ');
        for (int c = 0; c < cols; c++) {
            // Items run down the columns: with 20 items in 4 rows, row 1 shows items 1, 5, 9, 13
            // and 17, and the next index, 21, ends the line.
            int k = r + c * rows;
            if (k >= count)
                break;
            std::string entry = std::string(pre) + items[k] + post;
            // The added 1 is the line's leading blank; with width 12 the columns start at 1, 13,
            // 25 and so on.
            size_t at = 1 + (size_t)c * width;
            if (line.size() < at)
                line.append(at - line.size(), ' ');
            line += entry;
        }
        // Clipping keeps a long entry from wrapping, which would upset the line count used for
        // paging.
        if ((int)line.size() > screen)
            line.resize(screen);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        qzxprintf("%s\n", line.c_str());
        if (!page())
            return 0;
    }
    return 1;
}
