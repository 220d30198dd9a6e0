// Host and address look-ups (IPv4): name to address and back, the program's own
// address, a fully qualified host name, the peer of the current connection, and the
// DNS SRV records of a service.
#include "net/tcp.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "sys/line.h"
#include <algorithm>
#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>
#include <unistd.h>

char myipaddr[IPADDRL + 1] = "";
uint32_t myxipaddr = 0, peerxipaddr = 0;

// One IPv4 address of a name: the first when n is 0, and so on; false when none.
static bool nthaddr(const char *name, int n, struct in_addr *out)
{
    struct addrinfo hints {}, *ai = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(name, nullptr, &hints, &ai) != 0 || !ai)
        return false;
    bool found = false;
    for (struct addrinfo *p = ai; p; p = p->ai_next, n--) {
        if (n == 0) {
            *out = ((struct sockaddr_in *)p->ai_addr)->sin_addr;
            found = true;
            break;
        }
    }
    freeaddrinfo(ai);
    return found;
}

// The name of an address by reverse look-up; false when it has none.
static bool addrname(struct in_addr a, char *out, size_t n)
{
    struct sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr = a;
    return getnameinfo((struct sockaddr *)&sa, sizeof sa, out, (socklen_t)n, nullptr, 0,
                       NI_NAMEREQD) == 0;
}

void getmyaddr(int sock)
{
    struct sockaddr_in a {};
    socklen_t len = sizeof a;
    if (getsockname(sock, (struct sockaddr *)&a, &len) == 0 && a.sin_family == AF_INET)
        inet_ntop(AF_INET, &a.sin_addr, myipaddr, sizeof myipaddr);
}

const char *qzname2addr(const char *name)
{
    static char buf[IPADDRL + 1];
    buf[0] = '\0';
    struct in_addr a {};
    if (name && *name && nthaddr(name, 0, &a))
        inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

const char *qzaddr2name(const char *addr)
{
    static char buf[NI_MAXHOST];
    buf[0] = '\0';
    struct in_addr a {};
    if (addr && *addr && inet_aton(addr, &a) && !addrname(a, buf, sizeof buf))
        buf[0] = '\0';
    return buf;
}

const char *qzgetfqhostname(const char *name)
{
    static char buf[256];
    qzstrncpy(buf, name ? name : "", sizeof buf);
    char suffix[256] = "";
    if (char *c = std::strchr(buf, ':')) {
        qzstrncpy(suffix, c, sizeof suffix);
        *c = '\0';
    }
    struct in_addr a {};
    char fq[NI_MAXHOST];
    // A loopback address names this machine only as "localhost": it qualifies nothing.
    if (buf[0] && nthaddr(buf, 0, &a) && (ntohl(a.s_addr) >> 24) != 127 &&
        addrname(a, fq, sizeof fq))
        qzstrncpy(buf, fq, sizeof buf);
    else
        debug(F110, "qzgetfqhostname no name", buf, 0);
    qzstrncat(buf, suffix, sizeof buf);
    return buf;
}

int getlocalipaddrs(char *buf, int, int n)
{
    if (n < 0 || n > 63)
        return -1;
    struct in_addr a {};
    if (!qzmyhost()[0] || !nthaddr(qzmyhost(), n, &a)) {
        debug(F111, "getlocalipaddrs none", qzmyhost(), n);
        if (buf)
            buf[0] = '\0';
        return -1;
    }
    inet_ntop(AF_INET, &a, buf, IPADDRL + 1);
    return 0;
}

int getlocalipaddr()
{
    // Connecting a UDP socket sends nothing; it only makes the system choose the
    // local address it would use for an outside destination.
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s >= 0) {
        struct sockaddr_in r {};
        r.sin_family = AF_INET;
        r.sin_port = htons(7);
        inet_aton("192.88.99.1", &r.sin_addr);
        struct sockaddr_in l {};
        socklen_t len = sizeof l;
        if (connect(s, (struct sockaddr *)&r, sizeof r) == 0 &&
            getsockname(s, (struct sockaddr *)&l, &len) == 0 && l.sin_addr.s_addr) {
            close(s);
            myxipaddr = ntohl(l.sin_addr.s_addr);
            inet_ntop(AF_INET, &l.sin_addr, myipaddr, sizeof myipaddr);
            return 0;
        }
        close(s);
    }
    return getlocalipaddrs(myipaddr, IPADDRL, 0);
}

