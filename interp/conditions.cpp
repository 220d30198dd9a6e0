// IF conditions: the condition parser and evaluator, and the variable-reference test.
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/functions.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "conn/connections.h"
#include "core/startup.h"
#include "core/strings.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include <cctype>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <string>

// A word that begins with a reference the evaluator would expand: \\, \%, \$( \m( \v(,
// \&x[...], or \f with a "(" from the third character on and a ")" after it.
int chkvar(const char *s)
{
    // Null, plain text and a lone backslash give 0 here, so s[1] holds a real character below and
    // reading s[2] cannot pass the terminator.
    if (!s || s[0] != '\\' || !s[1])
        return 0;
    int c = std::tolower((unsigned char)s[1]);
    switch (c) {
    case '\\':
    case '%': return 1;
    case '$':
    case 'm':
    case 'v': return s[2] == '(';
    // s[2] is tested before s[3] is read, because the text may end right after the ampersand. For
    // \&a[3] the letter is s[2], the bracket s[3], and the closing bracket is searched from s + 4;
    // an unclosed bracket gives 0.
    case '&': return s[2] && s[3] == '[' && std::strchr(s + 4, ']') != nullptr;
    case 'f': {
        const char *open = std::strchr(s + 2, '(');
        return open && std::strchr(open + 1, ')') != nullptr;
    }
    default: return 0;
    }
}

// Settings kept here for their later consumers.
char alrm_date[9] = "";
char alrm_time[6] = "";
// alarmdue treats any value below 1 as no alarm and does not clear it, so once an alarm has passed
// the ALARM test stays true until other code resets this.
int qz_alarm = 0;

// ---------------------------------------------------------------- the tables

// Rows in the order lookup needs; "||" stays at the end, after the letters.
const kwentry iftab[] = {
    {"!", 5, 0},           {"!=", 42, 0},          {"&&", 38, 0},
    {"(", 40, 0},          {")", 41, 0},           {"<", 9, 0},
    {"<=", 27, 0},         {"=", 8, 0},            {"==", 8, KW_HIDDEN},
    {">", 10, 0},          {">=", 28, 0},          {"absolute", 33, 0},
    {"alarm", 20, 0},      {"and", 38, 0},         {"asktimeout", 35, 0},
    {"available", 34, 0},  {"background", 14, 0},  {"c-quenzo", 44, 0},
    {"command", 49, 0},    {"count", 0, 0},        {"dcl", 55, KW_HIDDEN},
    {"declared", 55, 0},   {"defined", 6, 0},      {"directory", 17, 0},
    {"emulation", 25, 0},  {"equal", 7, 0},        {"error", 3, KW_HIDDEN},
    {"exist", 2, 0},       {"failure", 3, 0},      {"false", 23, 0},
    {"flag", 32, 0},       {"float", 50, 0},       {"foreground", 16, 0},
    {"gui", 56, KW_HIDDEN}, {"integer", 15, KW_HIDDEN}, {"iqsd", 51, 0},
    {"kbhit", 52, 0},      {"lgt", 12, 0},         {"link", 57, 0},
    {"llt", 11, 0},        {"local", 48, 0},       {"match", 31, 0},
    {"ms-quenzo", 46, KW_HIDDEN}, {"newer", 18, 0}, {"not", 5, 0},
    {"numeric", 15, 0},    {"ok", 4, KW_HIDDEN},   {"open", 26, 0},
    {"or", 39, 0},         {"q-32", 45, 0},        {"quebang", 53, 0},
    {"quiet", 43, 0},      {"readable", 36, 0},    {"remote-only", 19, 0},
    {"started-from-dialer", 21, KW_HIDDEN}, {"success", 4, 0}, {"tapi", 30, 0},
    {"terminal-macro", 24, KW_HIDDEN}, {"true", 22, 0}, {"version", 54, 0},
    {"wild", 47, 0},       {"writeable", 37, 0},   {"||", 39, 0},
    {"", 0, 0}};
// The empty end row is not counted. The codes in the table are the case labels of iftest1 and
// boolexp, so a new test needs both a row here and a case there.
const int nif = sizeof iftab / sizeof iftab[0] - 1;

