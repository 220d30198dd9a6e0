// The dispatcher: entry checks, common guards and the hand-off of every command code.
#include "interp/commands.h"
#include "interp/loop.h"
#include "sys/console.h"
#include <cctype>

int cmdstats[256] = {-1};
int activecmd = -1;
int doconx = 0;
char *hlptok = nullptr;
int repars = 0;

int cmdpending(const char *name)
{
    qzxprintf("?Sorry, %s is not available in this version\n", name);
    success = 0;
    return CM_FAILED;
}

const char *cmdname(int cx)
{
    static char name[32];
    // A visible full keyword first, else any full keyword.
    const char *kw = nullptr;
    for (int pass = 0; pass < 2 && !kw; pass++) {
        int skip = pass == 0 ? (KW_ABBREV | KW_HIDDEN) : KW_ABBREV;
        for (int i = 0; i < ncmd; i++) {
            const kwentry &k = cmdtab[i];
            if (k.kwval == cx && !(k.flgs & skip) && std::isalpha((unsigned char)k.kwd[0])) {
                kw = k.kwd;
                break;
            }
        }
    }
    if (!kw)
        kw = "command";
    int n = 0;
    for (; kw[n] && n < (int)sizeof(name) - 1; n++)
        name[n] = (char)std::toupper((unsigned char)kw[n]);
    name[n] = '\0';
    return name;
}

// PENDING: the dispatcher is being built.
int docmd(int cx) { return cx < 0 ? cx : cmdpending(cmdname(cx)); }

int unkmacro = 0;   // PENDING: the unknown-command macro comes with the dispatcher issue
