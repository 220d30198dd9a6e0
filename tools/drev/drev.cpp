// drev: the protocol table generator (reads a state-machine description, writes source).
#include <cstdio>

int main(int, char **)
{
    // PENDING: the generator itself comes with its own issue.
    std::fprintf(stderr, "drev: not built yet\n");
    return 1;
}