// Codes below 1000 are handed to chkfn as they stand; 1, 7777, 8888 and 9999 are picked out by the
// OPEN test before that. A new special code must therefore be 1000 or more, or have its own case.
static const kwentry iotab[] = {
    {"!read-file", 9, KW_HIDDEN}, {"!write-file", 10, KW_HIDDEN}, {"append-file", 10, KW_HIDDEN},
    {"connection", 8888, 0},      {"cx-log", 7777, 0},            {"debug-log", 4, 0},
    {"error", 9999, 0},           {"packet-log", 6, 0},           {"read-file", 9, 0},
    {"screen", 1, 0},             {"session-log", 7, 0},          {"transaction-log", 5, 0},
    {"write-file", 10, 0},        {"", 0, 0}};
static const int niot = sizeof iotab / sizeof iotab[0] - 1;

// The codes are not told apart by the AVAILABLE test, which answers 0 for each keyword found here.
// The table serves to consume a valid word and to let an unknown one fail as a parse error.
static const kwentry availtab[] = {
    {"crypto", 6, KW_HIDDEN}, {"encryption", 6, 0}, {"k4", 1, KW_HIDDEN}, {"k5", 2, KW_HIDDEN},
    {"kerberos4", 1, 0},      {"kerberos5", 2, 0},  {"krb4", 1, KW_HIDDEN}, {"krb5", 2, KW_HIDDEN},
    {"ntlm", 3, 0},           {"srp", 4, 0},        {"ssh", 7, 0},        {"ssl", 5, 0},
    {"tls", 5, 0},            {"", 0, 0}};
static const int navail = sizeof availtab / sizeof availtab[0] - 1;

// ---------------------------------------------------------------- the tests

static char boolval[1024];   // the collected expression of 1, 0 and operators
static int ifargs;           // items parsed so far in this condition
// Set by boolexp just before it calls iftest1, which takes the test to run from here and not from
// an argument.
static int ifc;              // the code of the current test

// One field for a test; a missing one prints msg (when given) and fails.
static int testfld(const char *help, const char *msg, char **s, xstrfn f)
{
    // f is the evaluation function handed to the field parser; tests that must see the reference
    // itself rather than its value pass null. With a null msg, CM_MISSING comes back to the
    // caller, which then chooses between false and CM_INVALID.
    int x = cmfld(help, "", s, f);
    if (x == CM_MISSING && msg) {
        qzxprintf("%s", msg);
        return CM_FAILED;
    }
    return x;
}

// A numeric operand: 0 with *isf 1 and *ld set for a floating value, else *ll;
// -9 after a message.
static int numop(const char *s, int *isf, int64_t *ll, long double *ld)
{
    *isf = 0;
    // A short run of digits, what a loop counter nearly always is: its value at once,
    // with floatval set as the number test below would set it.
    {
        int64_t v = 0;
        int k = 0;
        for (; k < 16 && s[k] >= '0' && s[k] <= '9'; k++)
            v = v * 10 + (s[k] - '0');
        // At most 15 digits are accepted, which fit both int64_t and a double exactly. "42" leaves
        // k at 2 with the terminator next and returns 42; "42a", "-5" or a 16-digit number falls
        // through to the general tests.
        if (k > 0 && k < 16 && !s[k]) {
            floatval = (double)v;
            *ll = v;
            return 0;
        }
    }
    // The words count, version and argc are tried before any number test, so in a comparison they
    // stand for the loop counter, the program's version number and the argument count.
    if (!qzstrcmp(s, "count", 5, 0)) {
        *ll = count[cmdlvl];
        return 0;
    }
    if (!qzstrcmp(s, "version", 7, 0)) {
        *ll = vernum;
        return 0;
    }
    // maclvl is negative outside any macro, where it cannot index macargc; the top-level count is
    // used instead.
    if (!qzstrcmp(s, "argc", 4, 0)) {
        *ll = maclvl >= 0 ? macargc[maclvl] : topargc;
        return 0;
    }
    // A result of 2 from isfloat marks a floating value. This comes before chknum so that such a
    // value keeps its fraction instead of going down the integer path.
    if (isfloat(s, 0) == 2) {
        *isf = 1;
        *ld = std::strtold(s, nullptr);
        return 0;
    }
    if (chknum(s)) {
        *ll = qzatofs(s);
        return 0;
    }
    // Last resort: the operand is evaluated as an expression, and its result must itself pass
    // chknum. Text that yields nothing or a non-number gets the message and fails the whole
    // condition, rather than counting as 0.
    const char *v = evalx(s);
    if (v && *v && chknum(v)) {
        *ll = qzatofs(v);
        return 0;
    }
    qzxprintf("?Value not numeric - %s", s);
    return CM_FAILED;
}

