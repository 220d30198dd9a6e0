// Program entry and the start-up sequence.
#include "core/startup.h"
#include <cstdio>

int qzmain(int, char **)
{
    // PENDING: the start-up sequence and the command loop come with the foundation issue.
    std::fprintf(stderr, "quenzo: start-up not built yet\n");
    return 1;
}
