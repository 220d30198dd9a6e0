// Questions asked in the middle of an operation: the answer is read with the command
// parser, recall off, and the parser's prompt put back afterwards.
#include "cmd/parser.h"
#include "conn/connections.h"
#include "interp/loop.h"
#include "sys/console.h"

static constexpr kwentry q0yesno[] = {{"no", 0, 0}, {"ok", 1, 0}, {"yes", 1, 0}};
static constexpr kwentry q1yesno[] = {{"no", 0, 0}, {"ok", 1, 0}, {"quit", 2, 0}, {"yes", 1, 0}};
static constexpr kwentry q2yesno[] = {{"go", 3, 0}, {"no", 0, 0}, {"ok", 1, 0}, {"yes", 1, 0}};
static constexpr kwentry q3yesno[] = {
    {"go", 3, 0}, {"no", 0, 0}, {"ok", 1, 0}, {"quit", 2, 0}, {"yes", 1, 0}};

int getyesno(const char *question, int type)
{
    if (apcactive && (apcstatus & 4)) {
        success = 0;
        return 0;
    }
    const kwentry *tab = type == 0 ? q0yesno : type == 1 ? q1yesno : type == 2 ? q2yesno : q3yesno;
    int n = type == 0 ? 3 : type == 1 ? 4 : type == 2 ? 4 : 5;
    char psave[PROMPTSIZ];
    on_recall = 0;
    cmsavp(psave, (int)sizeof psave);
    cmsetp(question);
    cmini(qzxech);
    int result;
    for (;;) {
        prompt(nullptr);
        int y = cmkey(tab, n, "", "", nullptr);
        if (y == CM_EOF) {
            result = CM_EOF;
            break;
        }
        if (y == CM_MISSING)
            qzxprintf(" Please respond; type '?' to see valid answers.\n");
        if (y >= 0 && cmcfm() >= 0) {
            result = y;
            break;
        }
        cmini(qzxech);
    }
    cmsetp(psave);
    return result;
}
