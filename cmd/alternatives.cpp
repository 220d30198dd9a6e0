// Field alternatives: one command position parsed as the first of several kinds of
// field that matches.
#include "cmd/parser.h"

fieldresult cmresult = {nullptr, -1, nullptr, 0, 0, 0};
int xcmfdb = 0, nomsg = 0;