const char *qzgetpeer()
{
    static char buf[80];
    struct sockaddr_in p {};
    socklen_t len = sizeof p;
    if (ttyfd < 0 || getpeername(ttyfd, (struct sockaddr *)&p, &len) < 0 || p.sin_family != AF_INET) {
        debug(F101, "qzgetpeer no peer", "", ttyfd);
        return nullptr;
    }
    peerxipaddr = ntohl(p.sin_addr.s_addr);
    char name[NI_MAXHOST];
    if (addrname(p.sin_addr, name, sizeof name))
        qzstrncpy(buf, name, sizeof buf);
    else
        inet_ntop(AF_INET, &p.sin_addr, buf, sizeof buf);
    return buf;
}

// The SRV records of a DNS answer, in ascending priority; equal priorities keep the
// order of the answer. False for an answer that runs past its end or has no SRV record.
bool srv_answer(const unsigned char *ans, int len, std::vector<srvtarget> &out)
{
    out.clear();
    if (!ans || len <= 11)
        return false;
    const unsigned char *eom = ans + len, *p = ans + 12;
    auto get16 = [](const unsigned char *q) { return (unsigned)(q[0] << 8 | q[1]); };
    unsigned qd = get16(ans + 4), an = get16(ans + 6);
    char name[NS_MAXDNAME];
    for (unsigned i = 0; i < qd; i++) {
        int n = dn_expand(ans, eom, p, name, sizeof name);
        if (n < 0 || eom - (p + n) < 4)
            return false;
        p += n + 4;
    }
    for (unsigned i = 0; i < an; i++) {
        int n = dn_expand(ans, eom, p, name, sizeof name);
        if (n < 0 || eom - (p + n) < 10)
            return false;
        p += n;
        unsigned type = get16(p), cls = get16(p + 2), dlen = get16(p + 8);
        p += 10;
        if ((size_t)(eom - p) < dlen)
            return false;
        const unsigned char *next = p + dlen;
        if (cls == ns_c_in && type == ns_t_srv) {
            if (dlen < 7)
                return false;
            srvtarget t;
            t.prio = (int)get16(p);
            t.weight = (int)get16(p + 2);
            t.port = (uint16_t)get16(p + 4);
            n = dn_expand(ans, eom, p + 6, name, sizeof name);
            if (n < 0 || p + 6 + n > next)
                return false;
            t.name = name;
            auto at = std::upper_bound(out.begin(), out.end(), t.prio,
                                       [](int pr, const srvtarget &x) { return pr < x.prio; });
            out.insert(at, std::move(t));
        }
        p = next;
    }
    return !out.empty();
}

int locate_srv_dns(const char *host, const char *service, const char *protocol,
                   std::vector<struct sockaddr_in> &addrs)
{
    addrs.clear();
    if (!host || !*host || !service || !*service || !protocol)
        return 0;
    size_t hl = std::strlen(host);
    char qname[977];
    int k = snprintf(qname, sizeof qname, "_%s._%s.%s%s", service, protocol, host,
                     host[hl - 1] == '.' ? "" : ".");
    if (k < 0 || k >= (int)sizeof qname)
        return 0;
    unsigned char ans[2048];
    int len = res_search(qname, ns_c_in, ns_t_srv, ans, sizeof ans);
    debug(F111, "locate_srv_dns res_search", qname, len);
    if (len > (int)sizeof ans)   // truncated: what arrived is all there is
        len = (int)sizeof ans;
    std::vector<srvtarget> targets;
    if (len <= 11 || !srv_answer(ans, len, targets))
        return 0;
    for (const srvtarget &t : targets) {
        struct in_addr a {};
        for (int i = 0; nthaddr(t.name.c_str(), i, &a); i++) {
            struct sockaddr_in sa {};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(t.port);
            sa.sin_addr = a;
            addrs.push_back(sa);
        }
    }
    return addrs.empty() ? 0 : 1;
}
