// Command recall and the parser state stack.
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "sys/console.h"
#include "sys/timers.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

char **recall = nullptr;
int cm_recall = 10, rlast = -1, current = -1, last_recall = -1, on_recall = 1, in_recall = 0;
int newcmd = 0, no_recall = 0, force_add = 0;

int cmrini(int n)
{
    if (recall) {
        for (int i = 0; i < cm_recall; i++)
            free(recall[i]);
        free(recall);
        recall = nullptr;
        in_recall = 0;
    }
    cm_recall = n;
    current = rlast = -1;
    if (n <= 0)
        return 0;
    recall = static_cast<char **>(calloc((size_t)n + 1, sizeof(char *)));
    if (!recall)
        return 1;
    in_recall = 1;
    return 0;
}

// A command that carries a password or a login is written neither to the debug log
// nor to a history file: both are plain text that others may read.
static bool carriessecret(const char *s)
{
    static const char *const words[] = {"pass", "pwd", "login", "user", "account", "secret",
                                        "authenticat", "http-proxy"};
    for (const char *w : words)
        if (qzindex(w, s, 0, 0, 0) > 0)
            return true;
    return false;
}

void addcmd(const char *s)
{
    if (xcmdsrc != 0 || !newcmd)
        return;
    newcmd = 0;
    if (!s)
        s = cmdbuf;
    if (!s || !*s)
        return;
    if (!carriessecret(s))
        debug(F110, "CMD(P)", s, 0);
    last_recall = 0;
    if (!on_recall || cm_recall <= 0 || no_recall || !recall)
        return;
    if (!force_add && rlast >= 0 && recall[rlast] && !strcmp(s, recall[rlast]))
        return;
    force_add = 0;
    if (rlast >= cm_recall - 1) {
        free(recall[0]);
        for (int i = 0; i < rlast; i++)
            recall[i] = recall[i + 1];
        recall[rlast] = nullptr;
        rlast--;
    }
    current = ++rlast;
    if (rlast >= cm_recall) {
        qzxprintf("?Command history error\n");
        on_recall = 0;
        return;
    }
    recall[rlast] = strdup(s);
}

void cmaddnext()
{
    if (on_recall && in_recall) {
        force_add = 1;
        newcmd = 1;
        no_recall = 0;
    }
}

char *cmgetcmd(const char *pattern)
{
    if (!recall || !pattern)
        return nullptr;
    for (int i = current; i >= 0; i--)
        if (recall[i] && qzmatch(pattern, recall[i], 0, 0))
            return recall[i];
    return nullptr;
}

void cmhistory()
{
    if (!recall)
        return;
    int lines = 1;
    for (int i = 0; i <= current; i++) {
        qzxprintf(" %s\n", recall[i] ? recall[i] : "");
        if (++lines > cmd_rows - 2) {
            if (!askmore())
                break;
            lines = 0;
        }
    }
}

int savhistory(const char *name, int append)
{
    FILE *f = fopen(name, append ? "a" : "w");
    if (!f) {
        qzxperror(name);
        return 0;
    }
    for (int i = 0; recall && i <= current; i++)
        if (recall[i] && !carriessecret(recall[i]))
            fprintf(f, "%s\n", recall[i]);
    fclose(f);
    return 1;
}
int cmpush() { return -1; }      // PENDING: the parser state stack comes later
int cmpop() { return -1; }       // PENDING
