// Character sets: the catalogue and the current file and transfer sets.
#pragma once
#include "cmd/parser.h"

extern const kwentry fcstab[];   // file character sets
extern int nfilc;
extern int fcharset;       // current file character set
void initcsets();
