// Built-in function calls: cutting the call out of the text, evaluating its arguments,
// the function table, handing over to the function's family, and the error texts and
// console messages of failing functions.
#include "interp/functions.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "settings/set.h"
#include "sys/console.h"
#include "core/logs.h"
#include "core/strings.h"
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

char fnval[FNVALSIZ];

// Sorted by name; short forms (KW_ABBREV) only make an abbreviation unique.
const kwentry fnctab[] = {
    {"_eof", FN_ZEOF, 0},
    {"_errmsg", FN_ZERRMSG, 0},
    {"_getblock", FN_ZGETBLOCK, 0},
    {"_getchar", FN_ZGETCHAR, 0},
    {"_getline", FN_ZGETLINE, 0},
    {"_handle", FN_ZHANDLE, 0},
    {"_line", FN_ZLINE, 0},
    {"_pos", FN_ZPOS, 0},
    {"_putblock", FN_ZPUTBLOCK, 0},
    {"_putchar", FN_ZPUTCHAR, 0},
    {"_putline", FN_ZPUTLINE, 0},
    {"_status", FN_ZSTATUS, 0},
    {"aaconvert", FN_AACONVERT, 0},
    {"absolute", FN_ABSOLUTE, 0},
    {"addr2name", FN_ADDR2NAME, KW_HIDDEN},
    {"addrtoname", FN_ADDR2NAME, KW_HIDDEN},
    {"arraylook", FN_ARRAYLOOK, 0},
    {"b64decode", FN_B64DECODE, 0},
    {"b64encode", FN_B64ENCODE, 0},
    {"basename", FN_BASENAME, 0},
    {"break", FN_BREAK, 0},
    {"ca", FN_CAPITALIZE, KW_HIDDEN | KW_ABBREV},
    {"cap", FN_CAPITALIZE, KW_HIDDEN | KW_ABBREV},
    {"capitalize", FN_CAPITALIZE, 0},
    {"caps", FN_CAPITALIZE, KW_HIDDEN},
    {"character", FN_CHARACTER, 0},
    {"checksum", FN_CHECKSUM, 0},
    {"cmdstack", FN_CMDSTACK, 0},
    {"cmpdates", FN_CMPDATES, 0},
    {"code", FN_CODE, 0},
    {"command", FN_COMMAND, 0},
    {"contents", FN_CONTENTS, 0},
    {"count", FN_COUNT, 0},
    {"crc16", FN_CRC16, 0},
    {"cvtdate", FN_CVTDATE, 0},
    {"date", FN_DATE, 0},
    {"day", FN_DAY, 0},
    {"dayofyear", FN_DAYOFYEAR, 0},
    {"definition", FN_DEFINITION, 0},
    {"delta2secs", FN_DELTA2SECS, 0},
    {"deltatosecs", FN_DELTA2SECS, KW_HIDDEN},
    {"dialconvert", FN_DIALCONVERT, 0},
    {"diffdates", FN_DIFFDATES, 0},
    {"dimension", FN_DIMENSION, 0},
    {"dir", FN_DIRECTORIES, KW_HIDDEN | KW_ABBREV},
    {"dire", FN_DIRECTORIES, KW_HIDDEN | KW_ABBREV},
    {"direc", FN_DIRECTORIES, KW_HIDDEN | KW_ABBREV},
    {"direct", FN_DIRECTORIES, KW_HIDDEN | KW_ABBREV},
    {"directo", FN_DIRECTORIES, KW_HIDDEN | KW_ABBREV},
    {"director", FN_DIRECTORIES, KW_HIDDEN | KW_ABBREV},
    {"directories", FN_DIRECTORIES, 0},
    {"directory", FN_DIRECTORIES, KW_HIDDEN},
    {"dirname", FN_DIRNAME, 0},
    {"dos2unixpath", FN_DOS2UNIXPATH, 0},
    {"dostounixpath", FN_DOS2UNIXPATH, KW_HIDDEN},
    {"doy", FN_DAYOFYEAR, KW_HIDDEN},
    {"doy2date", FN_DOY2DATE, 0},
    {"doytodate", FN_DOY2DATE, KW_HIDDEN},
    {"emailaddress", FN_EMAILADDRESS, 0},
    {"errstring", FN_ERRSTRING, 0},
    {"evaluate", FN_EVALUATE, 0},
    {"execute", FN_EXECUTE, 0},
    {"files", FN_FILES, 0},
    {"fpabsolute", FN_FPABSOLUTE, 0},
    {"fpadd", FN_FPADD, 0},
    {"fpcosine", FN_FPCOSINE, 0},
    {"fpdivide", FN_FPDIVIDE, 0},
    {"fpexp", FN_FPEXP, 0},
    {"fpint", FN_FPINT, 0},
    {"fplog10", FN_FPLOG10, 0},
    {"fplogn", FN_FPLOGN, 0},
    {"fpmaximum", FN_FPMAXIMUM, 0},
    {"fpminimum", FN_FPMINIMUM, 0},
    {"fpmodulus", FN_FPMODULUS, 0},
    {"fpmultiply", FN_FPMULTIPLY, 0},
    {"fpraise", FN_FPRAISE, 0},
    {"fpround", FN_FPROUND, 0},
    {"fpsine", FN_FPSINE, 0},
    {"fpsqrt", FN_FPSQRT, 0},
    {"fpsubtract", FN_FPSUBTRACT, 0},
    {"fptangent", FN_FPTANGENT, 0},
    {"function", FN_FUNCTION, 0},
    {"getpidinfo", FN_GETPIDINFO, 0},
    {"hex2ip", FN_HEX2IP, 0},
    {"hextoip", FN_HEX2IP, KW_HIDDEN},
    {"hex2n", FN_HEX2N, KW_HIDDEN},
    {"hexify", FN_HEXIFY, 0},
    {"index", FN_INDEX, 0},
    {"ip2hex", FN_IP2HEX, 0},
    {"iptohex", FN_IP2HEX, KW_HIDDEN},
    {"ipaddress", FN_IPADDRESS, 0},
    {"jdate", FN_DAYOFYEAR, KW_HIDDEN},
    {"join", FN_JOIN, 0},
    {"keywordvalue", FN_KEYWORDVALUE, 0},
    {"kwvalue", FN_KEYWORDVALUE, KW_HIDDEN},
    {"left", FN_LEFT, 0},
    {"length", FN_LENGTH, 0},
    {"literal", FN_LITERAL, 0},
    {"longpathname", FN_PATHNAME, KW_HIDDEN},
    {"lop", FN_LOP, 0},
    {"lopx", FN_LOPX, 0},
    {"lower", FN_LOWER, 0},
    {"lpad", FN_LPAD, 0},
    {"ltrim", FN_LTRIM, 0},
    {"maximum", FN_MAXIMUM, 0},
    {"minimum", FN_MINIMUM, 0},
    {"mjd", FN_MJD, 0},
    {"mjd2date", FN_MJD2DATE, 0},
    {"mjdtodate", FN_MJD2DATE, KW_HIDDEN},
    {"modulus", FN_MODULUS, 0},
    {"n2hex", FN_N2HEX, KW_HIDDEN},
    {"n2octal", FN_N2OCTAL, KW_HIDDEN},
    {"n2time", FN_N2TIME, 0},
    {"name2addr", FN_NAME2ADDR, KW_HIDDEN},
    {"nday", FN_NDAY, 0},
    {"nextfile", FN_NEXTFILE, 0},
    {"ntime", FN_NTIME, 0},
    {"ntohex", FN_N2HEX, KW_HIDDEN},
    {"ntooctal", FN_N2OCTAL, KW_HIDDEN},
    {"ntotime", FN_N2TIME, KW_HIDDEN},
    {"oct2n", FN_OCT2N, KW_HIDDEN},
    {"octton", FN_OCT2N, KW_HIDDEN},
    {"pathname", FN_PATHNAME, 0},
    {"pattern", FN_PATTERN, 0},
    {"permissions", FN_PERMISSIONS, 0},
    {"pictureinfo", FN_PICTUREINFO, 0},
    {"radix", FN_RADIX, 0},
    {"random", FN_RANDOM, 0},
    {"rawcommand", FN_RAWCOMMAND, 0},
    {"rdirectories", FN_RDIRECTORIES, 0},
    {"rep", FN_REPEAT, KW_HIDDEN | KW_ABBREV},
    {"repeat", FN_REPEAT, 0},
    {"replace", FN_REPLACE, 0},
    {"reverse", FN_REVERSE, 0},
    {"rfiles", FN_RFILES, 0},
    {"right", FN_RIGHT, 0},
    {"rindex", FN_RINDEX, 0},
    {"rpad", FN_RPAD, 0},
    {"rsearch", FN_RSEARCH, 0},
    {"search", FN_SEARCH, 0},
    {"sexpression", FN_SEXPRESSION, 0},
    {"shortpathname", FN_PATHNAME, KW_HIDDEN},
    {"size", FN_SIZE, 0},
    {"span", FN_SPAN, 0},
    {"split", FN_SPLIT, 0},
    {"stripb", FN_STRIPB, 0},
    {"stripn", FN_STRIPN, 0},
    {"stripx", FN_STRIPX, 0},
    {"su", FN_SUBSTRING, KW_HIDDEN | KW_ABBREV},
    {"sub", FN_SUBSTRING, KW_HIDDEN | KW_ABBREV},
    {"subs", FN_SUBSTRING, KW_HIDDEN | KW_ABBREV},
    {"subst", FN_SUBSTRING, KW_HIDDEN | KW_ABBREV},
    {"substitute", FN_SUBSTITUTE, 0},
    {"substring", FN_SUBSTRING, 0},
    {"tablelook", FN_TABLELOOK, 0},
    {"time", FN_TIME, 0},
    {"tod2secs", FN_NTIME, KW_HIDDEN},
    {"todtosecs", FN_NTIME, KW_HIDDEN},
    {"trim", FN_TRIM, 0},
    {"unhexify", FN_UNHEXIFY, 0},
    {"unix2dospath", FN_UNIX2DOSPATH, 0},
    {"unixtodospath", FN_UNIX2DOSPATH, KW_HIDDEN},
    {"untabify", FN_UNTABIFY, 0},
    {"upper", FN_UPPER, 0},
    {"utcdate", FN_UTCDATE, 0},
    {"verify", FN_VERIFY, 0},
    {"word", FN_WORD, 0},
};
const int nfuncs = (int)(sizeof fnctab / sizeof fnctab[0]);

