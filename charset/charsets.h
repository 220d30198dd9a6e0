// Character sets as the rest of the program sees them.
#pragma once
#include "cmd/parser.h"

void initcsets();
extern int fcharset;       // current file character set
extern int tcharset;       // current transfer character set
extern int language;

extern const kwentry fcstab[];   // file character sets
extern int nfilc;
