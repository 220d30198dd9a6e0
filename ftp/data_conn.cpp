// The FTP data connection: PASV (directly or through the HTTP proxy tunnel) or a
// listening socket announced with PORT, and its completion once a transfer command
// has been accepted. IPv4 only.
#include "ftp/ftp.h"
#include "ftp/http.h"
#include "core/logs.h"
#include "core/strings.h"
#include "net/tcp.h"
#include "sys/console.h"
#include "sys/timers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int ftpdata = -1;
int globaldin = -1;
int passivemode = 1, sendport = 1;
struct sockaddr_in data_addr {}, hisdataaddr {};
char ftpcmdbuf[FTPCMDBUFL] = "";

void dropdata()
{
    if (globaldin >= 0 && globaldin != ftpdata)
        close(globaldin);
    if (ftpdata >= 0)
        close(ftpdata);
    ftpdata = globaldin = -1;
}

// The six numbers of a 227 address text: 6, or fewer when it is malformed.
static int pasvnums(const char *s, int v[6])
{
    int n = 0;
    const char *p = s;
    while (n < 6) {
        while (*p == ' ')
            p++;
        if (*p < '0' || *p > '9')
            break;
        long x = 0;
        while (*p >= '0' && *p <= '9' && x < 100000)
            x = x * 10 + (*p++ - '0');
        if (x > 255)
            break;
        v[n++] = (int)x;
        while (*p == ' ')
            p++;
        if (n < 6) {
            if (*p != ',')
                break;
            p++;
        }
    }
    return n;
}

static int passive()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
        qzxperror("ftp: socket");
        return -1;
    }
    dropdata();
    ftpdata = globaldin = s;
    if (ftpcmd("PASV", nullptr, -1, -1, ftp_vbm) != 2) {
        qzxprintf("Passive mode refused\n");
        passivemode = 0;
        dropdata();
        return 1;
    }
    int v[6];
    if (pasvnums(pasv, v) < 6) {
        qzxprintf("Passive mode address scan failure\n");
        dropdata();
        return -1;
    }
    int port = v[4] * 256 + v[5];
    std::memset(&data_addr, 0, sizeof data_addr);
    data_addr.sin_family = AF_INET;
    data_addr.sin_port = htons((uint16_t)port);
    uint32_t a = ((uint32_t)v[0] << 24) | ((uint32_t)v[1] << 16) | ((uint32_t)v[2] << 8) | (uint32_t)v[3];
    data_addr.sin_addr.s_addr = htonl(a);
    if (!(tcp_http_proxy && *tcp_http_proxy)) {
        // A server may name any host in its reply; the data goes only to the server
        // this client is talking to.
        if (data_addr.sin_addr.s_addr != hisctladdr.sin_addr.s_addr) {
            debug(F110, "initconn PASV address not the server's, using the server's", pasv, 0);
            data_addr.sin_addr = hisctladdr.sin_addr;
        }
        if (tcpconnect(s, &data_addr) < 0) {
            qzxperror("ftp: connect");
            dropdata();
            return -1;
        }
        hisdataaddr = data_addr;
        return 0;
    }
    ftpkeep tk(debtim, 1);
    snprintf(proxyhost, sizeof proxyhost, "%d.%d.%d.%d:%d", v[0], v[1], v[2], v[3], port);
    char name[FTPHOSTL], canon[FTPHOSTL];
    int pport = 0;
    std::vector<struct in_addr> addrs;
    if (ftp_proxyaddrs(tcp_http_proxy, name, sizeof name, &pport) < 0 ||
        !ftp_resolve(name, addrs, canon, sizeof canon)) {
        qzxprintf("ftp: %s: Unknown host\n", name);
        ftpcode = -1;
        dropdata();
        return -1;
    }
    dropdata();
    struct sockaddr_in pa {};
    s = ftp_connect_addrs(addrs, pport, &pa);
    if (s < 0) {
        ftpcode = -1;
        return -1;
    }
    ftpdata = globaldin = s;
    const char *agent = tcp_http_proxy_agent && *tcp_http_proxy_agent ? tcp_http_proxy_agent
                                                                      : "C-Quenzo";
    if (http_connect(s, agent, nullptr, tcp_http_proxy_user, tcp_http_proxy_pwd, 0, proxyhost) < 0) {
        ftpcode = -1;
        dropdata();
        return -1;
    }
    hisdataaddr = data_addr;
    return 0;
}