// ---------------------------------------------------------------- families

using fnfamily = int (*)(fncall &);

static constexpr int fnfloat[] = {FN_FPADD, FN_FPSUBTRACT, FN_FPMULTIPLY, FN_FPDIVIDE,
    FN_FPEXP, FN_FPLOGN, FN_FPLOG10, FN_FPRAISE, FN_FPSQRT, FN_FPABSOLUTE, FN_FPMODULUS,
    FN_FPMAXIMUM, FN_FPMINIMUM, FN_FPINT, FN_FPROUND, FN_FPSINE, FN_FPCOSINE, FN_FPTANGENT};
static constexpr int fntext[] = {FN_LENGTH, FN_LOWER, FN_UPPER, FN_CAPITALIZE, FN_REVERSE,
    FN_REPEAT, FN_LPAD, FN_RPAD, FN_SUBSTRING, FN_LEFT, FN_RIGHT, FN_CHARACTER, FN_CODE,
    FN_REPLACE, FN_TRIM, FN_LTRIM, FN_STRIPB, FN_STRIPN, FN_STRIPX, FN_LOP, FN_LOPX,
    FN_SUBSTITUTE, FN_UNTABIFY};
static constexpr int fnsearch[] = {FN_INDEX, FN_RINDEX, FN_COUNT, FN_SEARCH, FN_RSEARCH,
    FN_PATTERN, FN_VERIFY, FN_SPAN, FN_BREAK, FN_WORD, FN_SPLIT, FN_IPADDRESS,
    FN_KEYWORDVALUE, FN_EMAILADDRESS};
