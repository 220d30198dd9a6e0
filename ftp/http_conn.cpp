// The HTTP connection: its socket, and the proxy tunnel that the TCP client and the
// FTP client use to reach a host through SET TCP HTTP-PROXY.
#include "ftp/http.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/vars.h"
#include "net/tcp.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/timers.h"
#include "cmd/dates.h"
#include "proto/protocol.h"
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

// Opens, uses and closes one IPv4 TCP connection for HTTP, whose socket is httpfd. http_open looks
// up service and host, connects, and with a proxy set has http_connect build the tunnel before it
// returns 0. Received bytes pass through one shared buffer: http_fill loads it, http_inc and
// http_read drain it, http_close empties it. The proxy's reply bypasses that buffer and is read
// from the descriptor passed in. http_open also records server, port and agent, from which
// http_reopen can connect again.
int httpfd = -1;

static constexpr int HTTP_LINEMAX = 1024;     // one reply line
static constexpr int HTTP_KEEPMAX = 64;       // reply lines kept for an array
static constexpr int HTTP_WAITMS = 30000;     // a proxy that stops answering
static constexpr int HTTP_PWDMAX = 64;

static constexpr int HTTP_RBUFL = 8192;      // the receive buffer
static constexpr int HTTP_WSLICE = 30000;     // one wait for writing, or for data without limit
static constexpr int HTTP_WTRIES = 25;        // partial writes in a row before giving up

int http_port = 0;
int http_ssl = 0;
char http_ip[IPADDRL + 1] = "";
static char *http_agent = nullptr;
static char proxycopy[NAMECPYL];              // host:port the proxy tunnels to
// The server as opened, kept apart from http_host_port, which a Telnet or FTP connection
// through the proxy also writes for its own tunnel.
char http_server[NAMECPYL] = "";
static unsigned char http_rbuf[HTTP_RBUFL];
// http_count bytes are still unread, starting at index http_bufp. Both return to 0 on close, so
// bytes of one connection are not handed out on the next.
static int http_count = 0, http_bufp = 0;

int http_isconnected() { return httpfd != -1; }
const char *http_host() { return httpfd != -1 ? http_server : ""; }
const char *http_security() { return "NULL"; }

int http_issecure(const char *svc)
{
    // This catches the service as typed. http_open checks again once the service has become a port
    // number.
    return svc && (!qzstrcmp(svc, "https", -1, 0) || !std::strcmp(svc, "443"));
}

// No TLS is built in: a connection asked to be secure is refused before anything is
// sent, so that no request or password goes out in the clear.
static int http_refuse_secure()
{
    if (!quiet)
        qzxprintf("?Sorry, secure HTTP (https) connections not supported\r\n");
    return -1;
}

int http_close()
{
    http_count = http_bufp = 0;
    if (httpfd == -1)
        return 0;
    int rc = close(httpfd);
    // Cleared even when close fails, so that the same descriptor number is not closed a second
    // time.
    httpfd = -1;
    return rc;
}

// name:service into namebuf when there is room for all of it.
static void http_setname(char *namebuf, int namelen, const char *name, const char *svc)
{
    if (namebuf && namelen > 0 && !qzjoinfit(namebuf, namelen, name, ":", svc, nullptr))
        namebuf[0] = '\0';
}

