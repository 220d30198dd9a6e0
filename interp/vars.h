// Named values of the command language: the macro table (macros, variables and
// associative-array elements), the \%x variables, arguments and arrays.
#pragma once
#include <cstdint>
#include <string>

constexpr int MAC_MAX = 16384;   // rows of the macro table
constexpr int MAXARGLIST = 1024; // words an argument text is split into (DO)
constexpr int GVARS = 128;       // \%x variables, indexed by character
constexpr int ASLOTS = 28;       // array slots: "_", "@", a..z

struct macrec {
    char *name;        // null in a row not in use
    char *value;
    uint16_t flags;
};

extern macrec *mactab;
extern int nmac;
extern int mtchanged;        // change counter of the table
extern char *g_var[GVARS];
extern char **toparg;        // top-level arguments (\&_[] while no macro runs)
extern int topargc;
extern int macargc[];        // \v(argc) of each macro level
extern char varnam[];

// Array slots: 0 "_", 1 "@", 2..27 "a".."z".
extern char **a_ptr[ASLOTS];
extern int a_dim[ASLOTS];
extern int a_link[ASLOTS];

int macini();
void initmac();
int addmac(const char *name, const char *value);
int delmac(const char *name, int exact);
int xdelmac(int x);
// The texts of the macro run at level lvl that were redefined or removed while it ran:
// they were kept for the run, which has ended, and are freed now.
void macretired(int lvl);
int mxlook(macrec *table, const char *name, int n);
int mlook(macrec *table, const char *name, int n);
int mxxlook(macrec *table, const char *name, int n);
int isaa(const char *name);
// 1 when checked host-sent commands may not change name: an "on_" macro.
int onmacblocked(const char *name);
int addmmac(const char *name, const char *lines[]);
int xwords(char *s, int max, char *list[], int lastflag);
int doshift(int n);
void traceval(const char *name, const char *value);

// Arrays and LOCAL.
int xarray(const char *s);
int arraynam(const char *s, int *c, int *n);
int chkarray(int c, int n);
int dclarray(char c, int n);   // refuses n above QZ_MAXARRAYDIM
bool argvector(char **v);      // v is an argument vector that the macro levels own
// The two bounds of the first bracket group of s ([lo], [lo:hi] with a separator from
// sep, which *zsep receives); s is changed in place.  Absent bounds are -1.  0, or -1
// for unbalanced brackets, two separators, or a bound that is no number or does not
// fit an int.
int boundspair(char *s, const char *sep, int *lo, int *hi, char *zsep);
int arraybounds(const char *s, int *lo, int *hi);   // the slot, or -1
// arraybounds with the bounds as 64-bit values, for a caller that must tell a bound
// far out of range from one that is merely absent.
int arraybounds64(const char *s, int64_t *lo, int64_t *hi);
// An array name given through a variable, evaluated once into buf (a backslash before
// "&" is dropped first, so that no element is fetched); empty when it cannot be.
const char *arrayvarname(const char *name, char *buf, int size);
// Frees slot x whole (no vector, dimension 0, links dropped): 0, or -1 for "@" or no slot.
int dstarray(int x);
int pusharray(int c, int n);     // hides an array for LOCAL at the current command level
int addlocal(const char *name);
int dolocal();
void freelocal(int level);
void restorelocals(int level);   // puts back what LOCAL saved at a level being left
// Slot "_" across macro levels.  Whatever a level leaves there (an array it declared or
// resized, a link) is its own and goes when the level ends; what an outer level showed
// comes back.
void showargs(int lvl);   // shows the argument vector of macro level lvl (-1 the top level's)
void keepargs(int lvl);   // a deeper level begins: keeps what level lvl shows
void dropargs();          // releases what the current level left in the slot
void backargs(int lvl);   // level lvl is current again: shows what it kept

// The arithmetic evaluator: the decimal text of the expression's value (in the number
// ring), or an empty text after an error.
char *evala(const char *s);
char *evalx(const char *s);   // evala without messages
extern int x_ifnum;   // a number is expected: the arithmetic evaluator stays quiet
extern int xerror;    // the last evaluation had an error
extern int divbyzero; // the last evaluation divided by zero
// The numeric value of a variable reference or macro name: 0, or -1 when it is no number.
int varval(const char *name, int64_t *value);
// 1 for \%x (*x its character, *z -1), 2 for a declared element \&a[i] (*x, *z), -2 for
// neither, -9 after a message.
int parsevar(const char *s, int *x, int *z);
// A variable name as READ, ASK and FILE take it: "\%a" and "\&a[1]" lose their backslash
// (in name), and a variable reference must pass parsevar. 0 when it may be assigned, -9
// after parsevar's message, -2 for a reference that is not valid (the caller words it).
int cmdvarname(std::string &name);
