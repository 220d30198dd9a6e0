// Line input and output, and reading packets off the line.
#include "sys/line.h"

// PENDING: line I/O comes with the line issue; with no line every write and read fails.
int ttol(const unsigned char *, int) { return -3; }
int ttinl(unsigned char *, int, int, int, int, int) { return -3; }

// PENDING: line input comes with the line issue; no line is open until then.
int ttchk() { return -2; }
// PENDING: waiting on a descriptor comes with the line issue; never readable until then.
int ttwait(int, int) { return 0; }

int ttinctimo = 0;
// PENDING: line input comes with the line issue; no line is open until then.
int ttinc(int) { return -2; }
// PENDING: line output comes with the line issue; with no line the byte is not written.
int ttoc(char) { return -1; }
// PENDING: the held-input ring comes with the line issue; there is nothing to empty.
void le_init() {}

// PENDING: discarding line input comes with the line issue; there is no input to discard yet.
int ttflui() { return 0; }