// The current date and time as "yyyymmdd hh:mm:ss".
static void nowtext(char *buf, size_t n)
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The layout has fixed width, 17 characters plus the terminator. alarmdue relies on it: the
    // date is the first 8 characters and the time starts at offset 9.
    std::strftime(buf, n, "%Y%m%d %H:%M:%S", &tm);
}

static int alarmdue()
{
    // The alarm must be armed and both texts must start with a digit; an empty date or time
    // therefore means not due.
    if (qz_alarm < 1 || !std::isdigit((unsigned char)alrm_date[0]) ||
        !std::isdigit((unsigned char)alrm_time[0]))
        return 0;
    char now[32];
    nowtext(now, sizeof now);
    // Year, month and day run from the largest unit to the smallest with leading zeros, so text
    // order is date order. A later day is due whatever the time, an earlier one is not, and only
    // the same day needs the time compared.
    int c = std::strncmp(now, alrm_date, 8);
    if (c != 0)
        return c > 0;
    // Base 10 is given explicitly so that leading zeros are not read as octal. With "03600"
    // stored, a clock of 01:00:00 gives 3600 and the alarm is due from that second on.
    return tod2sec(now + 9) >= std::strtol(alrm_time, nullptr, 10);
}

// DEFINED: is the name a defined macro, variable or function?
static int isdefined(const char *s)
{
    // A function is looked up by name alone, without being called: \flen(abc) is cut at the
    // parenthesis to "len". The parenthesis may be absent.
    if (s[0] == '\\' && (s[1] == 'f' || s[1] == 'F') && s[2]) {
        std::string name(s + 2);
        size_t p = name.find('(');
        if (p != std::string::npos)
            name.resize(p);
        return !name.empty() && lookup(fnctab, name.c_str(), nfuncs, nullptr) >= 0;
    }
    if (s[0] == '\\' && (s[1] == 'v' || s[1] == 'V') && s[2] == '(') {
        std::string name(s + 3);
        size_t p = name.find(')');
        if (p != std::string::npos)
            name.resize(p);
        // An unknown name ends here with 0. A known one goes on to the evaluation below, so a
        // built-in variable counts as defined only when its value is not empty.
        if (name.empty() || lookup(vartab, name.c_str(), nvars, nullptr) < 0)
            return 0;
    } else if (s[0] == '\\' && !chkvar(s)) {
        // A backslash followed by something chkvar does not accept as a reference cannot name a
        // variable.
        return 0;
    }
    if (s[0] == '\\') {
        char buf[256];
        char *p = buf;
        int room = sizeof buf;
        buf[0] = '\0';
        int x = zzstring(s, &p, &room);
        // Only whether there is a value matters, not its full text. A failure with the room used
        // up is taken as a value too long for buf and still counts as defined; a failure with room
        // left does not.
        return (x >= 0 || room <= 1) && buf[0] != '\0';
    }
    // Without a leading backslash the word is a macro name, looked up directly.
    return mxlook(mactab, s, nmac) >= 0;
}

// DECLARED: the array, and when a range is given its bounds, are declared.
static int isdeclared(const char *word)
{
    char buf[32];
    // An array reference is kept as written, since evaluating it would give an element's value
    // instead of its name. Any other backslash reference is evaluated first, so a variable may
    // hold the array's name.
    if (word[0] == '\\' && word[1] != '&') {
        char *p = buf;
        int room = sizeof buf;
        if (zzstring(word, &p, &room) < 0)
            return 0;
    } else {
        qzstrncpy(buf, word, sizeof buf);
    }
    // With -1 in both, the two bound checks below do not reject an array named without a range.
    int lo = -1, hi = -1;
    int x = arraybounds(buf, &lo, &hi);
    if (x < 0 || x >= ASLOTS || !a_ptr[x])
        return 0;
    // Both ends of the range must lie within the declared size. For a size of 10, bounds 3 and 12
    // pass this check but fail the next, since 10 >= 12 is false.
    if (lo >= 1 && a_dim[x] < lo)
        return 0;
    return a_dim[x] >= hi;
}

