// Drives a generated protocol module: input() plays a script given as the first
// argument, debug records and actions are written to standard output as they happen.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int drev();
extern int state;

int deblog = 1;

static std::string script;
static size_t next;

// The script is one byte per input; "\x" followed by two hex digits gives any byte.
int input()
{
    if (next >= script.size())
        return 'q';
    if (script[next] == '\\' && next + 4 <= script.size()) {
        int c = (int)std::strtol(script.substr(next + 2, 2).c_str(), nullptr, 16);
        next += 4;
        return c;
    }
    return (unsigned char)script[next++];
}

int dodebug(int type, const char *label, const char *text, int64_t n)
{
    std::printf("[%d %s %s %lld]\n", type, label, text, (long long)n);
    return 0;
}

char *qzitoa(int n)
{
    static char buf[16];
    std::snprintf(buf, sizeof buf, "%d", n);
    return buf;
}

void trace(const char *what)
{
    std::printf("%s\n", what);
}

int main(int argc, char **argv)
{
    if (argc > 1)
        script = argv[1];
    for (;;) {
        int r = drev();
        std::printf("drev returned %d in state %d\n", r, state);
        if (r < 0)
            return 0;
    }
}
