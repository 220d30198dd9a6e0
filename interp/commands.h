// Command codes of the top-level command table, the table itself, the
// dispatcher, and the handlers of the commands it carries out itself.
#pragma once
#include "cmd/parser.h"

extern int cmdstats[256];       // times each code was dispatched (slot 0 -1 until the first)
extern const kwentry cmdtab[];
extern const int ncmd;          // rows in use (an empty end row follows)
