// The console: terminal modes, reading with a time limit, writing, background and
// job-control state, and its signal handlers.
#include "sys/console.h"

int cgmf = 0, constate = 0, qzxech = 0, escchr = 0, backgrd = 0, jc = 0, sigint_ign = 0;

// PENDING: the console layer is being written; until then it does nothing and reads fail.
int congm() { return -1; }
int concb(char) { return 0; }            // PENDING
int conbin(char) { return 0; }           // PENDING
int conres() { return 0; }               // PENDING
int coninc(int) { return -1; }           // PENDING
int conchk() { return 0; }               // PENDING
int conoc(char) { return -1; }           // PENDING
int conol(const char *) { return -1; }   // PENDING
int conoll(const char *) { return -1; }  // PENDING
int conola(const char *[]) { return -1; }   // PENDING
int conxo(int, const char *) { return -1; } // PENDING
long congspd() { return -1; }            // PENDING
void conbgt(int) {}                      // PENDING
void conint(void (*)(int), void (*)(int)) {}   // PENDING
void connoi() {}                         // PENDING
int psuspend(int) { return -1; }         // PENDING
