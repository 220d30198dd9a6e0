// SHOW of the interpreter's state: macros, global variables, arguments, built-in
// variables and functions, arrays and the character-set associations.
#include "settings/show.h"
#include "settings/set.h"
#include "charset/charsets.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/functions.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Lists the interpreter's macros, variables, arguments, functions, arrays and character-set
// associations, mostly a screenful at a time. slc is shared by macnl, shomac and the listings that
// call them: the caller sets it to the lines already printed, macnl raises it, and it returns to 0
// after an accepted prompt. A -1 from shomac means the user declined, and the caller must stop its
// loop. Other paged listings keep a count of their own in n. Functions that take a name or pattern
// finish parsing before they print, so a parse error leaves no partial listing.
int slc = 0;   // screen lines of the listing under way

// One line end of a macro listing; 0 when the user declined at the more prompt.
static int macnl()
{
    qzxprintf(inserver ? "\r\n" : "\n");
    std::fflush(stdout);
    // On a screen of 24 rows the limit is 21, so the prompt comes with the 22nd line when slc
    // started at 0.
    if (++slc > cmd_rows - 3) {
        if (!askmore())
            return 0;
        slc = 0;
    }
    return 1;
}

// Prints one definition as "name = value" and breaks it into lines. Returns 0 to go on and -1 when
// the user declined. A null s1 prints nothing, and a null s2 shows as not defined.
int shomac(const char *s1, const char *s2)
{
    debug(F110, "shomac s1", s1 ? s1 : "", 0);
    debug(F110, "shomac s2", s2 ? s2 : "", 0);
    if (!s1)
        return 0;
    // These two macros are passed over without output while inserver is set. The result is 0 and
    // not -1, so a listing goes on with the next macro.
    if (inserver && (!std::strcmp(s1, "on_exit") || !std::strcmp(s1, "on_logout")))
        return 0;
    qzxprintf("%s = ", s1);
    if (!s2)
        s2 = "(not defined)";
    int depth = 0;
    // col is the column, counted from 1, where the next character goes: the name, the three
    // characters of " = ", and one more. A name of 3 letters gives 7.
    int col = (int)std::strlen(s1) + 4;
    for (const char *p = s2; *p; p++) {
        char c = *p;
        if (c == '(')
            depth++;
        else if (c == ')' && depth > 0)
            depth--;
        // Only a comma outside parentheses ends a line, so the arguments of a function call stay
        // together. "echo \fmax(1,2),echo done" breaks once, after the closing parenthesis. An
        // unmatched ")" does not take depth below 0, which would stop all later breaks.
        if ((c == ',' && depth == 0) || c == '\n') {
            if (c == ',')
                qzxprintf(",-");
            if (!macnl())
                return -1;
            qzxprintf(" ");
            // Blanks after the break are dropped, since the continuation line has just been given
            // its own single blank. That blank fills column 1, so col restarts at 2.
            while (p[1] == ' ')
                p++;
            col = 2;
            continue;
        }
        qzxprintf("%c", c);
        // The last column is kept for the dash that marks a line cut at the screen's edge. With 80
        // columns, a character in column 79 raises col to 80 and the dash follows it. The
        // continuation has no blank in front, because the text was cut in mid-statement.
        if (++col > cmd_cols - 1) {
            qzxprintf("-");
            if (!macnl())
                return -1;
            col = 1;
        }
    }
    return macnl() ? 0 : -1;
}

