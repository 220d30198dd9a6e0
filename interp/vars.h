// Named values of the command language: the macro table (macros, variables and
// associative-array elements), the \%x variables, arguments and arrays.
#pragma once
#include <cstdint>

constexpr int ASLOTS = 28;       // array slots: "_", "@", a..z

struct macrec {
    char *name;        // null in a row not in use
    char *value;
    uint16_t flags;
};

extern macrec *mactab;
extern int nmac;
extern char **toparg;        // top-level arguments (\&_[] while no macro runs)
extern int topargc;

// Array slots: 0 "_", 1 "@", 2..27 "a".."z".
extern char **a_ptr[ASLOTS];
extern int a_dim[ASLOTS];

int macini();
void initmac();
int addmac(const char *name, const char *value);
int delmac(const char *name, int exact);
int mxlook(macrec *table, const char *name, int n);
int addmmac(const char *name, const char *lines[]);

// Arrays.
int arraynam(const char *s, int *c, int *n);
int dclarray(char c, int n);
