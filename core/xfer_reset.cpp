// Restoring the one-shot switches of a transfer command, generic server commands
// and the automatic choice of flow control.
#include "core/startup.h"
#include "core/logs.h"
#include "proto/protocol.h"
#include <cstdlib>
#include <cstring>

int g_proto = -1;

// PENDING: these come with the transfer-commands issue; nothing is saved to restore yet.
void ftreset() {}
int setflow() { return 0; }

// Generic server commands: the type, then each field as its length character (the
// length plus 32, a blank past 94) and the text, up to the first empty field.
constexpr int GENBUFL = 9025;
static char *genbuf = nullptr;

static char *bldlen(const char *s, char *out)
{
    size_t n = strlen(s);
    *out++ = n > 94 ? ' ' : (char)(n + 32);
    memcpy(out, s, n + 1);
    return out + n;
}

int setgen(char type, const char *s1, const char *s2, const char *s3)
{
    if (!s1)
        s1 = "";
    if (!s2)
        s2 = "";
    if (!s3)
        s3 = "";
    if (strlen(s1) + strlen(s2) + strlen(s3) > 9019)
        return 'E';
    if (!genbuf && !(genbuf = static_cast<char *>(malloc(GENBUFL))))
        fatal("setgen: can't allocate memory");
    char *p = genbuf;
    *p++ = type;
    *p = 0;
    if (*s1) {
        p = bldlen(s1, p);
        if (*s2) {
            p = bldlen(s2, p);
            if (*s3)
                bldlen(s3, p);
        }
    }
    debug(F110, "setgen", genbuf, 0);
    cmarg = genbuf;
    return 'g';
}
