// Keyword tables: the one lookup that serves every table (whole word, unique
// abbreviation, distinct codes for ambiguous and no match), exact and reverse lookups,
// and the cache of hot words.
#include "cmd/parser.h"

const char *lucmd[LUCACHE];
const kwentry *lutab[LUCACHE];
int luval[LUCACHE];
int luidx[LUCACHE];
int lusize = 0;
int lucalls = 0, luhits = 0, xxhits = 0, luloop = 0;

// PENDING: keyword lookup is being written; until then no word matches.
int lookup(const kwentry[], const char *, int, int *) { return -1; }
int xlookup(const kwentry[], char *, int, int *) { return -1; }   // PENDING
const char *rlookup(const kwentry[], int, int) { return nullptr; }   // PENDING
int luadd(const kwentry[], int, const char *) { return -1; }   // PENDING