// One keyword test: 1 or 0, or a negative parser status.
static int iftest1(int cx)
{
    char *s = nullptr;
    int x;
    switch (ifc) {
    case 0:   // COUNT
    {
        int z = --count[cmdlvl] > 0;
        if (cx == XXWHI)
            count[cmdlvl] += 2;
        return z;
    }
    case 2:
    case 17:
    case 33:
    case 57:
        x = testfld(ifc == 17 ? "Directory name" : "File",
                    "?File or directory name required\n", &s, xxstring);
        if (x < 0)
            return x;
        s = brstrip(s);
        switch (ifc) {
        case 2: return zgetfs(s) >= 0;
        case 33: return isabsolute(s) != 0;
        case 57: return islink(s) > 0;
        default:
            if (isdir(s))
                return 1;
            {
                // The field was already evaluated once by xxstring. When that result is no
                // directory it is evaluated a second time, for a variable whose value is itself a
                // reference. An evaluation failure here means false, not a command error.
                std::string once(s);
                std::string twice(once.size() * 2 + 4096, '\0');
                char *p = twice.data();
                int room = (int)twice.size();
                if (zzstring(once.c_str(), &p, &room) < 0)
                    return 0;
                return isdir(twice.c_str()) ? 1 : 0;
            }
        }
    case 3: return success == 0;
    case 4: return success != 0;
    case 6:
        // No evaluation function is passed, because isdefined must see the reference itself; its
        // value would be tested as a macro name.
        x = testfld("Macro or variable name", nullptr, &s, nullptr);
        if (x == CM_MISSING)
            return CM_INVALID;
        if (x < 0)
            return x;
        return isdefined(brstrip(s));
    case 7:
    case 11:
    case 12: {
        x = testfld("first word or variable name", "?Text required\n", &s, xxstring);
        if (x < 0)
            return x;
        // The first word is copied because the next testfld call sets s again.
        std::string a(brstrip(s));
        x = testfld("second word or variable name", "?Text required\n", &s, xxstring);
        if (x < 0)
            return x;
        std::string b(brstrip(s));
        if (a.size() + b.size() > 32771) {
            qzxprintf("?IF: strings too long\n");
            return CM_INVALID;
        }
        // The whole strings are compared, and the INPUT case setting of the current command level
        // decides whether case counts. The three tests differ only in how they read the sign of c.
        int c = qzstrcmp(a.c_str(), b.c_str(), -1, inpcas[cmdlvl]);
        return ifc == 7 ? c == 0 : ifc == 11 ? c < 0 : c > 0;
    }
    case 8:
    case 9:
    case 10:
    case 27:
    case 28:
    case 42: {
        x = testfld("first number or variable name", "?Quantity required\n", &s, xxstring);
        if (x < 0)
            return x;
        std::string a(brstrip(s));
        x = testfld("number or variable name", "?Quantity required\n", &s, xxstring);
        if (x < 0)
            return x;
        std::string b(brstrip(s));
        if (b.empty())
            return CM_INVALID;
        int fa, fb;
        int64_t la = 0, lb = 0;
        long double da = 0, db = 0;
        // The first operand is converted first and a failure stops there, so a condition with two
        // bad operands prints one message.
        if (numop(a.c_str(), &fa, &la, &da) < 0 || numop(b.c_str(), &fb, &lb, &db) < 0)
            return CM_FAILED;
        int c;
        // Two integers are compared as integers, which stays exact for large values. If either is
        // floating the other is widened: for 2 and 2.5, da becomes 2 and c is -1, so "<" and "<="
        // are true and "=" is false.
        if (fa || fb) {
            if (!fa)
                da = la;
            if (!fb)
                db = lb;
            c = da < db ? -1 : da > db ? 1 : 0;
        } else {
            c = la < lb ? -1 : la > lb ? 1 : 0;
        }
        switch (ifc) {
        case 8: return c == 0;
        case 9: return c < 0;
        case 10: return c > 0;
        case 27: return c <= 0;
        case 28: return c >= 0;
        default: return c != 0;
        }
    }
    case 54: {
        x = testfld("number or variable name", "?Quantity required\n", &s, xxstring);
        if (x < 0)
            return x;
        int f;
        int64_t n = 0;
        long double d = 0;
        if (numop(brstrip(s), &f, &n, &d) < 0)
            return CM_FAILED;
        // True when this program's version number is at least the one given, not when they are
        // equal.
        return f ? (long double)vernum >= d : vernum >= n;
    }
    case 14:
    case 16:
        bgchk();
        return ifc == 16 ? pflag != 0 : pflag == 0;
    case 15: {
        x = testfld("variable name or constant", "?Quantity required\n", &s, nullptr);
        if (x < 0)
            return x;
        std::string w(s);
        std::string v(32768, '\0');
        char *p = v.data();
        int room = (int)v.size();
        // The field was taken unevaluated so that the evaluation can fail here without failing the
        // command: a reference that cannot be evaluated is simply not numeric.
        if (zzstring(w.c_str(), &p, &room) < 0)
            return 0;
        return chknum(brstrip(v.data())) != 0;
    }
    case 18: {
        int wild = 0;
        x = cmifi("First file", "", &s, &wild, xxstring);
        if (x < 0)
            return x;
        std::string a(s);
        x = cmifi("Second file", "", &s, &wild, xxstring);
        if (x < 0)
            return x;
        std::string b(s);
        const char *d = zfcdat(a.c_str());
        // The first date is copied before zfcdat is called for the second file, and a null result
        // becomes an empty string that the length check rejects.
        std::string da(d ? d : "");
        d = zfcdat(b.c_str());
        std::string db(d ? d : "");
        if (da.size() != 17 || db.size() != 17) {
            qzxprintf("?Failure to get file date\n");
            return CM_FAILED;
        }
        // The stamps have equal length and are compared as text. Files with the same stamp are not
        // newer than each other, so the result is 0 in either order.
        return da > db;
    }
    case 19: return remonly != 0;
    case 20: return alarmdue();
    case 22:
    case 44: return 1;
    case 26: {
        int y = cmkey(iotab, niot, "What", "", xxstring);
        if (y < 0)
            return y;
        switch (y) {
        case 1:
        case 9999: return pflag != 0;
        case 7777: return 0;   // no connection log is kept open between records
        case 8888: return local && ttchk() >= 0;
        // The remaining codes are channel numbers for chkfn; a positive answer means open.
        default: return y < 1000 && chkfn(y) > 0;
        }
    }
    case 31: {
        x = testfld("String or variable", "?String required\n", &s, xxstring);
        if (x < 0)
            return x;
        std::string str(brstrip(s));
        x = testfld("Pattern", "?Pattern required\n", &s, xxstring);
        if (x < 0)
            return x;
        std::string pat(brstrip(s));
        return qzmatch(pat.c_str(), str.c_str(), inpcas[cmdlvl], 0) > 0;
    }
    case 32: return ooflag != 0;
    case 34: {
        int y = cmkey(availtab, navail, "security component", "", xxstring);
        return y < 0 ? y : 0;
    }
    case 35: return asktimedout != 0;
    case 36:
    case 37:
        x = testfld("File or directory name", "?File or directory name required\n", &s,
                    xxstring);
        if (x < 0)
            return x;
        s = brstrip(s);
        // zchki may refuse a directory, so one that grants read access is accepted separately.
        if (ifc == 36)
            return zchki(s) >= 0 || (isdir(s) && access(s, R_OK) == 0);
        return zchko(s) >= 0;
    case 43: return quiet != 0;
    case 47:
        x = testfld("File specification", nullptr, &s, xxstring);
        // A missing file specification makes WILD false instead of failing the command; COMMAND
        // and FLOAT treat an absent word in the same way.
        if (x < 0)
            return x == CM_MISSING ? 0 : x;
        return iswild(brstrip(s)) != 0;
    case 48: return local != 0;
    case 49: {
        x = testfld("Word", nullptr, &s, xxstring);
        if (x < 0)
            return x == CM_MISSING ? 0 : x;
        int y = lookup(cmdtab, brstrip(s), ncmd, nullptr);
        // A lookup result of -2 is accepted along with a row found; other negative results mean
        // the word is no command.
        return y >= 0 || y == -2;
    }
    case 50:
        x = testfld("Number", nullptr, &s, xxstring);
        if (x == CM_MISSING)
            return 0;
        if (x < 0)
            return x;
        return isfloat(brstrip(s), 0) > 0;
    case 51: return inserver != 0;
    case 52: return conchk() > 0;
    case 53: return cmdsrc() > 0 && cmdfil[0] != '\0' && tlevel == 0;
    case 55:
        x = testfld("Array name", nullptr, &s, nullptr);
        if (x == CM_MISSING)
            return CM_INVALID;
        if (x < 0)
            return x;
        // The name was read without evaluation, so that isdeclared can tell an array reference
        // from a variable holding one.
        return isdeclared(s);
    default: return 0;   // the tests of features this program does not have
    }
}

