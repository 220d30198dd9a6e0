// Network directories: files that give short names to hosts and commands, searched in
// order; a name matches by abbreviation first, then exactly when that is ambiguous.
#include "conn/connections.h"
#include "conn/dial.h"
#include "core/strings.h"
#include "sys/console.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

int nnetdir = 0;
int nhcount = 0;
char *netdir[MAXNETDIR];
char *nh_p[MAXNETHITS], *nh_p2[MAXNETHITS], *nh_px[4][MAXNETHITS];
char *n_name = nullptr;
int dialdpy = 0;
static int ndinited = 0;

const kwentry netcmd[] = {{"command", 11, KW_HIDDEN}, {"pipe", 11, 0}, {"pseudoterminal", 15, 0},
                          {"pty", 15, KW_HIDDEN},     {"tcp/ip", 1, 0}, {"", 0, 0}};
const int nnets = 5;

void ndreset()
{
    for (int i = 0; i < nhcount && i < MAXNETHITS; i++) {
        makestr(&nh_p[i], nullptr);
        makestr(&nh_p2[i], nullptr);
        for (auto &x : nh_px)
            makestr(&x[i], nullptr);
    }
    nhcount = 0;
}

void ndinit()
{
    if (ndinited++)
        return;
    for (auto &d : netdir)
        d = nullptr;
    nnetdir = 0;
    nhcount = 0;
    // The number lists need no clearing here: they are empty static storage until a
    // lookup, and every lookup clears them first. Walking them faulted in 80 KB.
}

// Makes the blank-separated names of s the directory list (at most MAXNETDIR).
void setnetdirs(const char *s)
{
    for (int i = 0; i < nnetdir; i++)
        makestr(&netdir[i], nullptr);
    nnetdir = 0;
    while (s && *s && nnetdir < MAXNETDIR) {
        while (*s == ' ')
            s++;
        const char *e = s;
        while (*e && *e != ' ')
            e++;
        if (e > s) {
            std::string w(s, (size_t)(e - s));
            makestr(&netdir[nnetdir++], w.c_str());
        }
        s = e;
    }
}

void getnetenv() { setnetdirs(std::getenv("Q_NET_DIRECTORY")); }

// The blank-separated words of a line, at most 7; the count.
static int words(char *line, char *w[7])
{
    int n = 0;
    char *p = line;
    while (*p && n < 7) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (!*p)
            break;
        w[n++] = p;
        while (*p && *p != ' ' && *p != '\t')
            p++;
        if (*p)
            *p++ = '\0';
    }
    return n;
}

// One pass over every file; exact: only names of the given length match. 1 done,
// 0 when an abbreviation reached two different entry names.
static int lupass(const char *name, bool exact)
{
    size_t len = std::strlen(name);
    for (int f = 0; f < nnetdir; f++) {
        FILE *fp = std::fopen(netdir[f], "r");
        if (!fp) {
            qzxprintf("%s: %s\n", netdir[f], std::strerror(errno));
            continue;
        }
        if (dialdpy)
            qzxprintf("Opening %s...\n", netdir[f]);
        char line[1024];
        while (std::fgets(line, sizeof line, fp)) {
            size_t n = std::strlen(line);
            while (n && (line[n - 1] == '\n' || line[n - 1] == '\r'))
                line[--n] = '\0';
            char *w[7] = {};
            int nw = words(line, w);
            if (nw < 3 || w[0][0] == ';')
                continue;
            size_t el = std::strlen(w[0]);
            if (exact ? el != len : el < len)
                continue;
            if (strncasecmp(w[0], name, len))
                continue;
            if (nhcount == 0) {
                makestr(&n_name, w[0]);
            } else if (std::strlen(n_name) != el || strcasecmp(n_name, w[0])) {
                std::fclose(fp);
                return exact ? 1 : 0;
            }
            if (nhcount >= MAXNETHITS) {
                qzxprintf("Warning: %d matches found, %d max\n", MAXNETHITS + 1, MAXNETHITS);
                std::fclose(fp);
                return 1;
            }
            makestr(&nh_p[nhcount], w[2]);
            makestr(&nh_p2[nhcount], w[1]);
            for (int k = 0; k < 4; k++)
                makestr(&nh_px[k][nhcount], 3 + k < nw ? w[3 + k] : nullptr);
            nhcount++;
        }
        std::fclose(fp);
    }
    return 1;
}

int lunet(const char *name)
{
    ndreset();
    if (!name || !*name || nnetdir < 1)
        return -1;
    if ((*name >= '0' && *name <= '9') || *name == '*' || *name == '.')
        return 0;
    if (!lupass(name, false)) {
        ndreset();
        lupass(name, true);
        if (nhcount == 0) {
            qzxprintf("?\"%s\" - ambiguous in network directory\n", name);
            return 0;
        }
    }
    return nhcount;
}
