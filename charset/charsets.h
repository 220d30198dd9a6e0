// Character sets: the catalogue and the byte translators other subsystems use.
#pragma once

constexpr int MAXTCSETS = 11;   // transfer character sets
constexpr int MAXFCSETS = 50;   // file character sets

extern int fcharset;   // current file character set
extern int language;   // current language for transliteration (0 none)

// A byte translator: one byte (0-255) to one byte.
using xlbyte = int (*)(int);
extern xlbyte xls[MAXTCSETS][MAXFCSETS];   // send matrix [transfer set][file set]; null passes bytes unchanged
