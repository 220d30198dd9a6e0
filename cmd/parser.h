// The command parser: keyword tables and lookup, the command buffer and word reader,
// and the typed field parsers every command is made of, with their status codes.
#pragma once
#include "core/limits.h"
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- keyword tables

// One row of a keyword table. Tables are ordered by the lower-cased first letter of
// each row and carry their row count beside them.
struct kwentry {
    const char *kwd;   // the keyword as typed and shown; empty only in a terminating row
    int kwval;         // what it stands for; synonyms and abbreviations share a value
    int flgs;          // KW_ bits below
};

enum {
    KW_HIDDEN = 0x01,     // left out of "?" listings, still matched and completed
    KW_ABBREV = 0x02,     // abbreviation of a later row with the same value
    KW_TOPIC = 0x04,      // completed and listed only for fields that ask for topics
    KW_ARG = 0x08,        // switch takes a value
    KW_NORECALL = 0x10,   // keeps the command out of recall
    KW_SYSTEM = 0x40,     // needs shell access
    KW_CONNECT = 0x80     // makes a connection
};

// Options of the keyword field (cmkey2).
enum {
    KWO_MSG = 1,      // print the failure messages
    KWO_TOPICS = 2,   // accept and list KW_TOPIC rows
    KWO_SWITCH = 4,   // switch field: ends at ":" or "="
    KWO_BREAK = 8     // word mode 4: ends at ":" or "=", "#" and ";" are ordinary
};

// lookup: the row's value (>= 0), -1 no match, -2 ambiguous, -3 empty word or count.
[[nodiscard]] int lookup(const kwentry table[], const char *word, int n, int *idx);
// xlookup: exact whole word only; a matched one-character word is lower-cased in place.
[[nodiscard]] int xlookup(const kwentry table[], char *word, int n, int *idx);
// A well-mixed hash of a table and a word (len bytes), for remembering lookups.
unsigned kwhash(const kwentry *table, const char *word, size_t len);
// rlookup: the text of the first row carrying the value, or null.
const char *rlookup(const kwentry table[], int n, int value);

// The lookup cache of hot words, filled once at start-up, and lookup statistics.
constexpr int LUCACHE = 32;
extern const char *lucmd[LUCACHE];
extern const kwentry *lutab[LUCACHE];
extern int luval[LUCACHE];
extern int luidx[LUCACHE];
extern int lusize;
extern int lucalls, luhits, xxhits, luloop;
// One step of the cache fill: looks the word up in the table and keeps the result in
// the next slot. Returns 0 while slots are left, -1 once the cache is full.
int luadd(const kwentry table[], int n, const char *word);
// The fill of the command-package start-up: the hot words of the loop and condition
// machinery in the command table, IF table, built-in variable and function tables
// (a table not built yet, null or with no rows, is left out). Those tables never
// change, so every later lookup in them is remembered by the word's text.
void luinit(const kwentry *cmdtab, int ncmd, const kwentry *iftab, int nif,
            const kwentry *vartab, int nvars, const kwentry *fnctab, int nfuncs);

// ---------------------------------------------------------------- status codes

// What every field parser and command handler returns when it did not succeed.
enum {
    CM_REPARSE = -1,   // buffer edited back into an earlier field: parse again
    CM_INVALID = -2,   // invalid field, no message printed
    CM_MISSING = -3,   // field missing, or a packet was recognized at the prompt
    CM_EOF = -4,       // end of input
    CM_TOKEN = -5,     // field began with a token character (ask chktok)
    CM_NOALT = -6,     // no alternative of a field chain matched, nothing printed
    CM_FAILED = -9,    // failed, message already printed
    CM_TIMEOUT = -10   // no keystroke within timelimit seconds
};

// ---------------------------------------------------------------- buffers

// CMDBL, CMDBUFSIZ, ATMBL and ATMBUFSIZ are in core/limits.h.
constexpr int PROMPTL = 1023;           // usable characters of the prompt
constexpr int PROMPTSIZ = PROMPTL + 5;
constexpr int CMDEFAULTSIZ = 1024;      // the word field's default
constexpr int PPVNAMSIZ = 25;           // the keyword as typed before evaluation

extern char *cmdbuf;    // the command being parsed
extern char *savbuf;    // a command set aside to be parsed next; empty when none
extern char *atmbuf;    // the current field
extern char *atxbuf;    // the current field after the string processor
extern char *atybuf;    // scratch copy of a field re-made from itself
extern char *filbuf;    // work buffer of the file-name field
extern char cmprom[PROMPTSIZ];   // prompt as shown
extern char cmprxx[PROMPTSIZ];   // prompt as set
extern char cmdefault[CMDEFAULTSIZ];
extern int atxn;        // room given to the string processor for atxbuf

// Positions in cmdbuf.
extern char *bp;        // end of what has been read (a NUL follows)
extern char *pp;        // start of the field being read
extern char *np;        // start of the next field
extern char *cmbptr;    // copy of np for other subsystems