static constexpr int fninteger[] = {FN_EVALUATE, FN_MAXIMUM, FN_MINIMUM, FN_MODULUS,
    FN_ABSOLUTE, FN_RANDOM, FN_N2HEX, FN_N2OCTAL, FN_HEX2N, FN_OCT2N, FN_RADIX, FN_HEXIFY,
    FN_UNHEXIFY, FN_B64ENCODE, FN_B64DECODE, FN_CHECKSUM, FN_CRC16, FN_HEX2IP, FN_IP2HEX};
static constexpr int fndatetime[] = {FN_DAY, FN_NDAY, FN_TIME, FN_NTIME, FN_N2TIME,
    FN_CVTDATE, FN_DAYOFYEAR, FN_DOY2DATE, FN_MJD, FN_MJD2DATE, FN_UTCDATE, FN_CMPDATES,
    FN_DIFFDATES, FN_DELTA2SECS};
// \fdate is a file's modification date.
static constexpr int fnfiles[] = {FN_DATE, FN_NEXTFILE, FN_FILES, FN_SIZE, FN_PATHNAME,
    FN_BASENAME, FN_DIRNAME, FN_RFILES, FN_DIRECTORIES, FN_RDIRECTORIES, FN_PERMISSIONS,
    FN_DOS2UNIXPATH, FN_UNIX2DOSPATH, FN_PICTUREINFO};
