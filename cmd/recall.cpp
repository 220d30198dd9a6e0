// Command recall and the parser state stack.
#include "cmd/parser.h"

char **recall = nullptr;
int cm_recall = 10, rlast = -1, current = -1, last_recall = -1, on_recall = 1, in_recall = 0;
int newcmd = 0, no_recall = 0, force_add = 0;

// PENDING: command recall is not built yet; there is no recall buffer (1: not made).
int cmrini(int) { return 1; }
void addcmd(const char *) {}     // PENDING: nothing is recorded
void cmaddnext() {}              // PENDING
char *cmgetcmd(const char *) { return nullptr; }   // PENDING
void cmhistory() {}              // PENDING
int savhistory(const char *, int) { return 0; }    // PENDING
int cmpush() { return -1; }      // PENDING: the parser state stack is not built yet
int cmpop() { return -1; }       // PENDING