// Returns 0 with httpfd connected, or -1. A missing name or a service recognised as secure is
// refused before http_close, so an existing connection survives that; later failures come after it
// is gone. namebuf stays empty unless a lookup supplies a name that fits.
int http_open(const char *hostname, const char *svc, int ssl, char *namebuf, int namelen,
              const char *agent)
{
    if (namebuf && namelen > 0)
        namebuf[0] = '\0';
    if (!hostname || !*hostname || !svc || !*svc)
        return -1;
    if (ssl || http_issecure(svc))
        return http_refuse_secure();
    http_close();
    char host[NAMECPYL], service[80];
    if (!qzjoinfit(host, (int)sizeof host, hostname, nullptr, nullptr, nullptr) ||
        !qzjoinfit(service, (int)sizeof service, svc, nullptr, nullptr, nullptr))
        return -1;
    http_ip[0] = '\0';
    char srvhost[NAMECPYL] = "";
    // The port comes back in network byte order, or negative on failure, hence the ntohs calls
    // below. On a little-endian machine port 80 is held here as 20480.
    int port = qzgetservice(host, service, srvhost, (int)sizeof srvhost);
    if (port < 0) {
        if (!quiet)
            qzxprintf("?Invalid service: %s\r\n", service);
        return -1;
    }
    // A service with another name can still resolve to 443, which the test on the text could not
    // see.
    if (ntohs((uint16_t)port) == 443)
        return http_refuse_secure();
    // When the lookup filled in srvhost, this address is used for the connection in place of host.
    if (srvhost[0])
        qzstrncpy(http_ip, srvhost, sizeof http_ip);
    char portstr[16];
    snprintf(portstr, sizeof portstr, "%d", ntohs((uint16_t)port));
    if (!qzjoinfit(http_host_port, (int)sizeof http_host_port, host, ":", portstr, nullptr))
        return -1;
    qzstrncpy(http_server, http_host_port, sizeof http_server);
    http_port = ntohs((uint16_t)port);
    http_ssl = ssl;

    bool proxy = tcp_http_proxy && *tcp_http_proxy;
    if (proxy) {
        // The tunnel's target has to be saved now, because host, service and port are about to be
        // replaced by the proxy's own.
        qzstrncpy(proxycopy, http_host_port, sizeof proxycopy);
        char phost[NAMECPYL], psvc[80] = "http";
        if (!qzjoinfit(phost, (int)sizeof phost, tcp_http_proxy, nullptr, nullptr, nullptr))
            return -1;
        // A proxy given as gate:8080 becomes phost gate and psvc 8080; without a colon the service
        // stays http.
        if (char *c = std::strchr(phost, ':')) {
            *c++ = '\0';
            if (!qzjoinfit(psvc, (int)sizeof psvc, c, nullptr, nullptr, nullptr))
                return -1;
        }
        port = qzgetservice(phost, psvc, nullptr, 0);
        if (port < 0) {
            qzxfprintf(stderr, "Can't find port for service %s\n", psvc);
            return -1;
        }
        qzstrncpy(host, phost, sizeof host);
        snprintf(service, sizeof service, "%d", ntohs((uint16_t)port));
        // Were the server's address left here, the connect step below would prefer it to host and
        // go past the proxy.
        http_ip[0] = '\0';
    }

    struct sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = (in_port_t)port;
    struct addrinfo *ai = nullptr, *cur = nullptr;
    // A dotted address needs no lookup. ai and cur then stay null, so there is no further address
    // to fall back on.
    if (!inet_aton(http_ip[0] ? http_ip : host, &sa.sin_addr)) {
        if (!(ai = netlookup(host)))
            return -1;
        cur = ai;
        sa.sin_addr = ((struct sockaddr_in *)cur->ai_addr)->sin_addr;
        if (tcp_rdns && !proxy && ai->ai_canonname && *ai->ai_canonname)
            http_setname(namebuf, namelen, ai->ai_canonname, svc);
    }
    // One pass for each address tried, with a new socket every time. Only a refused connection
    // moves on to the next address; another error, or the end of the list, gives up.
    for (;;) {
        inet_ntop(AF_INET, &sa.sin_addr, http_ip, sizeof http_ip);
        if (!quiet)
            qzxprintf(" Trying %s... ", http_ip);
        std::fflush(stdout);
        httpfd = socket(AF_INET, SOCK_STREAM, 0);
        if (httpfd < 0) {
            qzxperror("TCP socket error");
            if (ai)
                freeaddrinfo(ai);
            return -1;
        }
        if (tcp_address) {
            // The port is left 0, so the system picks a local port and only the address is fixed.
            struct sockaddr_in la {};
            la.sin_family = AF_INET;
            if (tcplocaladdr(&la.sin_addr) < 0 ||
                bind(httpfd, (struct sockaddr *)&la, sizeof la) < 0) {
                http_close();
                if (ai)
                    freeaddrinfo(ai);
                return -1;
            }
        }
        if (tcpconnect(httpfd, &sa) == 0)
            break;
        // Kept because http_close may change errno, which both the test and the messages below
        // need.
        int e = errno;
        http_close();
        if (e == ECONNREFUSED && cur && cur->ai_next) {
            errno = e;
            qzxperror("");
            cur = cur->ai_next;
            sa.sin_addr = ((struct sockaddr_in *)cur->ai_addr)->sin_addr;
            continue;
        }
        if (!quiet) {
            errno = e;
            qzxperror("Failed");
        }
        if (ai)
            freeaddrinfo(ai);
        return -1;
    }
    // Not before the loop ends, since cur points into this list.
    if (ai)
        freeaddrinfo(ai);
    if (proxy) {
        // The proxy's own agent name comes first, then the caller's, then a fixed one.
        const char *a = tcp_http_proxy_agent && *tcp_http_proxy_agent ? tcp_http_proxy_agent
                        : agent && *agent                             ? agent
                                                                      : "C-Quenzo";
        if (http_connect(httpfd, a, nullptr, tcp_http_proxy_user, tcp_http_proxy_pwd, 0,
                         proxycopy) < 0) {
            // http_connect may have closed the socket already, and then this does nothing. It is
            // needed when the credentials could not be encoded, where http_connect returns with
            // the socket still open.
            http_close();
            return -1;
        }
    }
    int on = 1;
    // Urgent data then arrives in the ordinary stream, in its place among the other bytes.
    setsockopt(httpfd, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
    applysockopts(httpfd);
    if (tcp_rdns == 1) {
        if (!quiet)
            qzxprintf(" Reverse DNS Lookup... ");
        char peer[NI_MAXHOST];
        // NI_NAMEREQD makes an address without a name fail instead of returning its digits. Such a
        // failure is only reported; the connection stays.
        if (getnameinfo((struct sockaddr *)&sa, sizeof sa, peer, sizeof peer, nullptr, 0,
                        NI_NAMEREQD) == 0) {
            if (!quiet) {
                qzxprintf("(OK)\n");
                if (!(what & W_CONNECT))
                    qzxprintf(" %s connected on port %s\n", peer[0] ? peer : http_ip, service);
            }
            http_setname(namebuf, namelen, peer[0] ? peer : http_ip, svc);
        } else if (!quiet) {
            qzxprintf("Failed.\n");
        }
    } else if (!quiet) {
        qzxprintf("(OK)\n");
    }
    // The address held here is the proxy's, not the server's. http_reopen works from http_server
    // in this case.
    if (proxy)
        http_ip[0] = '\0';
    // Reached only on success, so a failed open leaves the earlier agent in place for http_reopen.
    makestr(&http_agent, agent);
    return 0;
}

// Through a proxy the server is taken from http_server, split at its last colon: host:8080 gives
// host and 8080. Directly, the recorded address and port are used, which saves a name lookup, and
// -1 is returned when either is absent.
int http_reopen()
{
    char host[NAMECPYL], svc[80];
    if (tcp_http_proxy && *tcp_http_proxy) {
        qzstrncpy(host, http_server, sizeof host);
        qzstrncpy(svc, "http", sizeof svc);
        if (char *c = std::strrchr(host, ':')) {
            *c++ = '\0';
            qzstrncpy(svc, c, sizeof svc);
        }
    } else {
        if (!http_ip[0] || !http_port)
            return -1;
        qzstrncpy(host, http_ip, sizeof host);
        snprintf(svc, sizeof svc, "%d", http_port);
    }
    // A separate copy, because http_open passes its agent to makestr with http_agent as the
    // target, and source and target would otherwise be the same string.
    std::string agent = http_agent ? http_agent : "";
    return http_open(host, svc, http_ssl, nullptr, 0, http_agent ? agent.c_str() : nullptr);
}

int http_tol(const char *s, int len)
{
    if (httpfd == -1 || len < 0)
        return -1;
    int left = len, partial = 0;
    while (left > 0) {
        struct pollfd p {};
        p.fd = httpfd;
        p.events = POLLOUT;
        int r = qzpoll(&p, 1, HTTP_WSLICE);
        if (r < 0)
            return -1;
        if (r == 0) {
            // While streaming, a peer that is slow to read is waited for without limit, one
            // 30-second slice after another; otherwise a single slice without room ends the call.
            if (streaming)
                continue;
            return -1;
        }
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that could
        // end the program.
        ssize_t w = send(httpfd, s, (size_t)left, MSG_NOSIGNAL);
        if (w < 0) {
            // Nothing was sent, so it goes back to waiting and this does not count as a partial
            // write.
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return -1;
        }
        s += w;
        left -= (int)w;
        // The count covers the whole call and is not reset: the 26th send that leaves bytes over
        // returns -1, although part of the data has gone out.
        if (left > 0 && ++partial > HTTP_WTRIES)
            return -1;
    }
    return len;
}

// Fills the receive buffer: 0, -1 timed out or failed, -2 the connection closed.
static int http_fill(int timo)
{
    struct pollfd p {};
    p.fd = httpfd;
    p.events = POLLIN;
    if (timo == 0) {
        for (;;) {
            int r = qzpoll(&p, 1, HTTP_WSLICE);
            if (r < 0)
                return -1;
            if (r > 0)
                break;
            // An empty send adds no bytes to the stream but reports an error already pending on
            // the socket, so an unlimited wait can end when the connection has failed.
            if (send(httpfd, "", 0, MSG_NOSIGNAL) < 0)   // still there?
                return -1;
        }
    } else {
        // A timo of 5 waits 5000 ms, and -250 waits 250 ms.
        int ms = timo > 0 ? timo * 1000 : -timo;
        int r = qzpoll(&p, 1, ms);
        if (r < 0)
            return -1;
        if (r == 0) {
            debug(F101, "http_inc timed out", "", timo);
            return -1;
        }
    }
    ssize_t n;
    do
        n = recv(httpfd, http_rbuf, sizeof http_rbuf, 0);
    while (n < 0 && errno == EINTR);
    // A receive error is handled like an orderly end: the socket is closed and the caller gets -2.
    // A time-out above returns -1 and leaves it open.
    if (n <= 0) {
        http_close();
        return -2;
    }
    http_bufp = 0;
    http_count = (int)n;
    return 0;
}

int http_inc(int timo)
{
    // The usual case takes a byte straight from the buffer; only an empty buffer goes through
    // http_read and may wait.
    if (httpfd != -1 && http_count > 0) {
        http_count--;
        return http_rbuf[http_bufp++];
    }
    char b;
    int n = http_read(&b, 1, timo);
    // The cast keeps a received byte 0xFF at 255, apart from the negative codes.
    return n < 0 ? n : (unsigned char)b;
}

int http_read(char *buf, int max, int timo)
{
    if (httpfd == -1) {
        http_count = http_bufp = 0;
        return -2;
    }
    // It waits only when nothing is buffered, and then returns what is there instead of waiting
    // for max bytes. With 100 bytes buffered and max 30 it copies 30 and leaves 70 for the next
    // call.
    if (http_count <= 0) {
        int rc = http_fill(timo);
        if (rc < 0)
            return rc;
    }
    int n = http_count < max ? http_count : max;
    std::memcpy(buf, http_rbuf + http_bufp, (size_t)n);
    http_bufp += n;
    http_count -= n;
    return n;
}

time_t http_date(const char *date)
{
    // The weekday and its comma are skipped; a value without a comma counts as unreadable.
    const char *p = date ? std::strchr(date, ',') : nullptr;
    if (!p)
        return 0;
    char buf[25];
    qzstrncpy(buf, p + 1, sizeof buf);
    const char *c = cmcvtdate(buf, 1);
    struct tm *tm = c ? cmdate2tm(c, 0) : nullptr;
    if (!tm)
        return 0;
    // A negative value lets mktime work out itself whether daylight saving time applies.
    tm->tm_isdst = -1;
    time_t t = mktime(tm);
    return t == (time_t)-1 ? 0 : t;
}

// The text is in a static buffer that the next call overwrites, so use or copy it at once.
const char *http_now()
{
    static char buf[32];
    time_t t = time(nullptr);
    struct tm tm {};
    gmtime_r(&t, &tm);
    if (!strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm))
        buf[0] = '\0';
    return buf;
}