static constexpr int fnvars[] = {FN_DEFINITION, FN_CONTENTS, FN_DIMENSION, FN_ARRAYLOOK,
    FN_TABLELOOK, FN_JOIN, FN_AACONVERT, FN_EXECUTE, FN_FUNCTION, FN_SEXPRESSION,
    FN_CMDSTACK};
static constexpr int fnsystem[] = {FN_COMMAND, FN_RAWCOMMAND, FN_ERRSTRING, FN_GETPIDINFO,
    FN_DIALCONVERT, FN_ADDR2NAME, FN_NAME2ADDR, FN_ZSTATUS, FN_ZPOS, FN_ZEOF, FN_ZHANDLE,
    FN_ZGETCHAR, FN_ZGETLINE, FN_ZGETBLOCK, FN_ZPUTCHAR, FN_ZPUTLINE, FN_ZPUTBLOCK,
    FN_ZLINE, FN_ZERRMSG};

// The functions that fail with MISSING_ARG when no argument is left.
static constexpr int fnneedarg[] = {FN_MAXIMUM, FN_MINIMUM, FN_MODULUS, FN_EVALUATE,
    FN_EXECUTE, FN_DEFINITION, FN_CHARACTER, FN_CODE, FN_DATE, FN_SIZE, FN_PATHNAME,
    FN_BASENAME, FN_COMMAND, FN_RAWCOMMAND, FN_N2HEX, FN_N2OCTAL, FN_DIRNAME,
    FN_ERRSTRING, FN_DIMENSION, FN_DIALCONVERT, FN_DOY2DATE, FN_MJD2DATE, FN_N2TIME,
    FN_PERMISSIONS, FN_ARRAYLOOK, FN_TABLELOOK, FN_ABSOLUTE, FN_FPADD, FN_FPSUBTRACT,
    FN_FPMULTIPLY, FN_FPDIVIDE, FN_FPEXP, FN_FPLOGN, FN_FPLOG10, FN_FPRAISE, FN_FPSQRT,
    FN_FPABSOLUTE, FN_FPMODULUS, FN_FPINT, FN_FPROUND, FN_FPSINE, FN_FPCOSINE,
    FN_FPTANGENT, FN_AACONVERT, FN_JOIN, FN_ADDR2NAME, FN_NAME2ADDR, FN_DELTA2SECS,
    FN_EMAILADDRESS};

struct fnrow {
    fnfamily family = nullptr;
    bool needarg = false;
};

static constexpr auto fnrows = [] {
    std::array<fnrow, FN_CODES> t{};
    auto put = [&t](const auto &codes, fnfamily f) {
        for (int c : codes)
            t[c].family = f;
    };
    put(fntext, fn_text);
    put(fnsearch, fn_search);
    put(fninteger, fn_integer);
    put(fnfloat, fn_float);
    put(fndatetime, fn_datetime);
    put(fnfiles, fn_files);
    put(fnvars, fn_vars);
    put(fnsystem, fn_system);
    for (int c : fnneedarg)
        t[c].needarg = true;
    return t;
}();

// ---------------------------------------------------------------- shared helpers

int fnset(fncall &f, const char *s, long long n)
{
    if (!s)
        s = "";
    if (n < 0)
        n = (long long)std::strlen(s);
    if (n > FNRESMAX)
        n = FNRESMAX;
    std::memmove(fnval, s, (size_t)n);
    fnval[n] = '\0';
    f.value = fnval;
    return 0;
}

int fnrefuse(fncall &f)
{
    fnsuccess = 0;
    return fnset(f, "");
}

