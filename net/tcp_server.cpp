// Listening for and accepting one TCP caller as the line; the listening socket
// survives the connection so that the next SET HOST * on its port takes the next caller.
#include "net/tcp.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "net/telnet.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/timers.h"
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int tcp_incoming = 0;
int tcpsrfd = -1;
static int tcpsrv_port = 0;

static void srvfail()
{
    int e = errno;
    if (tcpsrfd > -1)
        close(tcpsrfd);
    tcpsrfd = -1;
    tcpsrv_port = 0;
    ttyfd = -1;
    wasclosed = 1;
    errno = e;
}

int tcpsrv_open(char *name, int *lcl, int nett, int)
{
    ipaddr[0] = '\0';
    if (nett != 1)
        return -1;
    netclos();
    const char *c = std::strchr(name, ':');
    char service[80];
    qzstrncpy(service, c ? c + 1 : "quenzo", sizeof service);
    int port = -1;
    if (service[0] >= '0' && service[0] <= '9') {
        char *end = nullptr;
        long n = std::strtol(service, &end, 10);
        if (!*end && n > 0 && n < 65536)
            port = (int)n;
    } else if (struct servent *se = getservbyname(service, "tcp")) {
        port = ntohs((uint16_t)se->s_port);
    } else if (!std::strcmp(service, "quenzo")) {
        port = 1649;
    }
    if (port < 0) {
        qzxfprintf(stderr, "Cannot find port for service: %s\n", service);
        errno = 0;
        return -1;
    }
    if (!std::strcmp(service, "login") && port != 513) {
        qzxfprintf(stderr, "  Warning: login service on port %d instead of port 513\n", port);
        qzxfprintf(stderr, "  Edit SERVICES file if RLOGIN fails to connect.\n");
    }
    if (tcpsrfd > -1 && tcpsrv_port != port) {
        close(tcpsrfd);
        tcpsrfd = -1;
        tcpsrv_port = 0;
    }
    if (tcpsrfd < 0) {
        struct sockaddr_in sa {};
        sa.sin_family = AF_INET;
        sa.sin_port = htons((uint16_t)port);
        // An address that cannot be read must not widen the listener to every address.
        bool addrok = tcplocaladdr(&sa.sin_addr) == 0;
        tcpsrfd = socket(AF_INET, SOCK_STREAM, 0);
        if (tcpsrfd < 0) {
            qzxperror("TCP socket error");
            return -1;
        }
        errno = 0;
        int on = 1;
        setsockopt(tcpsrfd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        qzxprintf("\nBinding socket to port %d ...\n", port);
        if (!addrok || bind(tcpsrfd, (struct sockaddr *)&sa, sizeof sa) < 0) {
            if (!addrok)
                errno = EADDRNOTAVAIL;
            srvfail();
            qzxprintf("?Unable to bind to socket (errno = %d)\n", errno);
            return -1;
        }
        qzxprintf("Listening ...\n");
        if (listen(tcpsrfd, 15) < 0) {
            srvfail();
            return -1;
        }
        tcpsrv_port = port;
    }
    qzxprintf("\nWaiting to Accept a TCP/IP connection on port %d ...\n", port);
    std::fflush(stdout);
    struct sockaddr_in peer {};
    socklen_t plen = sizeof peer;
    // The wait has no limit, but goes through the one poll wait so an interrupt ends it.
    struct pollfd p {};
    p.fd = tcpsrfd;
    p.events = POLLIN;
    if (qzpoll(&p, 1, -1) < 0 ||
        (ttyfd = accept(tcpsrfd, (struct sockaddr *)&peer, &plen)) < 0) {
        srvfail();
        return -1;
    }
    int on = 1;
    setsockopt(ttyfd, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
    applysockopts(ttyfd);
    ttnet = 1;
    tcp_incoming = 1;
    sstelnet = 1;
    struct servent *tel = getservbyname("telnet", "tcp");
    if (tel && ntohs((uint16_t)tel->s_port) == port && ttnproto != 8)
        ttnproto = 1;
    inet_ntop(AF_INET, &peer.sin_addr, ipaddr, sizeof ipaddr);
    svcnum = port;
    bool named = false;
    if (tcp_rdns) {
        if (!quiet)
            qzxprintf(" Reverse DNS Lookup... ");
        char host[NI_MAXHOST];
        if (getnameinfo((struct sockaddr *)&peer, plen, host, sizeof host, nullptr, 0,
                        NI_NAMEREQD) == 0) {
            if (!quiet)
                qzxprintf("(OK)\n");
            host[78] = '\0';
            char nm[80];
            if (snprintf(nm, sizeof nm, "*%s:%s", host, service) < (int)sizeof nm) {
                qzstrncpy(name, nm, 80);
                if (!quiet && !doconx)
                    qzxprintf("%s connected on port %s\n", host, service);
                named = true;
            }
        } else if (!quiet) {
            qzxprintf("Failed.\n");
        }
    } else if (!quiet) {
        qzxprintf("(OK)\n");
    }
    if (!named) {
        snprintf(name, 80, "%s:%d", ipaddr, ntohs(peer.sin_port));
        if (!quiet && !doconx)
            qzxprintf("%s connected on port %d\n", ipaddr, ntohs(peer.sin_port));
    }
    getmyaddr(ttyfd);
    if (tn_ini() >= 0 || ttchk() >= 0) {
        if (lcl && *lcl < 0)
            *lcl = 1;
        return 0;
    }
    int e = errno;
    close(ttyfd);
    srvfail();
    errno = e;
    return -1;
}
