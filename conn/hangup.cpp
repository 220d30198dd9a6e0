// Modem hang-up by command, the hang-up before a dial, and the dial-modifier variables.
#include "conn/dial.h"
#include "conn/connections.h"
#include "interp/loop.h"
#include "core/logs.h"
#include "core/startup.h"
#include "net/telnet.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/timers.h"
#include <cstring>

int whyclosed = 0;
char ttname[TTNAMLEN + 1] = "";

int mdmhup()
{
    if (dialmhu == 0 || !local)
        return 0;
    if (dialsta != 0 && !mdmset)
        return 0;
    if (dialesc < 0)
        return 0;
    int sc = ttcarr;
    ttcarr = 0;
    int open = ttchk();
    ttcarr = sc;
    if (open < 0 || ttyfd < 0)
        return 0;
    if (network && mdmtyp <= 0)
        return 0;
    int t = dcall.mymdmtyp ? dcall.mymdmtyp : mdmtyp;
    const MDMINF *p = mdmrec(t);
    if (t < 1 || !p)
        return 0;
    int caps = dialcapas ? dialcapas : p->capas;
    int (*okfn)(int, int) = p->ok_fn;
    const char *hup = mdmstr(dialhcmd, p->hup_str);
    if (!*hup)
        return 0;
    if (ttpkt(speed, 6, parity) < 0)
        return -1;
    int savpar = parity;
    parity = 0;
    int ec = dialescchar(p);
    if (ec > 127)
        ec = 0;
    if (ec) {
        char esc[4] = {(char)ec, 0, 0, 0};
        if (caps & CKD_AT)
            esc[1] = esc[2] = (char)ec;
        if (p->esc_time)
            msleep(p->esc_time);
        if (network) {
            if (ttol((const unsigned char *)esc, (int)std::strlen(esc)) < 0) {
                parity = savpar;
                return -1;
            }
        } else {
            ttslow(esc, dcall.wr);
        }
        msleep(p->esc_time ? p->esc_time : 500);
    }
    ttslow(hup, dcall.wr);
    int r = 1;
    if (okfn) {
        r = okfn(3, 1);
        msleep(500);
        ttflui();
    }
    parity = savpar;
    return r;
}

int dialhup()
{
    if (!dialhng || dialsta == 11) {
        if (dialdpy)
            qzxprintf(" Hangup skipped\r\n");
        return 0;
    }
    int x = mdmhup();
    if (x > 0) {
        dialsta = 13;
        if (dialdpy)
            qzxprintf(" Modem hangup OK\r\n");
        return x;
    }
    if (!network || istncomport()) {
        x = tthang();
        if (x > 0) {
            dialsta = 13;
            if (dialdpy)
                qzxprintf(" Hangup OK\r\n");
        } else if (x < 0) {
            dialsta = 5;
            if (dialdpy)
                qzxperror(" Hangup error");
        } else if (dialdpy) {
            qzxprintf(" Hangup skipped\r\n");
        }
        ttflui();
        return x;
    }
    dialsta = 5;
    if (dialdpy)
        qzxprintf(" WARNING - modem hangup failed\r\n");
    return 0;
}

const char *getdm(int x)
{
    int t = mdmtyp > 0 ? mdmtyp : mdmsav;
    if (t <= 0)
        return "";
    if (t == 38)
        t = 10;
    const MDMINF *p = mdmrec(t);
    int caps = dialcapas ? dialcapas : p ? p->capas : 0;
    bool at = (caps & CKD_AT) != 0;
    switch (x) {
    case DM_LP: return at ? "," : "";
    case DM_SP: return t == 19 ? "/" : "";
    case DM_PD: return at ? "P" : "";
    case DM_TD: return at ? "T" : "";
    case DM_WA: return at ? "@" : "";
    case DM_WD: return at ? "W" : "";
    case DM_RC: return at ? ";" : "";
    case DM_HF: return at ? "!" : "";
    case DM_WB: return at ? "$" : "";
    }
    return "";
}
