// Exit and clean-up.
#include "core/startup.h"
#include <cstdio>
#include <cstdlib>

// PENDING: clean-up and the exit status come with the exit issue; until then a fatal
// condition shows its text and ends the program with status 1, nothing cleaned up.
void fatal(const char *msg)
{
    std::fprintf(stderr, "%s\n", msg ? msg : "");
    std::exit(1);
}
