/* A machine to drive: start, data while busy, end, quit; every action leaves a trace. */
#include "core/logs.h"
#include "core/strings.h"

int input();
void trace(const char *what);

%states idle busy
%%
s { trace("start"); BEGIN busy; }
<busy> d { trace("data"); }
<idle> d { trace("stray data"); }
<busy> e { trace("end"); BEGIN idle; return 7; }
q { trace("quit"); return -1; }
. { trace("other"); }
%%