static int active()
{
    data_addr = myctladdr;
    if (sendport)
        data_addr.sin_port = 0;
    dropdata();
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
        qzxperror("ftp: socket");
        return -1;
    }
    ftpdata = globaldin = s;
    if (!sendport) {
        int on = 1;
        if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0) {
            qzxperror("ftp: setsockopt (reuse address)");
            dropdata();
            return -1;
        }
    }
    socklen_t len = sizeof data_addr;
    const char *fail = nullptr;
    if (bind(s, (struct sockaddr *)&data_addr, sizeof data_addr) < 0)
        fail = "ftp: bind";
    else if (getsockname(s, (struct sockaddr *)&data_addr, &len) < 0)
        fail = "ftp: getsockname";
    else if (listen(s, 1) < 0)
        fail = "ftp: listen";
    if (fail) {
        qzxperror(fail);
        dropdata();
        return -1;
    }
    if (!sendport)
        return 0;
    const unsigned char *a = (const unsigned char *)&data_addr.sin_addr;
    const unsigned char *p = (const unsigned char *)&data_addr.sin_port;
    snprintf(ftpcmdbuf, sizeof ftpcmdbuf, "%d,%d,%d,%d,%d,%d", a[0], a[1], a[2], a[3], p[0], p[1]);
    int n = ftpcmd("PORT", ftpcmdbuf, -1, -1, ftp_vbm);
    return n == 2 ? 0 : n == 5 ? 5 : 1;
}

int initconn()
{
    if (passivemode) {
        int r = passive();
        if (r <= 0)
            return r;
        // refused: active mode for the rest of the session
    }
    int r = active();
    if (r == 5) {
        // One round on the default data port, without PORT.
        sendport = 0;
        r = active();
        sendport = 1;
        return r;
    }
    return r;
}

int dataconn()
{
    if (passivemode)
        return ftpdata;
    for (;;) {
        struct pollfd p {};
        p.fd = ftpdata;
        p.events = POLLIN;
        int w = qzpoll(&p, 1, ftp_timeout > 0 ? (int64_t)ftp_timeout * 1000 : -1);
        if (w == 0)
            errno = ETIMEDOUT;
        struct sockaddr_in from {};
        socklen_t len = sizeof from;
        int s = w > 0 ? accept(ftpdata, (struct sockaddr *)&from, &len) : -1;
        if (s < 0) {
            if (w > 0 && errno == EINTR)
                continue;
            qzxperror("ftp: accept");
            dropdata();
            return -1;
        }
        // Only the server may deliver the data of this transfer (behind a proxy the
        // control connection's peer is the proxy, and the server's address is unknown).
        bool proxied = tcp_http_proxy && *tcp_http_proxy;
        if (!proxied && from.sin_addr.s_addr != hisctladdr.sin_addr.s_addr) {
            debug(F110, "dataconn refused a connection not from the server", inet_ntoa(from.sin_addr), 0);
            close(s);
            continue;
        }
        close(ftpdata);
        ftpdata = globaldin = s;
        hisdataaddr = from;
        return s;
    }
}

int check_data_connection(int fd, int writing)
{
    struct pollfd p {};
    p.fd = fd;
    p.events = writing ? POLLOUT : POLLIN;
    // Without a time limit the wait still goes through the one poll wait, so that an
    // interrupt ends it.
    int r = qzpoll(&p, 1, ftp_timeout > 0 ? (int64_t)ftp_timeout * 1000 : -1);
    if (r == 0 && ftp_timeout > 0) {
        errno = EAGAIN;
        return -3;
    }
    return 0;
}