// SHOW MACROS [ name-or-pattern ... ]
int showmacros()
{
    std::vector<std::string> names;
    for (;;) {
        char *s = nullptr;
        int x = cmfld("Macro name", "", &s, xxstring);
        if (x == CM_MISSING)
            break;
        if (x < 0)
            return x;
        // Past 64 names the extra ones are still parsed but not kept, so the loop always runs to
        // the end of the command.
        if (names.size() < 64 && s && *s)
            names.emplace_back(s);
    }
    int x = cmcfm();
    if (x < 0)
        return x;
    if (names.empty()) {
        // Starts at 1 to count the heading line.
        slc = 1;
        qzxprintf("Macros:\n");
        for (int i = 0; i < nmac; i++)
            if (mactab[i].name && shomac(mactab[i].name, mactab[i].value) < 0)
                break;
        return 1;
    }
    // The count is set once for all the names, so paging runs on across them.
    slc = 0;
    for (const std::string &n : names) {
        if (iswild(n.c_str())) {
            // any remembers whether the pattern matched at all, so that one without a match gets a
            // single line saying so.
            int any = 0;
            for (int i = 0; i < nmac; i++) {
                if (mactab[i].name && qzmatch(n.c_str(), mactab[i].name, 0, 1)) {
                    any = 1;
                    if (shomac(mactab[i].name, mactab[i].value) < 0)
                        return 1;
                }
            }
            if (!any)
                qzxprintf("%s - (not defined)\n", n.c_str());
            continue;
        }
        // mlook is tried only when mxlook finds nothing. Its -2 means that the name fits more than
        // one macro, and it must be tested before the general negative case.
        int k = mxlook(mactab, n.c_str(), nmac);
        if (k < 0)
            k = mlook(mactab, n.c_str(), nmac);
        if (k == -2)
            qzxprintf("%s - ambiguous\n", n.c_str());
        else if (k < 0)
            qzxprintf("%s - (not defined)\n", n.c_str());
        else if (shomac(mactab[k].name, mactab[k].value) < 0)
            return 1;
    }
    return 1;
}

int shoglobals()
{
    slc = 1;
    int any = 0;
    // g_var is indexed by character code, and the loop covers the printing characters after the
    // blank. Digits are among them, so \%0 to \%9 appear here as well.
    for (int c = 33; c < 127; c++) {
        if (!g_var[c])
            continue;
        // The heading waits for the first variable found, so an empty table prints only the
        // closing message.
        if (!any++)
            qzxprintf("Global variables:\n");
        char name[8];
        // For c of 97 this gives " \%a", which fits the eight bytes with room for the final null.
        snprintf(name, sizeof name, " \\%%%c", c);
        if (shomac(name, g_var[c]) < 0)
            break;
    }
    if (!any)
        qzxprintf(" No variables defined\n");
    return 0;
}

int shoargs()
{
    // Inside a macro the arguments of that level are shown, and at top level those of the program.
    // Here a missing argument prints as (NULL), while the top-level list leaves it out.
    if (maclvl >= 0) {
        int n = macargc[maclvl];
        qzxprintf("Macro arguments at level %d (\\v(argc) = %d):\n", maclvl, n);
        for (int j = 0; j < n; j++) {
            const char *v = nullptr;
            if (j < 10) {
                v = m_arg[maclvl][j];
                qzxprintf(" \\%%%d = %s\n", j, v ? v : "(NULL)");
            } else {
                // Arguments from 10 on are kept in m_xarg, indexed by the full argument number and
                // not from 0. The row for a level may be null.
                v = m_xarg[maclvl] ? m_xarg[maclvl][j] : nullptr;
                qzxprintf(" \\&_[%d] = %s\n", j, v ? v : "(NULL)");
            }
        }
        return 0;
    }
    qzxprintf("Top-level arguments (\\v(argc) = %d):\n", topargc);
    for (int j = 0; j < topargc; j++) {
        // One of the first ten arguments can appear twice, once as \%n and once as an element of
        // \&_[], because the two are stored apart.
        if (j < 10 && g_var['0' + j])
            qzxprintf(" \\%%%d = %s\n", j, g_var['0' + j]);
        if (toparg && toparg[j])
            qzxprintf(" \\&_[%d] = %s\n", j, toparg[j]);
    }
    return 0;
}

