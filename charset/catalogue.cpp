// The catalogue of transfer and file character sets.
#include "charset/charsets.h"

int fcharset = 0;
int tcharset = 0;
int language = 0;

// PENDING: the catalogue comes with the character-set issue.
void initcsets() {}

// PENDING: the file character-set keywords come with the character-set issue.
const kwentry fcstab[] = {{"", 0, 0}};
int nfilc = 0;