int fnsetnum(long long v)
{
    snprintf(fnval, sizeof fnval, "%lld", v);
    return 0;
}

static void errtext(const char *kind, const char *name)
{
    snprintf(fnval, sizeof fnval, "<ERROR:%s:\\f%s()>", kind, name ? name : "");
}

int fnfail(fncall &f, const char *kind)
{
    fnval[0] = '\0';
    if (fndiags)
        errtext(kind, f.name);
    f.value = fnval;
    return -1;
}

int fnerrval(fncall &f, const char *kind)
{
    fnfail(f, kind);
    return 0;
}

void evalerr(const char *name)
{
    if (fndiags)
        errtext(divbyzero ? "DIVIDE_BY_ZERO" : "ARG_NOT_NUMERIC", name);
}

int fnevalfail(fncall &f)
{
    fnval[0] = '\0';
    evalerr(f.name);
    f.value = fnval;
    return -1;
}

const char *fnarith(const char *s)
{
    if (!s || !*s)
        return "";
    return evalx(s);
}

int fncase()
{
    return inpcas[cmdlvl];
}

int fnarraydes(const char *s)
{
    if (!s)
        return 0;
    char buf[17];
    qzstrncpy(buf, s, (int)sizeof buf);
    const char *p = buf;
    if (*p == '\\')
        p++;
    if (*p++ != '&')
        return 0;
    int c = (unsigned char)*p++;
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    if (!((c >= 'a' && c <= 'z') || c == '_' || c == '@'))
        return 0;
    if (*p == '[' && p[1] == ']')
        p += 2;
    return *p ? 0 : c;
}

// ---------------------------------------------------------------- the call

namespace {

constexpr int FNNAMEL = 4096;   // the longest name taken from the text
constexpr int FNNAMEV = 63;     // the longest evaluated name

// The work space of one call in progress: argument buffers and the pieces of the
// argument list, kept for the next call at the same depth (an argument may call a
// function in turn).
struct fnargs {
    std::unique_ptr<char[]> buf[FNMAXARGS];
    std::vector<std::string> pieces;
    std::string raw, cur;
    // Buffer i, allocated on first use; null when memory is short.
    char *get(int i)
    {
        if (!buf[i])
            buf[i].reset(new (std::nothrow) char[FNARGSIZ]);
        return buf[i].get();
    }
};
slotpool<fnargs> fnwork;

}   // namespace

// Strips blanks and tabs at both ends and one enclosing pair of braces.
static std::string argtrim(const std::string &raw)
{
    size_t b = raw.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    size_t e = raw.find_last_not_of(" \t");
    std::string a = raw.substr(b, e - b + 1);
    if (a.size() >= 2 && a.front() == '{' && a.back() == '}')
        a = a.substr(1, a.size() - 2);
    return a;
}

// How a call ends: the failure rules (error text, console message, fnsuccess).
static const char *fnfinish(int rc, fncall &f)
{
    if (rc >= 0) {
        if (!f.value)
            f.value = fnval;
        return f.value;
    }
    const char *v = f.value ? f.value : fnval;
    if (fndiags) {
        size_t n = std::strlen(v);
        if (n == 0)
            errtext("UNKNOWN", f.name);
        else if (v[0] != '<' && v[n - 1] != '>')
            errtext("BAD_ARG", f.name);
        else if (v != fnval)
            qzstrncpy(fnval, v, (int)sizeof fnval);
    }
    if (fnerror)
        fnsuccess = 0;
    if (!fndiags)
        return "";
    qzxprintf("?%s\n", fnval);
    return fnval;
}

