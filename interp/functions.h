// Built-in functions and variables, and the routines they share.
#pragma once
#include "cmd/parser.h"

void initfloat();   // probes the floating-point format
void deferfloat();  // has the probe made on first use of what it measures instead
void fpready();     // makes a deferred probe now; fp_digits, math_pi and math_e are then set
extern int fp_digits;     // significant digits the formatted output gives correctly
extern int fp_rounding;   // the formatted output rounds its last digit
extern char math_pi[34], math_e[34];
// The text of v in a ring of recent results: places > 0 exactly that many decimals
// (at most as many as the 1024-byte ring holds beside the integer digits), < 0 none,
// 0 as many as are significant (none when rounding).
char *fpformat(double v, int places, int rounding);

// ---------------------------------------------------------------- the calendar
// Text results live in each routine's own buffer until its next call.
extern const kwentry cmonths[];   // "january" 1 ... "december" 12
extern const int ncmonths;
int isleapyear(long y);
long ymd2mjd(long y, long m, long d);              // the Modified Julian Day of a date
void mjd2ymd(long n, int *y, int *m, int *d);      // and back (n within int range)
int mjdwday(long n);                               // its weekday, 0 Sunday ... 6 Saturday
// The day number of "yyyymmdd..." (0 for an empty text, -1 for one that is no date).
int mjd(const char *date);
char *mjd2date(long n);            // "yyyymmdd"
char *zjdate(const char *date);    // "yyyymmdd[ time]" to "yyyyddd[ time]"; "0" empty, "-1" bad
char *jzdate(const char *date);    // and back to "yyyymmdd[ hh:mm:ss]"; "0" empty, "-1" bad
char *qzdate();                    // now, "yyyymmdd hh:mm:ss"
char *zzndate();                   // today, "yyyymmdd"
char *qzgetpid();                  // the process id in decimal
extern char *exedir;               // the program's directory with a trailing "/"
int getexedir();                   // sets exedir, once at start-up

// Runs the built-in function call whose name starts at s (the text just after "\f").
// On return *next points just past the call's closing ")" (or at the end of the text)
// and *result at the function's value (never null; empty when it yields nothing).
// A failing function is not a failing evaluation: its value is its error text (or
// empty with diagnostics off) and it clears `fnsuccess` while SET FUNCTION ERROR is on.
// Returns 0, or -1 when the evaluation that holds the call must fail (no memory).
int fneval(const char *s, const char **next, const char **result);

// The value of the built-in variable name (never null: empty, or its error text).
const char *nvlook(const char *name);
// Counts the reads of \v(filename) and \v(filespec): a file's name, which may come from
// a peer, a server or a directory. A command template compares it around each of its
// references to learn which of them carried such a name, by whatever route.
extern unsigned long namereads;
// 1 when the named variable holds a password: its value is masked in every listing.
int ispwvar(const char *name);
constexpr const char PWMASK[] = "********";
// The home directory with a trailing "/" ("/" when unknown).
const char *homepath();
extern char *myhome;          // the home directory given to the program, else null
// The temporary directory with its "/": SET TEMP-DIRECTORY's, else the first of QZ_TMP,
// TMPDIR, TEMP and TMP that is set, else "/tmp/"; a name too long to keep whole with its
// "/" is passed over.
const char *tmpdirpath();
constexpr int TMPDIRL = 4095;

// ---------------------------------------------------------------- the function table

