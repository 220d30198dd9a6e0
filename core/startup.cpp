// Program entry and the start-up sequence.
#include "core/startup.h"
#include <cstdio>
#include <unistd.h>

int nopush = 0;

int qzmain(int, char **)
{
    // PENDING: the start-up sequence and the command loop come with the foundation issue.
    std::fprintf(stderr, "quenzo: start-up not built yet\n");
    return 1;
}

// PENDING: inherited descriptors and service mode come with start-up; the terminal test alone until then.
int is_a_tty(int fd)
{
    return isatty(fd);
}