// ---------------------------------------------------------------- parser state

extern int cc;          // length of the text in atmbuf
extern int inword;      // inside a field
extern int cmflgs;      // how the last field ended (see gtword), -5 after a reset
extern int cmfsav, ungw;
extern int crflag, qmflag, esflag;
extern int brkchar;     // character that ended the last field: blank, ":" or "="
extern int swarg;       // a switch was completed with ":"
extern int blocklvl, linebegin;
extern int pushc;       // one pushed-back keyboard character, 0 none
extern int dpx;         // echo typed characters
extern int echostars;   // echo this character instead (password entry), 0 none
extern int askflag;     // a question is being answered
extern int quoting;     // backslash quoting
extern int cmfldflgs;   // bit 1: fields grouped with "(" ")" instead of "{" "}"
extern int timelimit;   // seconds to wait for a keystroke, 0 for ever
extern int cmdmsk;      // mask of each typed byte
extern int psetf;       // a prompt has been set
extern int tt_bell;     // ring the bell on errors and failed completion
extern int keepallchars;   // a field evaluated into itself keeps line ends too
extern char *lastfile;  // last file name parsed by a file field (Ctrl-K)

// Command recall bookkeeping (recall.cpp).
extern int newcmd, no_recall, force_add;

// ---------------------------------------------------------------- the reader

// The string processor through which fields pass (the backslash evaluator, or null):
// writes the expansion at *dest, leaves *dest on its NUL and lowers *room; 0 or -1.
using xstrfn = int (*)(const char *s, char **dest, int *room);

[[nodiscard]] int cmsetup();   // allocates the buffers once: 0, -1 on failure
void cmini(int echo);          // starts a new command
void cmres();                  // resets the field pointers for a (re)parse
void cmforget();               // the buffer was changed behind the word reader
void cmsetp(const char *s);    // sets the prompt
void cmsavp(char *s, int n);   // copies the prompt as set into s (n bytes)
char *cmgetp();
void prompt(xstrfn f);         // shows the prompt
int gtword(int mode);          // next field: 0-4 how it ended, or a status code
bool gtrest(char **text);      // the rest of a buffered command of plain words at once
extern int cmquick;            // the reader's shortcuts for plain buffered words (0: none)
int setatm(char *cp, int fcode);        // one field into atmbuf: length, -1 overflow
bool plainfield(const char *s);         // no backslash, and setatm copies every byte as is
int addbuf(const char *cp);    // appends text and a blank to the command
void ungword();                // the next gtword returns the last field again
void unungw();
int pushcmd(const char *s);    // s (null: the rest of this command) is parsed next
int pushqcmd(const char *s);
char *cmpeek();
int cmgbrk();
int cmdsquo(int x);
int cmdgquo();
int cmdgetc(int timelimit);
int cmdconchk();
void cmdecho(char c, int replacing);
void cmdchardel();
void bleep();                 // rings the bell when tt_bell is on
// A field's time limit has passed: an idle service session ends here, else CM_TIMEOUT.
int cmidle();
// Runs s through the string processor f into atxbuf, emptied first: f's result.
int cmeval(const char *s, xstrfn f);
void untab(char *s);
int test(int x, int m);

// ---------------------------------------------------------------- recall (recall.cpp)

extern char **recall;
extern int cm_recall, rlast, current, last_recall, on_recall, in_recall;
int cmrini(int n);
void addcmd(const char *s);
void cmaddnext();
char *cmgetcmd(const char *pattern);
void cmhistory();
int savhistory(const char *name, int append);
// The command carries a password (LOGIN, USER, /PASSWORD ...): it is kept out of recall,
// LEARN scripts, the debug log and syslog.
bool cmsecret(const char *s);
int cmpush();
int cmpop();

// ---------------------------------------------------------------- keyword fields

extern int cmkwflgs;                  // flags of the row that matched
extern char ppvnambuf[PPVNAMSIZ];     // the word as typed, before evaluation

int cmkey2(const kwentry table[], int n, const char *help, const char *dflt,
           const char *tok, xstrfn f, int opts);
int cmkey(const kwentry table[], int n, const char *help, const char *dflt, xstrfn f);
int cmkeyx(const kwentry table[], int n, const char *help, const char *dflt, xstrfn f);
int cmswi(const kwentry table[], int n, const char *help, const char *dflt, xstrfn f);
int chktok(const char *tlist);
int cmgkwflgs();
int kwdhelp(const kwentry table[], int n, const char *pat, const char *pre,
            const char *post, int off, int xhlp);

// ---------------------------------------------------------------- word, text, number, confirm

int cmfld(const char *help, const char *dflt, char **result, xstrfn f);
int cmtxt(const char *help, const char *dflt, char **result, xstrfn f);
int cmnumw(const char *help, const char *dflt, int radix, int64_t *result, xstrfn f);
int cmnum(const char *help, const char *dflt, int radix, int *result, xstrfn f);
int cmnumfit(int64_t v, int *result);   // v as an int: 0, or -9 after cmnum's message
int cmcfm();
int xxesc(char **s);
int unhex(char c);

