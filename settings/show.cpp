// SHOW and its topic table.
#include "settings/show.h"
#include "interp/commands.h"
#include "interp/loop.h"
#include "sys/console.h"
#include "core/startup.h"
#include <cstring>

// PENDING: the SHOW topics come with the settings issue; the table is empty until then.
const kwentry shotab[] = {{"", 0, 0}};
const int nsho = 0;
int doshow(int) { return cmdpending("SHOW"); }
const char *showoff(int x) { return x ? "on" : "off"; }
const char *showooa(int x)
{
    switch (x) {
    case 0: return "off";
    case 1: return "on";
    case 2: return "automatic";
    default: return "(unknown)";
    }
}

// The command stack from the current level down to level 1.
int shostack()
{
    for (int i = cmdlvl; i > 0; i--) {
        const cmdframe &f = cmdstk[i];
        if (f.src == CMD_TF) {
            const char *name = (f.lvl >= 0 && f.lvl < MAXTAKE && tfnam[f.lvl]) ? tfnam[f.lvl] : "";
            int line = (f.lvl >= 0 && f.lvl < MAXTAKE) ? tfline[f.lvl] : 0;
            qzxprintf(" %2d. File  : %s (line %d)\n", i, name, line);
        } else if (f.src == CMD_MD) {
            const char *name = (f.lvl >= 0 && f.lvl < MACLEVEL && m_arg[f.lvl][0]) ? m_arg[f.lvl][0] : "";
            // The generated drivers of the structured commands show as the command.
            if (!std::strncmp(name, "_for", 4))
                name = "FOR";
            else if (!std::strncmp(name, "_xif", 4))
                name = "XIF";
            else if (!std::strncmp(name, "_whi", 4))
                name = "WHILE";
            else if (!std::strncmp(name, "_sw", 3))
                name = "SWITCH";
            qzxprintf(" %2d. Macro : %s\n", i, name);
        } else {
            qzxprintf(" %2d. Prompt:\n", i);
        }
    }
    return 0;
}

const char *showstring(const char *s) { return s ? s : "(null)"; }

void shokeycode(int c)
{
    if (c < 0 || c > 255)
        return;
    qzxprintf(" Key code \\%d => ", c);
    if (macrotab && macrotab[c]) {
        qzxprintf("String: ");
        for (const unsigned char *p = (const unsigned char *)macrotab[c]; *p; p++) {
            if (*p < 32 || *p == 127 || (*p >= 128 && *p < 160))
                qzxprintf("\\{%u}", *p);
            else
                qzxprintf("%c", *p);
        }
        qzxprintf("\n");
        return;
    }
    unsigned m = keymap ? keymap[c] : (unsigned)c;
    qzxprintf("Character: ");
    if (m < 32 || m == 127 || (m >= 128 && m < 160))
        qzxprintf("\\%u", m);
    else
        qzxprintf("%c \\%u", (int)m, m);
    qzxprintf(m == (unsigned)c ? " (self, no translation)\n" : "\n");
}
