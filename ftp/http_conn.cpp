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
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

int httpfd = -1;

static constexpr int HTTP_LINEMAX = 1024;     // one reply line
static constexpr int HTTP_KEEPMAX = 64;       // reply lines kept for an array
static constexpr int HTTP_WAITMS = 30000;     // a proxy that stops answering
static constexpr int HTTP_PWDMAX = 64;

// PENDING: the HTTP client is not built yet; no connection can be open yet.
int http_isconnected() { return 0; }
int http_close() { return 0; }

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

void http_set_code_reply(const char *s)
{
    const char *p = s ? s : "";
    int code = 0;
    while (*p >= '0' && *p <= '9' && code < 100000)
        code = code * 10 + (*p++ - '0');
    while (*p >= '0' && *p <= '9')
        p++;
    while (*p == ' ')
        p++;
    http_code = code;
    qzstrncpy(http_reply_str, p, sizeof http_reply_str);
}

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
    if (qzpoll(&p, 1, HTTP_WAITMS) <= 0)
        return -1;
    unsigned char c;
    ssize_t n;
    do
        n = recv(fd, &c, 1, 0);
    while (n < 0 && errno == EINTR);
    return n == 1 ? c : -1;
}

static void proxy_drop(int fd)
{
    if (fd == ttyfd)
        netclos();
    else if (fd == httpfd)
        http_close();
}

static void wipe(char *p, size_t n)
{
    volatile char *v = p;
    for (size_t i = 0; i < n; i++)
        v[i] = 0;
}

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
    req += "\r\nHost: ";
    req += http_host_port;
    req += "\r\n";
    if (agent && *agent) {
        req += "User-agent: ";
        req += agent;
        req += "\r\n";
    }
    if (user && *user) {
        char pass[HTTP_PWDMAX + 1] = "";
        if (!pwd || !*pwd)
            readpass("Password: ", pass, sizeof pass);
        std::string both = std::string(user) + ":" + (pwd && *pwd ? pwd : pass);
        wipe(pass, sizeof pass);
        std::string b64(both.size() * 4 / 3 + 8, '\0');
        int k = b8tob64(both.data(), (int)both.size(), b64.data(), (int)b64.size());
        wipe(both.data(), both.size());
        if (k < 0) {
            wipe(b64.data(), b64.size());
            return -1;
        }
        req += "Proxy-authorization: Basic ";
        req.append(b64.data(), (size_t)k);
        req += "\r\nExtension: Security/Remote-Passphrase\r\n";
        wipe(b64.data(), b64.size());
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
    bool whole = w == (ssize_t)req.size();
    wipe(req.data(), req.size());
    if (!whole) {
        proxy_drop(fd);
        return -1;
    }

    char *kept[HTTP_KEEPMAX];
    int nkept = 0;
    bool status = false, ok = false;
    int result = 0;
    for (;;) {
        char buf[HTTP_LINEMAX + 1];
        int n = 0, c = 0;
        while (n < HTTP_LINEMAX && (c = proxy_inc(fd)) >= 0 && c != '\n')
            buf[n++] = (char)c;
        if (n > 0 && buf[n - 1] == '\r')
            n--;
        buf[n] = '\0';
        bool end = c < 0;
        if (n == 0 && end)
            break;
        if (array && n > 0 && nkept < HTTP_KEEPMAX) {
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
            if (*p == '2') {
                ok = true;
            } else if (*p != '1') {
                result = -1;
                if (!quiet)
                    qzxprintf("Failure: Server reports %s\n", p);
            }
            http_set_code_reply(p);
        } else {
            qzxprintf("%s\n", buf);
        }
        if (n == 0 || end)
            break;
    }
    if (!status)
        result = -1;
    if (nkept > 0 && http_mkarray(kept, nkept, array) < 0)
        result = -1;
    if (!ok) {
        proxy_drop(fd);
        result = -1;
    }
    return result;
}