// ---------------------------------------------------------------- file fields (file_fields.cpp)

int cmifi2(const char *help, const char *dflt, char **result, int *wild, int opts,
           const char *path, xstrfn f, int dirflg);
int cmifi(const char *help, const char *dflt, char **result, int *wild, xstrfn f);
int cmifip(const char *help, const char *dflt, char **result, int *wild, int d,
           const char *path, xstrfn f);
int cmdir(const char *help, const char *dflt, char **result, xstrfn f);
int cmdirp(const char *help, const char *dflt, char **result, const char *path, xstrfn f);
int cmiofi(const char *help, const char *dflt, char **result, int *wild, xstrfn f);
int cmofi(const char *help, const char *dflt, char **result, xstrfn f);
// The string processor of a word that names files: as a file field evaluates its name,
// only a word holding a variable or function reference goes through the evaluator;
// any other keeps its backslashes for the expander.
int fnamestring(const char *s, char **dest, int *room);
// 1 when the name has no directory part, else 0 (also for a null or empty name).
int hasnopath(const char *name);
// Lists the next n wildcard results in columns (with sel, only those fileselect keeps
// under the DIRECTORY criteria): 1 complete, 0 stopped at the pager, -9 on failure.
int xfilhelp(int n, const char *pre, const char *post, int off, int cmdirflg, int sel,
             const char *after, const char *before, const char *nafter, const char *nbefore,
             int64_t sizelt, int64_t sizegt, int nobackup, int nxlist, char **xlist);
int filhelp(int n, const char *pre, const char *post, int off, int cmdirflg);

// ---------------------------------------------------------------- field chains (alternatives.cpp)

// Field kinds of a chain alternative.
enum {
    FC_NUM = 0,   // number
    FC_OFI = 1,   // output file
    FC_IFI = 2,   // input file or directory
    FC_FLD = 3,   // word
    FC_TXT = 4,   // text
    FC_KEY = 5,   // keyword or switch
    FC_CFM = 6,   // confirmation
    FC_NUW = 8    // wide (64-bit) number
};

struct fielddesc {
    int fcode;                 // FC_ kind
    const char *hlpmsg;        // help text
    const char *dflt;          // default
    const char *sdata;         // tokens (keyword) or search path (file)
    int ndata1;                // radix, row count, file options or cmfldflgs
    int ndata2;                // keyword options or directory mode
    xstrfn spf;                // string processor or null
    const kwentry *kwdtbl;     // keyword table
    fielddesc *nxt;            // next alternative, or null
};

struct fieldresult {
    fielddesc *fdbaddr;   // the alternative that matched, null before a match
    int fcode;            // its kind, -1 before a match
    char *sresult;        // file, word and text kinds
    int nresult;          // keyword value, number or several-matched flag
    int kwflags;          // flags of the matched keyword row
    int64_t wresult;      // wide number
};

extern fieldresult cmresult;
extern int xcmfdb, nomsg;   // an alternative is being tried: stay quiet

void cmfdbi(fielddesc *f, int fcode, const char *help, const char *dflt, const char *sdata,
            int ndata1, int ndata2, xstrfn spf, const kwentry *kwdtbl, fielddesc *nxt);
int cmfdb(fielddesc *f);

// ---------------------------------------------------------------- user queries (queries.cpp)

// The prompt in force, kept while a question is asked and put back on every way out.
struct promptkeep {
    char text[1024 + 1];
    promptkeep() { cmsavp(text, sizeof text); }
    ~promptkeep() { cmsetp(text); }
    promptkeep(const promptkeep &) = delete;
    promptkeep &operator=(const promptkeep &) = delete;
};

// One question of a dialogue: the answer goes into result (len bytes); type 1 echoed text,
// anything else a hidden password.
struct uqitem {
    char *result;
    int len;
    const char *prompt;
    const char *dflt;
    int type;
};
// 0 no, 1 yes or ok, 2 quit, 3 go, or CM_EOF at end of input. Type 0 offers no/ok/yes,
// 1 adds quit, 2 adds go, others both.
int getyesno(const char *question, int type);
int uq_ok(const char *heading, const char *question, int mode);
// A file name (type 1 existing, 2 directory, 3 and 4 output) into buf: 1 or 2, -1 none.
int uq_file(const char *heading, const char *pmt, int type, int unused, const char *dflt,
            char *buf, int size);
int uq_txt(const char *heading, const char *pmt, int kind, int unused, char *buf, int size);
int uq_mtxt(const char *heading, int unused, int count, uqitem *items);
// One line into buf, echoed or hidden (never logged); the empty answer at end of input.
int readtext(const char *pmt, char *buf, int size);
int readpass(const char *pmt, char *buf, int size);
