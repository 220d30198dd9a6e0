// Translation selection.
#include "charset/charsets.h"

// The cells are filled when the byte translators land; an empty cell passes bytes unchanged.
xlbyte xls[MAXTCSETS][MAXFCSETS];

// PENDING: translation comes with the character-set issue; nothing is translated yet.
void setxlatype(int, int) {}
int xpnbyte(int, int, int, int (*)(char)) { return -1; }