// "404 Not Found" sets http_code to 404 and http_reply_str to "Not Found". A null or empty text
// gives code 0 and an empty reply.
void http_set_code_reply(const char *s)
{
    const char *p = s ? s : "";
    int code = 0;
    // The bound keeps the code at 999999 or less, so a long run of digits cannot overflow it; the
    // loop after it skips the digits left over.
    while (*p >= '0' && *p <= '9' && code < 100000)
        code = code * 10 + (*p++ - '0');
    while (*p >= '0' && *p <= '9')
        p++;
    while (*p == ' ')
        p++;
    http_code = code;
    qzstrncpy(http_reply_str, p, sizeof http_reply_str);
}

// Takes over the strings in lines when it gets as far as declaring the array: they are stored in
// it, or freed when the declaration fails with -9. A return of 0 takes over nothing.
int http_mkarray(char **lines, int count, char letter)
{
    if (!letter || !lines || count <= 0)
        return 0;
    int x = dclarray(letter, count);
    if (x < 0) {
        for (int i = 0; i < count; i++)
            std::free(lines[i]);
        qzxprintf("?Array declaration failure\n");
        return -9;
    }
    for (int i = 0; i < count; i++) {
        // Lines go into elements 1 to count and element 0 is not touched. The old value is freed
        // first, as the array owns its strings.
        std::free(a_ptr[x][i + 1]);
        a_ptr[x][i + 1] = lines[i];
    }
    return count;
}

