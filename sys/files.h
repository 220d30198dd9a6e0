// Files and the thirteen numbered file channels.
#pragma once
#include <cstdint>

// File channels.
enum {
    ZCTERM = 0,   // console
    ZSTDIO = 1,   // standard input and output
    ZIFILE = 2,   // transfer input file
    ZOFILE = 3,   // transfer output file
    ZDFILE = 4,   // debug log
    ZTFILE = 5,   // transaction log
    ZPFILE = 6,   // packet log
    ZSFILE = 7,   // session log
    ZSYSFN = 8,   // command pipe
    ZRFILE = 9,   // READ file
    ZWFILE = 10,  // WRITE file
    ZMFILE = 11,  // print and other output
    ZDIFIL = 12,  // dial and connection log
    ZNFILS = 13
};

struct zattr;   // attributes of a file in transfer (owned by the protocol engine)

int chkfn(int n);
int zopeni(int n, const char *name);
int zopeno(int n, const char *name, struct zattr *attributes, struct zattr *fcb);
int zclose(int n);
int zchin(int n, int *c);
int zxin(int n, char *buf, int x);
int zsinl(int n, char *buf, int x);
int zinfill();
int zchout(int n, int c);
int zsout(int n, const char *s);
int zsoutl(int n, const char *s);
int zsoutx(int n, const char *s, int x);
int zoutdump();
int zfseek(int64_t offset);
