// The transfer-protocol table, the control-prefix table and the system ids.
#include "core/limits.h"
#include "core/proto_table.h"
#include "conn/connections.h"
#include "core/strings.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/shell.h"

#include <cstring>
#include <initializer_list>

// Rows as compiled; start-up fills in the templates.
protoent ptab[NPROTOS] = {
    {"Quenzo", QZ_DEFRPS, 90, 0, 30, 1, 2, 1, 0, 4, {}},
    {"XMODEM", 128, 128, -1, -1, 1, -1, -1, 0, 0, {}},
    {"XMODEM-CRC", 128, 128, -1, -1, -1, -1, -1, 0, 0, {}},
    {"YMODEM", -1, -1, -1, -1, -1, -1, -1, 0, 0, {}},
    {"YMODEM-g", -1, -1, -1, -1, -1, -1, -1, 0, 0, {}},
    {"ZMODEM", -1, -1, -1, -1, 2, -1, -1, 0, 0, {}},
    {"Other", -1, -1, -1, -1, -1, -1, -1, 0, 0, {}},
};
int protocol = 0;
int prefixing = 1;

// As compiled every control byte is prefixed (the "all" level).
short ctlp[256] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
};

// The system ids exchanged in the Send-Init packet.
const sysident sysidlist[NSYSIDS] = {
    {"0", "anonymous", 0, 0},       {"A1", "Apple II", 0, 0},
    {"A3", "Macintosh", 1, ':'},    {"D7", "VMS", 0, ']'},
    {"DA", "RSTS/E", 0, ']'},       {"DB", "RT11", 0, 0},
    {"F3", "AOS/VS", 1, ':'},       {"I1", "VM/CMS", 0, 0},
    {"I2", "MVS/TSO", 0, 0},        {"I4", "MUSIC", 0, 0},
    {"I7", "CICS", 0, 0},           {"I9", "MVS/ROSCOE", 0, 0},
    {"K2", "Atari ST", 1, '\\'},    {"L3", "Amiga", 1, '/'},
    {"MV", "Stratus VOS", 1, '>'},  {"N3", "Apollo Aegis", 1, '/'},
    {"U1", "UNIX", 1, '/'},         {"U8", "MS-DOS", 1, '\\'},
    {"UD", "OS-9", 1, '/'},         {"UN", "Windows-32", 1, '\\'},
    {"UO", "OS/2", 1, '\\'},
};

static void setctl(std::initializer_list<int> bytes, short v)
{
    for (int b : bytes)
        if (b >= 0 && b < 256)
            ctlp[b] = v;
}

int setprefix(int level)
{
    prefixing = level;
    if (protocol >= 0 && protocol < NPROTOS)
        ptab[protocol].prefix_level = level;
    auto controls = [](short v) {
        for (int i = 0; i < 32; i++)
            ctlp[i] = v;
        for (int i = 127; i < 160; i++)
            ctlp[i] = v;
        ctlp[255] = v;
    };
    switch (level) {
    case 0:
        controls(1);
        break;
    case 3:
        controls(0);
        if (network)
            setctl({13, 17, 19, 255, 127, mystch, mystch + 128}, 1);
        else {
            setctl({mystch, mystch + 128, 255, 13}, 1);
            if (flow == 1)
                setctl({17, 19, 145, 147}, 1);
        }
        break;
    case 1:
    case 2:
        controls(0);
        ctlp[0] = 1;
        setctl({mystch, mystch + 128}, 1);
        if (seol != 13)
            setctl({seol, seol + 128}, 1);
        setctl({13, 141, 255, 4, 132, 10, 138, 21, 149}, 1);
        if (flow == 1 || level == 1 || network)
            setctl({17, 19, 145, 147}, 1);
        if (level == 1)
            setctl({0, 3, 14, 15, 16, 24, 25, 26, 28, 29, 30, 131, 141, 144, 154, 156, 157, 158,
                    255},
                   1);
        break;
    default:
        break;
    }
    return level;
}

int getsysix(const char *code)
{
    if (!code)
        return -1;
    for (int i = 0; i < NSYSIDS; i++)
        if (!std::strcmp(sysidlist[i].code, code))
            return i;
    return -1;
}

const char *getsysid(const char *code)
{
    if (!code)
        return "";
    int i = getsysix(code);
    return i < 0 ? code : sysidlist[i].name;
}

void initproto(int p, const char *hb, const char *ht, const char *hs, const char *sb,
               const char *st, const char *rb, const char *rt)
{
    if (p < 0 || p >= NPROTOS)
        return;
    useproto(p);
    const char *t[7] = {hb, ht, hs, sb, st, rb, rt};
    for (int i = 0; i < 7; i++)
        makestr(&ptab[p].templates[i], t[i] && *t[i] ? t[i] : nullptr);
}

void useproto(int p)
{
    if (p < 0 || p >= NPROTOS)
        return;
    protocol = p;
    const protoent &r = ptab[p];
    if (r.rcv_pktlen > -1)
        urpsiz = r.rcv_pktlen;
    if (r.snd_forced > -1)
        spsizf = r.snd_forced;
    if (r.snd_pktlen > -1) {
        spsiz = r.snd_pktlen;
        if (spsizf)
            spmax = spsizr = spsiz;
    }
    if (r.win_slots > -1)
        wslotr = r.win_slots;
    if (r.prefix_level > -1)
        prefixing = r.prefix_level;
    if (r.collision > -1)
        fncact = r.collision;
    if (r.name_conv > -1)
        fncnv = r.name_conv;
    if (r.snd_path > -1)
        fnspath = r.snd_path;
    if (r.rcv_path > -1)
        fnrpath = r.rcv_path;
}

int ptmplcmd(char *buf, int n, const char *tmpl, const char *name)
{
    return ptmplwords(buf, n, tmpl, shword(name));
}

int ptmplwords(char *buf, int n, const char *tmpl, const std::string &words)
{
    if (!buf || n < 1)
        return -1;
    buf[0] = '\0';
    if (!tmpl)
        return -1;
    std::string cmd;
    for (const char *p = tmpl; *p; p++) {
        if (p[0] == '%' && p[1] == 's') {
            if (!words.empty())
                cmd += shat(shwhere(cmd.c_str(), cmd.size()), words);
            p++;
            continue;
        }
        cmd += *p;
    }
    if (cmd.size() >= (size_t)n)
        return -1;
    std::memcpy(buf, cmd.c_str(), cmd.size() + 1);
    return (int)cmd.size();
}