// One byte of the proxy's reply: 0-255, -1 at the end of the data or after the time limit.
// Single bytes, so that nothing of the tunnel behind the reply is taken from the socket.
static int proxy_inc(int fd)
{
    struct pollfd p {};
    p.fd = fd;
    p.events = POLLIN;
    // The limit applies to each byte separately, so a slow reply as a whole may take much longer
    // than 30 seconds.
    if (qzpoll(&p, 1, HTTP_WAITMS) <= 0)
        return -1;
    unsigned char c;
    ssize_t n;
    do
        n = recv(fd, &c, 1, 0);
    while (n < 0 && errno == EINTR);
    return n == 1 ? c : -1;
}

// Closes through the routine of the client that owns the descriptor, so that its own record of the
// connection is reset as well.
static void proxy_drop(int fd)
{
    if (fd == ttyfd)
        netclos();
    else if (fd == httpfd)
        http_close();
}

// The empty line that ends the headers is left to the caller, who may still add lines.
void http_hosthdrs(std::string &req, const char *host, const char *agent)
{
    req += "Host: ";
    req += host;
    req += "\r\n";
    if (agent && *agent) {
        req += "User-agent: ";
        req += agent;
        req += "\r\n";
    }
}

// user must not be null; http_connect calls this only with a non-empty one. name holds everything
// before the Base64 text, the scheme and its blank included.
bool http_basic(std::string &req, const char *name, const char *user, const char *pwd)
{
    char pass[HTTP_PWDMAX + 1] = "";
    if (!pwd || !*pwd) {
        readpass("Password: ", pass, sizeof pass);
        pwd = pass;
    }
    std::string both = std::string(user) + ":" + pwd;
    // When the password was typed in, pwd points into this buffer and must not be used from here
    // on.
    explicit_bzero(pass, sizeof pass);
    // Base64 makes 4 characters of every 3 bytes, rounded up, and the 8 extra leave room for that:
    // 10 bytes need 16 characters and get 21.
    std::string b64(both.size() * 4 / 3 + 8, '\0');
    int k = b8tob64(both.data(), (int)both.size(), b64.data(), (int)b64.size());
    // explicit_bzero is used because a plain memset on memory about to be released may be
    // optimised away.
    explicit_bzero(both.data(), both.size());
    if (k >= 0) {
        req += name;
        req.append(b64.data(), (size_t)k);
        req += "\r\n";
    }
    explicit_bzero(b64.data(), b64.size());
    return k >= 0;
}

