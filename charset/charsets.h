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
