// The catalogue of transfer and file character sets.
#include "charset/charsets.h"

int fcharset = 0;
int tcharset = 0;
int language = 0;

// PENDING: the catalogue comes with the character-set issue.
void initcsets() {}
