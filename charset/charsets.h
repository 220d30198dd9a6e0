// Character sets as the rest of the program sees them.
#pragma once
#include "cmd/parser.h"

void initcsets();
extern int fcharset;       // current file character set
extern int tcharset;       // current transfer character set
extern int language;

constexpr int MAXTCSETS = 11;   // transfer character sets
constexpr int MAXFCSETS = 50;   // file character sets

// A byte translator: one byte (0-255) to one byte.
using xlbyte = int (*)(int);
extern xlbyte xls[MAXTCSETS][MAXFCSETS];   // send matrix [transfer set][file set]; null passes bytes unchanged

extern const kwentry fcstab[];   // file character sets
extern int nfilc;

// One character set of the catalogue.
struct csinfo {
    const char *name;
    int size;
    int code;
    const char *designator;   // ISO registration
    int family;
    const char *keyword;
};
extern csinfo fcsinfo[MAXFCSETS];
extern int afcset[MAXFCSETS];    // associated transfer set of each file set, -1 none
extern int axcset[MAXTCSETS];    // associated file set of each transfer set, -1 none
extern const kwentry tcstab[];   // transfer character sets
extern const int ntcs;
void setxlatype(int tcs, int fcs);
int xpnbyte(int c, int csi, int cso, int (*fn)(char));
extern int xlatype;                  // translation in force: 0 none, 1 byte, 2 Japanese, 3 Unicode
extern xlbyte sx, rx;                // byte translators for sending and receiving, null none
extern int cseqtab[MAXTCSETS];       // file set of each transfer set's repertoire, -1 none
int xgnbyte(int outcs, int incs, int (*fn)());   // next translated byte, or a negative code
void zkanjf();                       // resets the sending Kanji converter
int zkanji(int (*fn)());             // next Japanese EUC byte of a file being sent
void xkanjf();                       // resets the receiving Kanji converter
int xkanji(int c, int (*fn)(char));  // one received Japanese EUC byte to the sink: 0, or -1
