// Socket options: each setting is kept in step with the option on the open socket,
// and only recorded while no network socket is open.
#include "net/tcp.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "sys/line.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

int tcp_nodelay = 0, tcp_keepalive = 1, tcp_linger = 0, tcp_linger_tmo = 0,
    tcp_dontroute = 0, tcp_sendbuf = -1, tcp_recvbuf = -1;

// Whether the option is only to be recorded: no socket, or a line that is not a
// network one (the service always applies them to its descriptor).
static bool recordonly(int sock)
{
    if (inserver)
        return false;
    return sock == -1 || (nettype != 1 && nettype != 2 && nettype != 16) || ttmdm >= 0;
}

// One integer option: what no_delay, dontroute and keepalive share.
static int intopt(int sock, int level, int opt, int value, int *setting, const char *fn,
                  const char *name)
{
    char label[80];
    if (recordonly(sock)) {
        *setting = value;
        return 1;
    }
    int cur = 0;
    socklen_t len = sizeof cur;
    if (getsockopt(sock, level, opt, &cur, &len) < 0) {
        snprintf(label, sizeof label, "TCP %s can't get %s", fn, name);
        debug(F111, label, strerror(errno), errno);
        return 0;
    }
    if (len != sizeof cur) {
        snprintf(label, sizeof label, "TCP %s %s length", fn, name);
        debug(F101, label, "", (long)len);
        return 0;
    }
    if (cur != value) {
        if (setsockopt(sock, level, opt, &value, sizeof value) < 0) {
            snprintf(label, sizeof label, "TCP %s can't clear %s", fn, name);
            debug(F111, label, strerror(errno), errno);
            *setting = cur;
            return 0;
        }
        snprintf(label, sizeof label, "TCP %s new %s", fn, name);
        debug(F101, label, "", value);
    } else {
        snprintf(label, sizeof label, "TCP %s %s unchanged", fn, name);
        debug(F101, label, "", value);
    }
    *setting = value;
    return 1;
}

int no_delay(int sock, int onoff)
{
    return intopt(sock, IPPROTO_TCP, TCP_NODELAY, onoff, &tcp_nodelay, "no_delay", "TCP_NODELAY");
}

int dontroute(int sock, int onoff)
{
    return intopt(sock, SOL_SOCKET, SO_DONTROUTE, onoff, &tcp_dontroute, "dontroute", "SO_DONTROUTE");
}

int keepalive(int sock, int onoff)
{
    debug(F101, "TCP keepalive sock", "", sock);
    debug(F101, "TCP keepalive nettype", "", nettype);
    debug(F101, "TCP keepalive ttmdm", "", ttmdm);
    return intopt(sock, SOL_SOCKET, SO_KEEPALIVE, onoff, &tcp_keepalive, "keepalive", "SO_KEEPALIVE");
}

// The time-out is in seconds, as SO_LINGER counts it.
int qz_linger(int sock, int onoff, int timo)
{
    if (recordonly(sock)) {
        tcp_linger = onoff;
        tcp_linger_tmo = timo;
        return 1;
    }
    struct linger cur {};
    socklen_t len = sizeof cur;
    if (getsockopt(sock, SOL_SOCKET, SO_LINGER, &cur, &len) < 0) {
        debug(F111, "TCP qz_linger can't get SO_LINGER", strerror(errno), errno);
        return 0;
    }
    if (len != sizeof cur) {
        debug(F101, "TCP qz_linger SO_LINGER length", "", (long)len);
        return 0;
    }
    if (cur.l_onoff != onoff || cur.l_linger != timo) {
        struct linger want {};
        want.l_onoff = onoff;
        want.l_linger = timo;
        if (setsockopt(sock, SOL_SOCKET, SO_LINGER, &want, sizeof want) < 0) {
            debug(F111, "TCP qz_linger can't set SO_LINGER", strerror(errno), errno);
            tcp_linger = cur.l_onoff;
            tcp_linger_tmo = cur.l_linger;
            return 0;
        }
        debug(F101, "TCP qz_linger new SO_LINGER", "", timo);
    } else {
        debug(F101, "TCP qz_linger SO_LINGER unchanged", "", timo);
    }
    tcp_linger = onoff;
    tcp_linger_tmo = timo;
    return 1;
}

// A buffer size; 0 or less asks the socket for its own.
static int bufopt(int sock, int opt, int size, int *setting, const char *fn, const char *name)
{
    char label[80];
    if (recordonly(sock)) {
        *setting = size;
        return 1;
    }
    int cur = 0;
    socklen_t len = sizeof cur;
    if (getsockopt(sock, SOL_SOCKET, opt, &cur, &len) < 0) {
        snprintf(label, sizeof label, "TCP %s can't get %s", fn, name);
        debug(F111, label, strerror(errno), errno);
        return 0;
    }
    if (size <= 0) {
        *setting = cur;
        snprintf(label, sizeof label, "TCP %s %s retrieved", fn, name);
        debug(F101, label, "", cur);
        return 1;
    }
    snprintf(label, sizeof label, "TCP %s old %s", fn, name);
    debug(F101, label, "", cur);
    if (setsockopt(sock, SOL_SOCKET, opt, &size, sizeof size) < 0) {
        snprintf(label, sizeof label, "TCP %s can't set %s", fn, name);
        debug(F111, label, strerror(errno), errno);
        return 0;
    }
    snprintf(label, sizeof label, "TCP %s new %s", fn, name);
    debug(F101, label, "", size);
    *setting = size;
    return 1;
}

int sendbuf(int sock, int size) { return bufopt(sock, SO_SNDBUF, size, &tcp_sendbuf, "sendbuf", "SO_SNDBUF"); }
int recvbuf(int sock, int size) { return bufopt(sock, SO_RCVBUF, size, &tcp_recvbuf, "recvbuf", "SO_RCVBUF"); }

// While data packets stream out, the user's no-delay setting holds instead of the one
// packet mode forces, so that the kernel may carry several packets in one segment;
// packet mode's comes back (and sends at once what is held) before the data ends and
// anything waits for an answer. Only on a TCP line in packet mode with no-delay off.
void streamdelay(int streaming)
{
    if (nodelay_sav != 0 || ttyfd < 0 || !netconn || ttnet != 1 || ttpipe || ttpty)
        return;
    int want = streaming ? 0 : 1;
    if (tcp_nodelay != want)
        no_delay(ttyfd, want);
}

// The recorded settings onto a new connection, in the order the options depend on.
void applysockopts(int sock)
{
    no_delay(sock, tcp_nodelay);
    keepalive(sock, tcp_keepalive);
    qz_linger(sock, tcp_linger, tcp_linger_tmo);
    sendbuf(sock, tcp_sendbuf);
    recvbuf(sock, tcp_recvbuf);
}