int shofunctions()
{
    shogwsiz();
    qzxprintf("\nThe following functions are available:\n\n");
    kwdhelp(fnctab, nfuncs, "", "\\F", "()", 3, 0);
    qzxprintf("\nHELP FUNCTION <name> gives the calling conventions of the given function.\n\n");
    return 0;
}

static bool isprintable(unsigned c) { return c >= 32 && c < 127; }

int shovariables()
{
    char *text = nullptr;
    int x = cmtxt("Variable name or pattern", "", &text, xxstring);
    if (x < 0)
        return x;
    std::string pat = text ? text : "";
    shogwsiz();
    std::vector<std::string> words;
    if (!pat.empty()) {
        qz_split *w = qzsplit(1, 0, pat.c_str(), nullptr, "_-^$*?[]{}", 0, 0, 0);
        if (w)
            for (int i = 1; i <= w->count; i++)
                if (w->words[i])
                    words.emplace_back(w->words[i]);
    }
    int n = 0;
    for (int i = 0; i < nvars; i++) {
        const kwentry &v = vartab[i];
        if (v.flgs & KW_HIDDEN)
            continue;
        if (!words.empty()) {
            bool hit = false;
            // The words are alternatives: a variable is listed if any one of them matches its
            // name. Without words, nothing is filtered out.
            for (const std::string &w : words)
                if (qzmatch(w.c_str(), v.kwd, 0, QZM_SEARCH))
                    hit = true;
            if (!hit)
                continue;
        }
        qzxprintf(" \\v(%s) = ", v.kwd);
        // A password is never shown, only that there is one.
        std::string val = ispwvar(v.kwd) ? (*nvlook(v.kwd) ? PWMASK : "") : nvlook(v.kwd);
        // Every byte of this variable is written as a number, so a byte of 65 shows as \{65}.
        // Reading it as unsigned char keeps bytes above 127 from printing as negative.
        if (v.kwval == 43) {
            for (unsigned char c : val)
                qzxprintf("\\{%d}", c);
        } else if (v.kwval == 7 || v.kwval == 52 || (v.kwval >= 66 && v.kwval <= 79)) {
            int col = 12;
            for (unsigned char c : val) {
                char buf[8];
                if (isprintable(c))
                    snprintf(buf, sizeof buf, "%c", c);
                else
                    snprintf(buf, sizeof buf, "\\{%d}", c);
                // The width is checked before the piece is printed, so a code such as \{255} is
                // not split over two lines. Each wrap raises n, which keeps the more prompt in
                // step with the screen.
                if (col + (int)std::strlen(buf) > cmd_cols - 1) {
                    qzxprintf("\n");
                    n++;
                    col = 0;
                }
                qzxprintf("%s", buf);
                col += (int)std::strlen(buf);
            }
        } else {
            qzxprintf("%s", val.c_str());
        }
        qzxprintf("\n");
        // No prompt follows the last entry of the table, where nothing more could come.
        if (++n > cmd_rows - 3 && i + 1 < nvars) {
            if (!askmore())
                break;
            n = 0;
        }
    }
    return 0;
}

// Slot 0 is the argument array, slot 1 is '@', and the letters start at slot 2: 2 gives 'a' and 27
// gives 'z'.
static char slotletter(int x) { return x == 0 ? '_' : x == 1 ? '@' : (char)('a' + x - 2); }

