// Server permissions set by ENABLE and DISABLE: one word per server function, bit 1
// for the local side (local mode on a connection we made), bit 2 for the remote side.
#include "settings/show.h"
#include "xfercmd/xfer.h"
#include "core/service.h"
#include "core/startup.h"
#include "interp/commands.h"
#include "net/tcp.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/timers.h"

int en_asg = 3, en_bye = 2, en_cpy = 3, en_cwd = 3, en_del = 2, en_dir = 3, en_ena = 3, en_fin = 3,
    en_get = 3, en_hos = 2, en_mai = 3, en_mkd = 3, en_pri = 3, en_que = 3, en_ren = 3, en_rmd = 2,
    en_sen = 3, en_set = 3, en_spa = 3, en_typ = 3, en_who = 3, en_xit = 2;

const kwentry enatab[] = {
    {"all", EN_ALL, 0},           {"as", EN_ASG, KW_HIDDEN | KW_ABBREV},
    {"asg", EN_ASG, KW_HIDDEN},   {"assign", EN_ASG, 0},
    {"bye", EN_BYE, 0},           {"cd", EN_CWD, 0},
    {"copy", EN_CPY, 0},          {"cwd", EN_CWD, KW_HIDDEN},
    {"delete", EN_DEL, 0},        {"directory", EN_DIR, 0},
    {"enable", EN_ENA, KW_HIDDEN}, {"exit", EN_XIT, 0},
    {"finish", EN_FIN, 0},        {"get", EN_GET, 0},
    {"host", EN_HOS, 0},          {"mail", EN_MAI, 0},
    {"mkdir", EN_MKD, 0},         {"print", EN_PRI, 0},
    {"query", EN_QUE, 0},         {"rename", EN_REN, 0},
    {"retrieve", EN_RET, KW_HIDDEN}, {"rmdir", EN_RMD, 0},
    {"send", EN_SEN, 0},          {"set", EN_SET, 0},
    {"space", EN_SPA, 0},         {"type", EN_TYP, 0},
    {"who", EN_WHO, 0},           {"", 0, 0}};
const int nena = 27;

// Functions the user enabled by name: only these reach a peer of our own TCP server
// that has not logged in, among those that could harm this system.
static unsigned long en_named = 0;

int en_tcpguard(int x)
{
    if (!tcp_incoming || (x_login && x_logged))
        return 0;
    switch (x) {
    case EN_HOS: case EN_DEL: case EN_RMD: case EN_ASG: case EN_XIT:
        return !(en_named & (1UL << x));
    default:
        return 0;
    }
}

const kwentry kmstab[] = {{"both", 3, 0}, {"local", 1, 0}, {"remote", 2, 0}, {"", 0, 0}};

// The permission word of a function keyword, null for "all" and unknown values.
static int *enaword(int x)
{
    switch (x) {
    case EN_CWD: return &en_cwd;
    case EN_DIR: return &en_dir;
    case EN_FIN: return &en_fin;
    case EN_GET: return &en_get;
    case EN_HOS: return &en_hos;
    case EN_SEN: return &en_sen;
    case EN_SET: return &en_set;
    case EN_SPA: return &en_spa;
    case EN_TYP: return &en_typ;
    case EN_WHO: return &en_who;
    case EN_DEL: case EN_RET: return &en_del;
    case EN_BYE: return &en_bye;
    case EN_QUE: return &en_que;
    case EN_ASG: return &en_asg;
    case EN_CPY: return &en_cpy;
    case EN_REN: return &en_ren;
    case EN_MAI: return &en_mai;
    case EN_PRI: return &en_pri;
    case EN_MKD: return &en_mkd;
    case EN_RMD: return &en_rmd;
    case EN_XIT: return &en_xit;
    case EN_ENA: return &en_ena;
    default: return nullptr;
    }
}

// ENABLE turns the named side's bits on and DISABLE turns them off; the other
// side keeps what it had.
static void store(int *w, int on, int side)
{
    *w = on ? (*w | side) : (*w & ~side);
}

int doenable(int on, int side, int x)
{
    if (isguest)
        return 0;
    side &= 3;
    if (x == EN_ALL) {
        static int *const every[] = {&en_asg, &en_bye, &en_cpy, &en_cwd, &en_del, &en_dir, &en_fin,
                                     &en_get, &en_que, &en_ren, &en_rmd, &en_sen, &en_set, &en_spa,
                                     &en_typ, &en_xit, &en_mkd};
        for (int *w : every)
            store(w, on, side);
        constexpr unsigned long guarded = 1UL << EN_HOS | 1UL << EN_DEL | 1UL << EN_RMD | 1UL << EN_ASG |
                                          1UL << EN_XIT;
        if (side & 2)
            en_named = on ? en_named | guarded : en_named & ~guarded;
        if (!inserver) {
            store(&en_pri, on, side);
            store(&en_mai, on, side);
            store(&en_who, on, side);
            if (!nopush)
                store(&en_hos, on, side);
        }
        return 1;
    }
    if (x == EN_HOS && nopush)
        return 1;
    if (x == EN_ENA) {
        if (on && (side & ~en_ena)) {
            qzxprintf("?Sorry, DISABLE ENABLE can not be undone\n");
            return CM_FAILED;
        }
        store(&en_ena, on, side);
        return 1;
    }
    int *w = enaword(x);
    if (!w)
        return CM_INVALID;
    store(w, on, side);
    if (x >= 0 && x < 32) {
        if (on && (side & 2))
            en_named |= 1UL << x;
        else if (!on && !(*w & 2))
            en_named &= ~(1UL << x);
    }
    if (x == EN_CWD && inserver && !*w) {
        fnrpath = 0;
        fnspath = 0;
    }
    return 1;
}

// The support notice, in blocks that stay together on the screen.
static const char *const bugtext[][8] = {
    {"", "Where to get technical support for quenzo:", "", nullptr},
    {" . The quenzo user manual and its examples;",
     " . Your own organisation's computing support staff;",
     " . The quenzo users' discussion group;", nullptr},
    {" . The quenzo support web page;",
     " . The list of frequently asked questions about quenzo;",
     " . The list of frequently asked questions about your system and terminal.", "", nullptr},
    {"If these do not help, please send a problem report by electronic mail,",
     "describing what you did, what you expected and what happened, to:", "",
     "  support@quenzo.invalid", "", nullptr},
    {"Or, if you cannot use electronic mail, write to:", "",
     "  Quenzo Support, Post Office Box 1, Nowhere", "", "or send a fax to: +0 000 000 0000", "",
     nullptr},
    {"Before reporting problems, please use the SHOW FEATURES command",
     "to get detailed program version and configuration information.", "", nullptr},
};

int dobug()
{
    int lines = 0;
    for (const auto &block : bugtext) {
        int n = 0;
        while (block[n])
            n++;
        if (lines > 0 && lines + n > cmd_rows - 3) {
            if (!askmore())
                return 0;
            lines = 0;
        }
        for (int i = 0; i < n; i++)
            qzxprintf("%s\n", block[i]);
        lines += n;
    }
    return 1;
}