// Function codes; aliases and short forms share the code of their full name.
enum {
    FN_INDEX = 0, FN_LENGTH = 1, FN_LITERAL = 2, FN_LOWER = 3, FN_MAXIMUM = 4,
    FN_MINIMUM = 5, FN_MODULUS = 6, FN_EVALUATE = 7, FN_SUBSTRING = 8, FN_UPPER = 9,
    FN_REVERSE = 10, FN_REPEAT = 11, FN_EXECUTE = 12, FN_LPAD = 14, FN_RPAD = 15,
    FN_DEFINITION = 16, FN_CONTENTS = 17, FN_NEXTFILE = 18, FN_FILES = 19,
    FN_CHARACTER = 20, FN_RIGHT = 21, FN_CODE = 22, FN_REPLACE = 23, FN_DATE = 24,
    FN_SIZE = 25, FN_RINDEX = 26, FN_VERIFY = 27, FN_IPADDRESS = 28, FN_HEXIFY = 41,
    FN_UNHEXIFY = 42, FN_BREAK = 43, FN_SPAN = 44, FN_TRIM = 45, FN_LTRIM = 46,
    FN_CAPITALIZE = 47, FN_PATHNAME = 50, FN_CHECKSUM = 51, FN_CRC16 = 52,
    FN_BASENAME = 53, FN_COMMAND = 54, FN_RAWCOMMAND = 55, FN_STRIPX = 56, FN_LOP = 57,
    FN_STRIPN = 58, FN_N2HEX = 62, FN_N2OCTAL = 63, FN_RFILES = 64, FN_DIRECTORIES = 65,
    FN_RDIRECTORIES = 66, FN_DIRNAME = 67, FN_RANDOM = 68, FN_WORD = 69, FN_SPLIT = 70,
    FN_ERRSTRING = 75, FN_DIMENSION = 76, FN_CVTDATE = 77, FN_DAYOFYEAR = 78,
    FN_DIALCONVERT = 79, FN_DOY2DATE = 80, FN_MJD = 81, FN_MJD2DATE = 82, FN_DAY = 83,
    FN_NDAY = 84, FN_TIME = 85, FN_NTIME = 86, FN_N2TIME = 87, FN_PERMISSIONS = 88,
    FN_SEARCH = 90, FN_RSEARCH = 91, FN_ARRAYLOOK = 93, FN_TABLELOOK = 94,
    FN_B64ENCODE = 95, FN_B64DECODE = 96, FN_ABSOLUTE = 97, FN_FPADD = 98,
    FN_FPSUBTRACT = 99, FN_FPMULTIPLY = 100, FN_FPDIVIDE = 101, FN_FPEXP = 102,
    FN_FPLOGN = 103, FN_FPLOG10 = 104, FN_FPRAISE = 105, FN_FPSQRT = 106,
    FN_FPABSOLUTE = 107, FN_FPMODULUS = 108, FN_FPMAXIMUM = 109, FN_FPMINIMUM = 110,
    FN_FPINT = 111, FN_FPROUND = 112, FN_FPSINE = 113, FN_FPCOSINE = 114,
    FN_FPTANGENT = 115, FN_ZSTATUS = 116, FN_ZPOS = 117, FN_ZEOF = 118, FN_ZHANDLE = 119,
    FN_ZGETCHAR = 120, FN_ZGETLINE = 121, FN_ZGETBLOCK = 122, FN_ZPUTCHAR = 123,
    FN_ZPUTLINE = 124, FN_ZPUTBLOCK = 125, FN_ZLINE = 126, FN_ZERRMSG = 127, FN_LEFT = 128,
    FN_AACONVERT = 129, FN_STRIPB = 130, FN_PATTERN = 131, FN_HEX2N = 132, FN_OCT2N = 133,
    FN_HEX2IP = 134, FN_IP2HEX = 135, FN_RADIX = 136, FN_JOIN = 137, FN_SUBSTITUTE = 138,
    FN_SEXPRESSION = 139, FN_CMDSTACK = 140, FN_UTCDATE = 141, FN_CMPDATES = 142,
    FN_DIFFDATES = 143, FN_ADDR2NAME = 144, FN_NAME2ADDR = 145, FN_DELTA2SECS = 146,
    FN_DOS2UNIXPATH = 147, FN_UNIX2DOSPATH = 149, FN_KEYWORDVALUE = 151,
    FN_UNTABIFY = 156, FN_LOPX = 157, FN_EMAILADDRESS = 158, FN_PICTUREINFO = 159,
    FN_GETPIDINFO = 160, FN_COUNT = 161, FN_FUNCTION = 162,
    FN_CODES = 163   // one past the highest code
};

extern const kwentry fnctab[];
extern const int nfuncs;
extern const kwentry vartab[];
extern const int nvars;

// ---------------------------------------------------------------- what the families share

constexpr int LASTKWVALSIZ = 256;
extern char lastkwval[LASTKWVALSIZ];   // the keyword of the last \fkeywordvalue
// 1-based position of character c in s; 0 when absent, or c is NUL, or s null or empty.
int qzcindex(int c, const char *s);

constexpr int FNVALSIZ = 32765;   // the shared result buffer
constexpr int FNARGSIZ = 32764;   // one evaluated argument
constexpr int FNRESMAX = 32763;   // the longest result of any function
constexpr int FNMAXARGS = 6;

extern char fnval[FNVALSIZ];

// One call as a function family sees it.
struct fncall {
    int code;
    const char *name;             // the table row found, for error texts
    int argn;                     // arguments left after trailing empty ones are dropped
    char *arg[FNMAXARGS];         // arg[0..argn-1] evaluated; null past argn
    const char *value;            // the result: fnval unless the function points elsewhere

    const char *a(int i) const { return i < argn && arg[i] ? arg[i] : nullptr; }
    bool has(int i) const { return i < argn && arg[i] && *arg[i]; }
};

// A family runs the call and returns 0 (value set) or -1 (failed; fnval holds the error
// text, or is empty).
int fn_text(fncall &f);
int fn_search(fncall &f);
int fn_integer(fncall &f);
int fn_float(fncall &f);
int fn_datetime(fncall &f);
int fn_files(fncall &f);
int fn_vars(fncall &f);
int fn_system(fncall &f);

// The value: s (n characters, or all of it for n < 0, at most FNRESMAX) copied into
// fnval; or a number in decimal. Both return 0.
int fnset(fncall &f, const char *s, long long n = -1);
int fnsetnum(long long v);
// The quiet refusal of a host-sent command's function (apcblocked): no value, no
// message, and the command fails. Returns 0.
int fnrefuse(fncall &f);
// Writes "<ERROR:kind:\fname()>" into fnval while diagnostics are on (else empty) and
// returns -1: the usual way a function fails.
int fnfail(fncall &f, const char *kind);
// The same text as an ordinary value (the function succeeds): returns 0.
int fnerrval(fncall &f, const char *kind);
// The error text of a bad arithmetic argument (DIVIDE_BY_ZERO or ARG_NOT_NUMERIC) into
// fnval while diagnostics are on.
void evalerr(const char *name);
int fnevalfail(fncall &f);        // evalerr and -1
// An arithmetic argument: the value of evalx for a non-empty text, else "".
const char *fnarith(const char *s);
// Argument i as an arithmetic number: dflt when it is absent or empty; the evaluated text
// must pass chknum (how FN_SIGNED) or rdigits (FN_DIGITS). 0, or -1 when it does not.
enum { FN_SIGNED = 0, FN_DIGITS = 1 };
int fnnum(const fncall &f, int i, long long dflt, long long *v, int how);
// The INPUT case flag of the current command level (0: compare letters in any case).
int fncase();
// Parses an array designator &a, \&a, &a[] or \&a[] (first 16 characters; the letter
// folded to lower case): the letter, or 0 when s is none.
int fnarraydes(const char *s);
