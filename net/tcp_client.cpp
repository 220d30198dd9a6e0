// Opening the outgoing TCP connection that the program holds as its line: the name
// taken apart, the port found, the address resolved and connected, the options applied.
#include "net/tcp.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "ftp/http.h"
#include "interp/commands.h"
#include "net/telnet.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

int tcp_rdns = 2, tcp_dns_srv = 0;
char *tcp_address = nullptr, *tcp_http_proxy = nullptr, *tcp_http_proxy_user = nullptr,
     *tcp_http_proxy_pwd = nullptr, *tcp_http_proxy_agent = nullptr;
int tcp_http_proxy_errno = 0;
char ipaddr[IPADDRL + 1] = "";
char namecopy[NAMECPYL] = "";
char http_host_port[NAMECPYL] = "";
int svcnum = 0;
static char svcbuf[80];
static short lport = 1024;
static char proxycopy[NAMECPYL];   // host:port the proxy is asked to reach

void setnproto(const char *p)
{
    if (!p || !*p)
        return;
    if (*p >= '0' && *p <= '9') {
        long n = std::strtol(p, nullptr, 10);
        ttnproto = n == 23 ? 1 : n == 80 ? 8 : n == 513 ? 6 : n == 1649 ? 7 : 0;
        return;
    }
    ttnproto = !std::strcmp(p, "quenzo")   ? 7
               : !std::strcmp(p, "telnet") ? 1
               : !std::strcmp(p, "http")   ? 8
               : !std::strcmp(p, "login")  ? 6
                                           : 0;
}

// The port of a service in network order, -1 when none is known.
int qzgetservice(const char *host, const char *service, char *hostbuf, int size)
{
    if (!service || !*service)
        return -1;
    if (*service >= '0' && *service <= '9') {
        char *end = nullptr;
        long n = std::strtol(service, &end, 10);
        if (*end || n < 0 || n > 65535)
            return -1;
        return htons((uint16_t)n);
    }
    if (tcp_dns_srv) {
        if (!quiet)
            qzxprintf(" DNS SRV Lookup... ");
        std::fflush(stdout);
        std::vector<struct sockaddr_in> addrs;
        if (locate_srv_dns(host, service, "tcp", addrs)) {
            if (hostbuf && size > 0)
                inet_ntop(AF_INET, &addrs[0].sin_addr, hostbuf, (socklen_t)size);
            return addrs[0].sin_port;
        }
    }
    if (struct servent *se = getservbyname(service, "tcp"))
        return se->s_port;
    static const struct {
        const char *name;
        int port;
    } builtin[] = {{"quenzo", 1649}, {"telnet", 23}, {"http", 80}, {"login", 513}};
    for (auto &b : builtin)
        if (!strcasecmp(service, b.name))
            return htons((uint16_t)b.port);
    return -1;
}

// Rewrites the caller's name as host:port when that fits in its 80 characters.
static void setname(char *name, const char *host)
{
    if (std::strlen(host) + 1 + std::strlen(svcbuf) < 80)
        qzmakmsg(name, 80, host, ":", svcbuf, nullptr);
}

// The IPv4 addresses of host, or null with the message.
struct addrinfo *netlookup(const char *host)
{
    if (!quiet)
        qzxprintf(" DNS Lookup... ");
    std::fflush(stdout);
    struct addrinfo hints {}, *ai = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    if (getaddrinfo(host, nullptr, &hints, &ai) != 0 || !ai) {
        qzxfprintf(stderr, "Can't get address for %s\n", host);
        return nullptr;
    }
    return ai;
}

int tcplocaladdr(struct in_addr *a)
{
    a->s_addr = htonl(INADDR_ANY);
    if (!tcp_address || !*tcp_address)
        return 0;
    if (inet_aton(tcp_address, a))
        return 0;
    a->s_addr = htonl(INADDR_ANY);
    errno = EADDRNOTAVAIL;
    return -1;
}

