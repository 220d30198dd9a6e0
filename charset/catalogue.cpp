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

// Settings kept here for their later consumers.
csinfo tcsinfo[MAXTCSETS];
// PENDING: the languages come with the character-set issue; only none.
langinfo langs[] = {{0, "none"}};
const int nlangs = 1;
const kwentry lngtab[] = {{"none", 0, 0}, {"", 0, 0}};
const int nlng = 1;