// The value of the collected expression. One that is only a 0 or 1 under parentheses
// and single NOTs, as nearly every condition is, needs no arithmetic parser.
static int boolresult()
{
    const char *p = boolval;
    int nots = 0;
    for (; *p == '(' || *p == '!'; p++)
        if (*p == '!') {
            // Two NOTs in a row are left to evalx: the loop stops on the first, the test below
            // then sees neither digit, and the full expression is evaluated.
            if (p[1] == '!')
                break;
            nots++;
        }
    // strspn equals strlen only when nothing but closing parentheses follows the digit. "(!1)" has
    // one NOT, so the result is 0; "(!(0))" gives 1; "(1&0)" has an operator after the digit and
    // goes to evalx.
    if ((*p == '0' || *p == '1') && std::strspn(p + 1, ")") == std::strlen(p + 1)) {
        // This path does not call evalx, so flags left by an earlier evaluation are cleared here.
        xerror = divbyzero = 0;
        return (*p == '1') != (nots & 1);
    }
    const char *v = evalx(boolval);
    return (int)std::strtol(v ? v : "0", nullptr, 10);
}

// Reads one word per pass and appends to boolval a 1 or 0 for a value, or a sign for an operator;
// boolresult then works out the text. "(5 and not 0)" collects "(1&!0)", which gives 1. Each test
// runs as it is parsed, so both sides of AND and OR are carried out even when the first settles
// the answer, and a COUNT on the right still changes the counter.
int boolexp(int cx)
{
    int depth = 0, opened = 0;
    size_t n = 0;
    ifargs = 0;
    boolval[0] = '\0';
    auto last = [&]() { return n ? boolval[n - 1] : '\0'; };
    auto put = [&](char c) {
        boolval[n++] = c;
        boolval[n] = '\0';
    };
    // The same alternatives for every word of the expression: the field parsers only
    // read them.
    fielddesc kw, nu, fl;
    // The three descriptors are chained from kw to nu to fl, so a word is tried as a keyword, then
    // as a number, then as any field. They are linked by address and must live as long as the
    // loop.
    cmfdbi(&fl, FC_FLD, "", "", "", 0, 0, xxstring, nullptr, nullptr);
    cmfdbi(&nu, FC_NUW, "", "", "", 10, 0, xxstring, nullptr, &fl);
    cmfdbi(&kw, FC_KEY, "Number, numeric-valued variable, Boolean expression, or keyword", "",
           "", nif, 0, xxstring, iftab, &nu);
    for (;;) {
        // Emptied before each word so that the fraction check below cannot pick up text left by
        // the previous one.
        if (atxbuf)
            atxbuf[0] = '\0';
        int x = cmfdb(&kw);
        if (x == CM_MISSING || x == CM_NOALT)
            return CM_INVALID;
        if (x < 0)
            return x;
        int z;
        if (cmresult.fcode == FC_NUW || cmresult.fcode == FC_NUM) {
            // The number field takes a fraction by its integer part (0.5 as 0); the
            // evaluated text it read decides instead, so that only a zero is false.
            if (atxbuf && isfloat(atxbuf, 0) == 2)
                z = floatval != 0;
            else
                z = cmresult.fcode == FC_NUW ? cmresult.wresult != 0 : cmresult.nresult != 0;
        } else if (cmresult.fcode == FC_FLD) {
            // isfloat also sets floatval, which the next statement reads; the call must stay ahead
            // of it. Text that is no number ends the condition with CM_INVALID.
            if (!isfloat(cmresult.sresult, 0))
                return CM_INVALID;
            z = floatval != 0;
        } else {
            ifc = cmresult.nresult;
            ifargs++;
            switch (ifc) {
            case 5:   // NOT
                // A NOT directly after another cancels it, so "not not 1" collects just "1" and
                // boolval never gets two NOTs side by side.
                if (last() == '!')
                    boolval[--n] = '\0';
                else
                    put('!');
                continue;
            case 40:
                // ifargs already counts this parenthesis, so 1 means it is the first item. At
                // depth 0 only the first item may open one; inside parentheses more may be nested
                // freely.
                if (ifargs > 1 && depth == 0)
                    return CM_INVALID;
                depth++;
                opened = 1;
                put('(');
                continue;
            case 41:
                // A closing parenthesis with none opened is refused before depth is touched.
                if (!opened || --depth < 0)
                    return CM_INVALID;
                put(')');
                // Closing the outermost parenthesis ends the condition, and what follows on the
                // line is left for the command to parse.
                if (depth == 0)
                    return boolresult();
                continue;
            case 38:
            case 39:
                // AND and OR are allowed only inside parentheses and only after a value or a
                // closing parenthesis. Without parentheses the condition is over after its first
                // value, so an operator could not be reached there.
                if (depth == 0 || !(std::isdigit((unsigned char)last()) || last() == ')'))
                    return CM_INVALID;
                put(ifc == 38 ? '&' : '|');
                continue;
            default:
                z = iftest1(cx);
                // A negative result is a parser status, not a truth value. It is returned
                // unchanged and the text collected so far is dropped.
                if (z < 0)
                    return z;
            }
        }
        ifargs++;
        put(z ? '1' : '0');
        if (n > 1022) {
            qzxprintf("?Boolean expression too long");
            return CM_FAILED;
        }
        // Without parentheses the first value completes the condition; with them the loop runs on
        // until the closing case above returns.
        if (!opened || depth == 0)
            break;
    }
    return boolresult();
}

