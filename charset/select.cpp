// Translation selection.
#include "charset/charsets.h"

// The cells are filled when the byte translators land; an empty cell passes bytes unchanged.
xlbyte xls[MAXTCSETS][MAXFCSETS];