int showarray()
{
    char *s = nullptr;
    // The reference itself, not its value.
    int x = cmfld("Array name", "", &s, nullptr);
    if (x < 0 && x != CM_MISSING)
        return x;
    std::string name = (x == CM_MISSING || !s) ? "" : s;
    if ((x = cmcfm()) < 0)
        return x;
    // Without a name the declared arrays are listed with their dimensions, and a linked one also
    // names the array it points to.
    if (name.empty()) {
        int any = 0;
        for (int i = 0; i < ASLOTS; i++) {
            if (!a_ptr[i])
                continue;
            if (!any++)
                qzxprintf("Declared arrays:\n");
            qzxprintf(" \\&%c[%d]", slotletter(i), a_dim[i]);
            if (a_link[i] >= 0)
                qzxprintf(" => \\&%c[]", slotletter(a_link[i]));
            qzxprintf("\n");
        }
        if (!any)
            qzxprintf(" No arrays declared\n");
        return 1;
    }
    int lo = -1, hi = -1;
    int slot = arraybounds(name.c_str(), &lo, &hi);
    if (slot < 0) {
        qzxprintf("?Bad array: %s\n", name.c_str());
        return -9;
    }
    if (!a_ptr[slot]) {
        qzxprintf("Array not declared: %s\n", name.c_str());
        success = 1;
        return 1;
    }
    int dim = a_dim[slot];
    // A bound above 0 limits the listing. lo 3 and hi 7 show elements 3 to 7, and lo 3 with hi
    // still at -1 shows element 3 alone. With both at -1 the whole array is shown. The cut to dim
    // keeps the loop inside the array.
    int top = hi > 0 ? hi : lo > 0 ? lo : dim;
    if (top > dim)
        top = dim;
    if (lo < 0)
        lo = 0;
    qzxprintf("\\&%c[]: Dimension = %d", slotletter(slot), dim);
    if (a_link[slot] >= 0)
        qzxprintf(" (Link to \\&%c[])", slotletter(a_link[slot]));
    qzxprintf("\n");
    int n = 1;
    // The end is inclusive, so an array of dimension n is read from element 0 through n. Empty
    // elements are skipped without a line.
    for (int i = lo; i <= top; i++) {
        const char *v = a_ptr[slot][i];
        if (!v)
            continue;
        qzxprintf("%3d. %s\n", i, v);
        if (xaskmore) {
            // Long values take more than one row. The 5 is the width of the number, dot and blank,
            // so a value of 100 characters is 105 wide and counts as 2 rows on 80 columns.
            int len = (int)std::strlen(v) + 5;
            n += cmd_cols > 0 ? (len + cmd_cols - 1) / cmd_cols : 1;
            if (n > cmd_rows - 3) {
                if (!askmore())
                    break;
                n = 0;
            }
        }
    }
    return 1;
}

// Several keywords can share one value. The first pass prefers a visible one, and the second
// accepts a hidden one so that the set still gets a name.
static const char *csname(const kwentry *tab, int n, int val)
{
    for (int i = 0; i < n; i++)
        if (tab[i].kwval == val && !(tab[i].flgs & KW_HIDDEN))
            return tab[i].kwd;
    for (int i = 0; i < n; i++)
        if (tab[i].kwval == val)
            return tab[i].kwd;
    return "(none)";
}

int showassoc()
{
    // The blank lines, the heading and the column titles already take four rows. The same n serves
    // both tables, so paging runs on into the second.
    int n = 4;
    qzxprintf("\nFor incoming files:\n\n");
    qzxprintf("Transfer Character-Set   File Character-Set\n");
    for (int i = 1; i < MAXTCSETS; i++) {
        // An association outside the range of file character sets means there is none, and it is
        // tested before it is used for a lookup.
        int f = axcset[i];
        qzxprintf(" %-25s%s\n", csname(tcstab, ntcs, i), f >= 0 && f < MAXFCSETS ? csname(fcstab, nfilc, f) : "(none)");
        if (!shomore(&n))
            return 0;
    }
    qzxprintf("\nFor outbound files:\n\n");
    qzxprintf("File Character-Set       Transfer Character-Set\n");
    n += 3;
    for (int i = 0; i < MAXFCSETS; i++) {
        int t = afcset[i];
        qzxprintf(" %-25s%s\n", csname(fcstab, nfilc, i), t >= 0 && t < MAXTCSETS ? csname(tcstab, ntcs, t) : "(none)");
        if (!shomore(&n))
            return 0;
    }
    return 0;
}