// Sends the CONNECT request, then reads reply lines up to the empty one. Only a status starting
// with 2 makes the tunnel stand; hdrlist may be null and otherwise ends with a null pointer.
int http_connect(int fd, const char *agent, char **hdrlist, const char *user, const char *pwd,
                 char array, const char *target)
{
    tcp_http_proxy_errno = 0;
    if (fd == -1)
        return -1;
    std::string req = "CONNECT ";
    req += target ? target : "";
    req += " HTTP/1.1\r\nDate: ";
    req += http_now();
    req += "\r\n";
    http_hosthdrs(req, http_host_port, agent);
    if (user && *user) {
        if (!http_basic(req, "Proxy-authorization: Basic ", user, pwd)) {
            explicit_bzero(req.data(), req.size());
            return -1;
        }
        req += "Extension: Security/Remote-Passphrase\r\n";
    }
    req += "Proxy-Connection: Keep-Alive\r\n";
    for (int i = 0; hdrlist && hdrlist[i]; i++) {
        req += hdrlist[i];
        req += "\r\n";
    }
    req += "\r\n";
    debug(F110, "http_connect target", target, 0);   // the request itself carries the password
    ssize_t w;
    do
        w = write(fd, req.data(), req.size());
    while (w < 0 && errno == EINTR);
    // The request goes out in a single write, and a short count is treated as a failure, not
    // continued.
    bool whole = w == (ssize_t)req.size();
    // Wiped before the result is tested, so that neither path leaves the credentials in memory.
    explicit_bzero(req.data(), req.size());
    if (!whole) {
        proxy_drop(fd);
        return -1;
    }

    char *kept[HTTP_KEEPMAX];
    int nkept = 0;
    // status records that some status line came, ok that one of them had a 2xx code.
    bool status = false, ok = false;
    int result = 0;
    for (;;) {
        char buf[HTTP_LINEMAX + 1];
        int n = 0, c = 0;
        // A line stops at LF, at 1024 characters or when no byte comes. The rest of a longer line
        // is read as a line of its own.
        while (n < HTTP_LINEMAX && (c = proxy_inc(fd)) >= 0 && c != '\n')
            buf[n++] = (char)c;
        if (n > 0 && buf[n - 1] == '\r')
            n--;
        buf[n] = '\0';
        bool end = c < 0;
        // Data that ends in the middle of a line still has that last piece handled below; the loop
        // is then left at its bottom.
        if (n == 0 && end)
            break;
        if (array && n > 0 && nkept < HTTP_KEEPMAX) {
            // These copies pass to http_mkarray after the loop. A line that cannot be copied is
            // only missing from the array.
            if (char *k = strdup(buf))
                kept[nkept++] = k;
        }
        if (!strncasecmp(buf, "HTTP", 4)) {
            status = true;
            const char *p = std::strchr(buf, ' ');
            while (p && *p == ' ')
                p++;
            p = p ? p : "";
            char *e = nullptr;
            long code = std::strtol(p, &e, 10);
            tcp_http_proxy_errno = code > 0 && code < 1000 ? (int)code : 0;
            // The first digit decides. "HTTP/1.1 407 Denied" leaves p at "407 Denied", sets
            // tcp_http_proxy_errno to 407 and result to -1, while a 1xx reply changes neither ok
            // nor result.
            if (*p == '2') {
                ok = true;
            } else if (*p != '1') {
                result = -1;
                if (!quiet)
                    qzxprintf("Failure: Server reports %s\n", visible(p).c_str());
            }
            http_set_code_reply(p);
        } else {
            qzxprintf("%s\n", visible(buf).c_str());
        }
        // Reading has to stop right at the empty line: what follows on the socket belongs to the
        // tunnel.
        if (n == 0 || end)
            break;
    }
    if (!status)
        result = -1;
    if (nkept > 0 && http_mkarray(kept, nkept, array) < 0)
        result = -1;
    // This also covers a reply with only 1xx codes or no status line at all, where no failure
    // message was shown.
    if (!ok) {
        proxy_drop(fd);
        result = -1;
    }
    return result;
}