int fneval(const char *s, const char **next, const char **result)
{
    *result = "";
    if (!s) {
        *next = s;
        return 0;
    }
    const char *p = s;
    std::string name;
    while (*p && *p != '(') {
        if ((int)name.size() < FNNAMEL - 1)
            name += *p;
        p++;
    }

    // The argument list: braces hide everything, parentheses nest, commas at depth 1
    // split until the sixth argument has begun.
    bool closed = false;
    slotuse<fnargs> work(fnwork);
    fnargs &bufs = work.v;
    std::string &raw = bufs.raw;
    std::vector<std::string> &pieces = bufs.pieces;
    raw.clear();
    pieces.clear();
    if (*p == '(') {
        const char *q = ++p;
        int depth = 1, braces = 0;
        std::string &cur = bufs.cur;
        cur.clear();
        for (; *q; q++) {
            char c = *q;
            if (braces) {
                if (c == '{')
                    braces++;
                else if (c == '}')
                    braces--;
            } else if (c == '{') {
                braces++;
            } else if (c == '(') {
                depth++;
            } else if (c == ')') {
                if (--depth == 0) {
                    closed = true;
                    break;
                }
            } else if (c == ',' && depth == 1 && pieces.size() < FNMAXARGS - 1) {
                pieces.push_back(cur);
                cur.clear();
                continue;
            }
            cur += c;
        }
        raw.assign(p, q);
        pieces.push_back(cur);
        p = closed ? q + 1 : q;
    }
    *next = p;

    // The name may itself be built from variables.
    {
        char nbuf[FNNAMEV + 1];
        char *dp = nbuf;
        int room = FNNAMEV;
        if (zzstring(name.c_str(), &dp, &room) >= 0)
            name.assign(nbuf, std::strlen(nbuf));
    }
    if (name.empty())
        return 0;
    debug(F110, "fneval", name.c_str(), 0);

    fncall f{};
    f.name = name.c_str();
    int idx = -1;
    int code = lookup(fnctab, name.c_str(), nfuncs, &idx);
    if (code < 0) {
        *result = fnfinish(fnfail(f, code == -1 ? "NO_SUCH_FUNCTION"
                                     : code == -2 ? "NAME_AMBIGUOUS"
                                                  : "LOOKUP_FAILURE"), f);
        return 0;
    }
    f.code = code;
    f.name = fnctab[idx].kwd;
    if (!closed) {
        *result = fnfinish(fnfail(f, "MISSING_ARG"), f);
        return 0;
    }
    fnval[0] = '\0';
    if (code == FN_LITERAL) {
        qzstrncpy(fnval, raw.c_str(), FNRESMAX + 1);
        *result = fnval;
        return 0;
    }
    while (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();

    int n = (int)pieces.size();
    if (code == FN_CONTENTS) {
        // Works on its raw argument: nothing is evaluated.
        if (n > 0) {
            if (!bufs.get(0))
                return -1;
            qzstrncpy(bufs.buf[0].get(), pieces[0].c_str(), FNARGSIZ);
            f.arg[0] = bufs.buf[0].get();
            f.argn = 1;
        }
    } else {
        for (int i = 0; i < n; i++) {
            if (!bufs.get(i)) {
                *result = fnfinish(fnfail(f, "MALLOC_FAILURE"), f);
                return 0;
            }
            char *dp = bufs.buf[i].get();
            *dp = '\0';
            int room = FNARGSIZ - 1;
            std::string a = argtrim(pieces[i]);
            if (zzstring(a.c_str(), &dp, &room) < 0) {
                *result = fnfinish(fnfail(f, "ARG_EVAL_FAILURE"), f);
                return 0;
            }
            f.arg[i] = bufs.buf[i].get();
        }
        while (n > 0 && !*f.arg[n - 1])
            f.arg[--n] = nullptr;
        f.argn = n;
        if (n == 0 && fnrows[code].needarg) {
            *result = fnfinish(fnfail(f, "MISSING_ARG"), f);
            return 0;
        }
    }

    fnval[0] = '\0';
    f.value = fnval;
    fnfamily fam = code >= 0 && code < FN_CODES ? fnrows[code].family : nullptr;
    int rc = fam ? fam(f) : fnfail(f, "INTERNAL_ERROR");
    const char *v = fnfinish(rc, f);
    // The value must outlive the argument buffers it may point into.
    if (v != fnval && *v) {
        const char *src = v;
        if (src >= fnval && src < fnval + sizeof fnval)
            std::memmove(fnval, src, std::strlen(src) + 1);
        else
            qzstrncpy(fnval, src, FNRESMAX + 1);
        v = fnval;
    }
    *result = v;
    return 0;
}

int fnnum(const fncall &f, int i, long long dflt, long long *v, int how)
{
    if (!f.has(i)) {
        *v = dflt;
        return 0;
    }
    const char *t = fnarith(f.arg[i]);
    if (!(how == FN_DIGITS ? rdigits(t) : chknum(t)))
        return -1;
    *v = std::strtoll(t, nullptr, 10);
    return 0;
}