// "hh[:mm[:ss]]" to seconds past midnight: -1 malformed, -3 empty.
long tod2sec(const char *t)
{
    if (!t || !*t)
        return -3;
    // Takes one or two digits and leaves t at the next character. A third digit is not consumed,
    // so in "1:234" the caller finds the 4 where a colon or the end must be and returns -1.
    auto part = [&](long *v, int max) {
        if (!std::isdigit((unsigned char)*t))
            return false;
        *v = *t++ - '0';
        if (std::isdigit((unsigned char)*t))
            *v = *v * 10 + (*t++ - '0');
        return max < 0 || *v <= max;
    };
    long h = 0, m = 0, sec = 0;
    if (!std::isdigit((unsigned char)*t))
        return -1;
    h = 0;
    while (std::isdigit((unsigned char)*t)) {
        // Checked before the multiplication, so neither h * 10 nor the later h * 3600 can
        // overflow. Hours have no limit of 24: "36" gives 129600.
        if (h > LONG_MAX / 36000 - 100)   // the seconds (and a day more) would not fit
            return -1;
        h = h * 10 + (*t++ - '0');
    }
    if (*t == ':') {
        t++;
        if (!part(&m, 60))
            return -1;
        if (*t == ':') {
            t++;
            if (!part(&sec, 60))
                return -1;
            // Blanks and control characters may follow the seconds, but nothing may follow a time
            // that ends at the hours or minutes. The unsigned cast makes bytes above 127 count as
            // text and not as negative values below 32.
            while (*t) {
                if ((unsigned char)*t > 32)
                    return -1;
                t++;
            }
        } else if (*t) {
            return -1;
        }
    } else if (*t) {
        return -1;
    }
    // Parts not given stay 0: "1:30" gives 3600 + 1800 = 5400.
    return h * 3600 + m * 60 + sec;
}
