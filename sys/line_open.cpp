// Opening and closing the communication line.
#include "sys/line.h"

int ttyfd = -1;
char dftty[] = "/dev/tty";
int dfloc = 0;
int dfprty = 0;
int exithangup = 1;
int ttfdflg = 0;
int ttmdm = 0;
int ttnet = 0;
int wasclosed = 0;

// PENDING: the line opener comes with the line issue; no line can be opened yet.
int ttopen(char *, int *, int, int) { return -1; }
int ttclos(int) { return 0; }   // PENDING: nothing is ever open to close
int syscleanup() { return 0; }  // PENDING: restores nothing yet
