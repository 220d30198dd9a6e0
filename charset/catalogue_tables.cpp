// The catalogue records of the character sets.
#include "charset/charsets.h"

// PENDING: the records come with the character-set issue; every set is unnamed until then.
csinfo fcsinfo[MAXFCSETS] = {};
int afcset[MAXFCSETS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int axcset[MAXTCSETS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
const kwentry tcstab[] = {{"", 0, 0}};
const int ntcs = 0;