// Connects s to a, waiting through the one poll wait so an interrupt can end it.
int tcpconnect(int s, const struct sockaddr_in *a)
{
    int fl = fcntl(s, F_GETFL, 0);
    fcntl(s, F_SETFL, fl | O_NONBLOCK);
    int r = connect(s, (const struct sockaddr *)a, sizeof *a);
    if (r < 0 && errno == EINPROGRESS) {
        struct pollfd p {};
        p.fd = s;
        p.events = POLLOUT;
        if (qzpoll(&p, 1, -1) < 0)
            return -1;
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) < 0)
            return -1;
        if (err) {
            errno = err;
            return -1;
        }
        r = 0;
    }
    int e = errno;
    fcntl(s, F_SETFL, fl);
    errno = e;
    return r;
}

static void closefail(int keep_errno)
{
    int e = errno;
    if (ttyfd > -1)
        close(ttyfd);
    ttyfd = -1;
    wasclosed = 1;
    if (keep_errno)
        errno = e;
}

int netopen(const char *cname, int *lcl, int nett)
{
    char *name = const_cast<char *>(cname);
    ipaddr[0] = '\0';
    if (nett != 1)
        return -1;
    netclos();
    qzstrncpy(namecopy, name, sizeof namecopy);
    if (name[0] == '*')
        return tcpsrv_open(name, lcl, nett, 0);

    char host[NAMECPYL], service[80];
    qzstrncpy(host, namecopy, sizeof host);
    qzstrncpy(service, "telnet", sizeof service);
    bool credentials = false;
    if (char *c = std::strchr(host, ':')) {
        *c++ = '\0';
        if (*c == ':')
            c++;
        if (c[0] == '/' && c[1] == '/' && urlsecure(host)) {
            qzxfprintf(stderr, "?Sorry, %s URLs not supported\n", host);
            errno = 0;
            return -1;
        }
        while (*c == '/')
            c++;
        size_t n = std::strlen(c);
        if (n && c[n - 1] == '/')
            c[--n] = '\0';
        const char *x = host;
        char y[NAMECPYL];
        qzstrncpy(y, c, sizeof y);
        bool scheme = getservbyname(x, "tcp") || !strcasecmp(x, "rlogin") || !strcasecmp(x, "iqsd");
        if (!scheme) {
            if (std::strlen(y) >= sizeof service) {
                qzxfprintf(stderr, "Can't find port for service %s\n", y);
                errno = 0;
                return -1;
            }
            qzstrncpy(service, y, sizeof service);
        } else {
            char xs[80];
            qzstrncpy(xs, x, sizeof xs);
            if (ttnproto == 255)
                setnproto(xs);
            char *yp = y;
            // As in any URL: the user information ends at the last "@" before the path,
            // and its escapes are decoded.
            char *at = nullptr;
            for (char *q = yp; *q && *q != '/'; q++)
                if (*q == '@')
                    at = q;
            if (at) {
                *at = '\0';
                char *pw = std::strchr(yp, ':');
                if (pw)
                    *pw++ = '\0';
                std::string user = urldecode(yp);
                if (pw || std::strcmp(uidget(), user.c_str())) {
                    std::string p = urldecode(pw ? pw : "");
                    qzstrncpy(pwbuf, p.c_str(), sizeof pwbuf);
                    explicit_bzero(p.data(), p.size());
                    pwflg = 1;
                    pwcrypt = 0;
                }
                qzstrncpy(uidget(), user.c_str(), UIDBUFLEN);
                if (pw)
                    std::memset(pw, 0, std::strlen(pw));
                yp = at + 1;
                credentials = true;
            }
            char *colon = std::strchr(yp, ':');
            char *slash = std::strchr(yp, '/');
            if (slash)
                *slash = '\0';
            if (colon && (!slash || colon < slash)) {
                *colon = '\0';
                qzstrncpy(service, colon + 1, sizeof service);
                qzstrncpy(host, yp, 256);
            } else if (getservbyname(yp, "tcp")) {
                qzstrncpy(service, yp, sizeof service);
                qzstrncpy(host, xs, 256);
            } else {
                qzstrncpy(service, !strcasecmp(xs, "rlogin") ? "login"
                                   : !strcasecmp(xs, "iqsd") ? "quenzo"
                                                             : xs,
                          sizeof service);
                qzstrncpy(host, yp, 256);
            }
            std::memset(y, 0, sizeof y);
        }
    }
    if (credentials) {
        // The user name and password stay out of the line name, its messages and logs.
        std::memset(namecopy, 0, sizeof namecopy);
        qzmakmsg(name, 80, host, ":", service, nullptr);
    }
    if (ttnproto == 255)
        setnproto(service);
    // with DNS SRV the host becomes the record's target address
    int port = qzgetservice(host, service, host, sizeof host);
    if (port < 0) {
        qzxfprintf(stderr, "Can't find port for service %s\n", service);
        errno = 0;
        return -1;
    }
    int hport = ntohs((uint16_t)port);
    snprintf(svcbuf, sizeof svcbuf, "%d", hport);
    if (!std::strcmp(service, "login") && hport != 513) {
        qzxfprintf(stderr, "  Warning: login service on port %d instead of port 513\n", hport);
        qzxfprintf(stderr, "  Edit SERVICES file if RLOGIN fails to connect.\n");
    }
    qzmakmsg(http_host_port, sizeof http_host_port, host, ":", svcbuf, nullptr);
    bool proxy = tcp_http_proxy && *tcp_http_proxy;
    if (proxy) {
        // From here on the connection is made to the proxy, on the proxy's port.
        qzstrncpy(proxycopy, http_host_port, sizeof proxycopy);
        if (std::strlen(tcp_http_proxy) >= sizeof host) {   // never a cut name
            qzxfprintf(stderr, "Can't get address for %s\n", tcp_http_proxy);
            errno = 0;
            return -1;
        }
        qzstrncpy(host, tcp_http_proxy, sizeof host);
        qzstrncpy(service, "http", sizeof service);
        if (char *c = std::strchr(host, ':')) {
            *c++ = '\0';
            if (std::strlen(c) >= sizeof service) {
                qzxfprintf(stderr, "Can't find port for service %s\n", c);
                errno = 0;
                return -1;
            }
            qzstrncpy(service, c, sizeof service);
        }
        port = qzgetservice(host, service, nullptr, 0);
        if (port < 0) {
            qzxfprintf(stderr, "Can't find port for service %s\n", service);
            errno = 0;
            return -1;
        }
        hport = ntohs((uint16_t)port);
        snprintf(svcbuf, sizeof svcbuf, "%d", hport);
        qzstrncpy(service, svcbuf, sizeof service);
    }

    struct sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = (in_port_t)port;
    struct addrinfo *ai = nullptr, *cur = nullptr;
    bool byname = false;
    if (inet_aton(host, &sa.sin_addr) == 0) {
        if (!(ai = netlookup(host))) {
            errno = 0;
            return -1;
        }
        byname = true;
        cur = ai;
        sa.sin_addr = ((struct sockaddr_in *)cur->ai_addr)->sin_addr;
        if (tcp_rdns && !proxy && ai->ai_canonname && *ai->ai_canonname)
            setname(name, ai->ai_canonname);
    }
    inet_ntop(AF_INET, &sa.sin_addr, ipaddr, sizeof ipaddr);
    if (!quiet)
        qzxprintf(" Trying %s... ", ipaddr);
    std::fflush(stdout);

    for (;;) {
        ttyfd = socket(AF_INET, SOCK_STREAM, 0);
        if (ttyfd < 0) {
            qzxperror("TCP socket error");
            if (ai)
                freeaddrinfo(ai);
            return -1;
        }
        errno = 0;
        if (hport == 513) {
            struct sockaddr_in la {};
            la.sin_family = AF_INET;
            if (tcplocaladdr(&la.sin_addr) < 0) {
                qzxperror("rlogin bind");
                closefail(0);
                if (ai)
                    freeaddrinfo(ai);
                return -1;
            }
            for (;;) {
                if (--lport < 512)
                    lport = 1023;
                if (lport == 512) {
                    qzxprintf("\nNo reserved ports available.\n");
                    netclos();
                    closefail(0);
                    if (ai)
                        freeaddrinfo(ai);
                    return -1;
                }
                la.sin_port = htons((uint16_t)lport);
                if (bind(ttyfd, (struct sockaddr *)&la, sizeof la) == 0)
                    break;
                if (errno != EADDRINUSE) {
                    qzxperror("rlogin bind");
                    closefail(0);
                    if (ai)
                        freeaddrinfo(ai);
                    return -1;
                }
            }
            ttnproto = 6;
        } else if (tcp_address) {
            struct sockaddr_in la {};
            la.sin_family = AF_INET;
            if (tcplocaladdr(&la.sin_addr) < 0 ||
                bind(ttyfd, (struct sockaddr *)&la, sizeof la) < 0) {
                closefail(1);
                if (ai)
                    freeaddrinfo(ai);
                return -1;
            }
        }
        if (tcpconnect(ttyfd, &sa) == 0)
            break;
        if (errno == EADDRINUSE && ttnproto == 6) {
            close(ttyfd);
            continue;
        }
        if (byname && cur && cur->ai_next) {
            qzxperror("");
            cur = cur->ai_next;
            sa.sin_addr = ((struct sockaddr_in *)cur->ai_addr)->sin_addr;
            inet_ntop(AF_INET, &sa.sin_addr, ipaddr, sizeof ipaddr);
            if (!quiet)
                qzxprintf(" Trying %s... ", ipaddr);
            close(ttyfd);
            continue;
        }
        int e = errno;
        closefail(0);
        ttnproto = 0;
        errno = e;
        if (!quiet)
            qzxperror("Failed");
        errno = e;
        if (ai)
            freeaddrinfo(ai);
        return -1;
    }
    if (ai)
        freeaddrinfo(ai);
    ttnet = 1;
    if (proxy) {
        const char *agent = tcp_http_proxy_agent && *tcp_http_proxy_agent ? tcp_http_proxy_agent
                                                                           : "C-Quenzo";
        if (http_connect(ttyfd, agent, nullptr, tcp_http_proxy_user, tcp_http_proxy_pwd, 0,
                         proxycopy) < 0) {
            netclos();
            errno = 0;   // the proxy answered: no system error to report
            return -1;
        }
        qzstrncpy(namecopy, proxycopy, sizeof namecopy);
        if (char *c = std::strrchr(namecopy, ':'))
            *c = '\0';
    }
    svcnum = hport;
    if (hport == 23) {
        if (ttnproto != 8 && ttnproto != 0)
            ttnproto = 1;
    } else if (hport == 513) {
        ttnproto = 6;
    } else if (hport == 1649 && ttnproto == 0) {
        ttnproto = 7;
    }
    int on = ttnproto == 6 ? 0 : 1;
    if (ttnproto == 6) {
        qzsignal(SIGURG, rlogoobh);
        fcntl(ttyfd, F_SETOWN, getpid());   // urgent data signals this process
    } else {
        qzsignal(SIGURG, SIG_DFL);
    }
    setsockopt(ttyfd, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
    applysockopts(ttyfd);
    getmyaddr(ttyfd);
    if (!proxy && (tcp_rdns == 1 || (tcp_rdns && byname))) {
        if (!quiet)
            qzxprintf(" Reverse DNS Lookup... ");
        char peer[NI_MAXHOST];
        if (getnameinfo((struct sockaddr *)&sa, sizeof sa, peer, sizeof peer, nullptr, 0,
                        NI_NAMEREQD) != 0) {
            if (!quiet)
                qzxprintf("Failed.\n");
        } else {
            if (!quiet)
                qzxprintf("(OK)\n");
            if (peer[0]) {
                setname(name, peer);
                if (!quiet && !doconx)
                    qzxprintf(" %s connected on port %s\n", peer, service);
            }
        }
    } else if (!quiet) {
        qzxprintf("(OK)\n");
    }
    inet_ntop(AF_INET, &sa.sin_addr, ipaddr, sizeof ipaddr);
    if (ttnproto == 6 ? rlog_ini() < 0 : tn_ini() < 0) {
        netclos();
        return -1;
    }
    if (ttchk() < 0) {
        netclos();
        return -1;
    }
    if (lcl && *lcl < 0)
        *lcl = 1;
    return 0;
}
