// HTTP requests: GET, HEAD, INDEX, PUT, POST and DELETE on the open connection, each
// sent again once on a fresh connection when the old one turns out to be gone.
//
// The reply is outside input: every line, chunk size and length is bounded and
// checked, and a body that ends short of what the reply announced is an error whose
// partial file is removed, never a complete file.
#include "ftp/http.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "net/tcp.h"
#include "sys/console.h"
#include "sys/files.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>
#include <utime.h>
#include <vector>

int http_code = 0;
char http_reply_str[1024] = "";

static constexpr size_t HTTP_LINEMAX = 1024;    // one reply line as kept
static constexpr size_t HTTP_HDRMAX = 1048576;  // all header lines of one reply
static constexpr int HTTP_KEEPMAX = 64;         // header lines kept for an array
static constexpr int HTTP_BLOCK = 1024;         // a block of a file sent
static constexpr int HTTP_CHUNKLINE = 24;       // a chunk size line this long is refused

enum { HR_GET, HR_HEAD, HR_INDEX, HR_PUT, HR_POST, HR_DELETE };
struct httpop {
    const char *verb;
    bool date;        // a Date line goes with the request
    bool sendsfile;   // the local file is the body
    bool shows;       // the reply's header lines are always shown
};
static constexpr httpop httpops[] = {
    {"GET", false, false, false},  {"HEAD", false, false, false}, {"INDEX", false, false, true},
    {"PUT", true, true, false},    {"POST", true, true, false},   {"DELETE", true, false, true},
};

// What the reply's header lines said.
struct httpreply {
    bool status = false;       // a status line came
    bool failed = false;       // its code is not 1xx or 2xx
    bool close = false;        // the server will close the connection
    bool chunked = false;
    bool complete = false;     // the empty line ending the headers came
    long long length = -1;     // Content-Length, -1 none
    time_t modtime = 0, date = 0;
    std::vector<std::string> lines;   // the header lines as read, status line first
    std::vector<char *> kept;         // copies of the non-empty ones for the array
    void clear()
    {
        for (char *k : kept)
            std::free(k);
        *this = httpreply();
    }
    ~httpreply()
    {
        for (char *k : kept)
            std::free(k);
    }
};

// One reply line into out (CR LF or LF removed; what passes HTTP_LINEMAX is read and
// dropped). 1 a line, -2 the connection closed first, -1 an error or too much header
// text (*budget counts what is left of it).
static int http_line(std::string &out, size_t *budget)
{
    out.clear();
    for (;;) {
        int c = http_inc(0);
        if (c < 0)
            return c == -2 ? -2 : -1;
        if (budget) {
            if (*budget == 0) {
                if (!quiet)
                    qzxprintf("?HTTP reply headers too long: more than %zu bytes\n",
                              HTTP_HDRMAX);
                return -1;
            }
            (*budget)--;
        }
        if (c == '\n')
            break;
        if (out.size() < HTTP_LINEMAX)
            out += (char)c;
    }
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return 1;
}

// The text after a header name and the blanks that follow, when the line has that name.
static const char *hdrval(const std::string &line, const char *name)
{
    size_t n = std::strlen(name);
    if (line.size() < n || strncasecmp(line.c_str(), name, n))
        return nullptr;
    const char *p = line.c_str() + n;
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

// A decimal length: digits only, trailing blanks allowed; -1 when it is anything else.
static long long declen(const char *p)
{
    long long v = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; p++, digits++) {
        if (v > (1LL << 53))
            return -1;
        v = v * 10 + (*p - '0');
    }
    while (*p == ' ' || *p == '\t')
        p++;
    return digits && !*p ? v : -1;
}

// One header or trailer line; false when it makes the reply unusable.
static bool hdrline(httpreply &r, const std::string &line, bool get)
{
    if (const char *v = hdrval(line, "Connection:")) {
        if (strcasestr(v, "close"))
            r.close = true;
    } else if (const char *v2 = hdrval(line, "Content-Length:")) {
        long long n = declen(v2);
        if (n < 0 || (r.length >= 0 && r.length != n))
            return false;
        r.length = n;
    } else if (const char *v3 = hdrval(line, "Transfer-Encoding:")) {
        if (strcasestr(v3, "chunked"))
            r.chunked = true;
    } else if (get) {
        if (const char *lm = hdrval(line, "Last-Modified:"))
            r.modtime = http_date(lm);
        else if (const char *d = hdrval(line, "Date:"))
            r.date = http_date(d);
    }
    return true;
}

// Reads the status line and the header lines. 0 read (r.complete tells whether the
// empty line came), -2 the connection closed before the headers ended, -1 an error.
static int http_headers(httpreply &r, bool get, char array)
{
    size_t budget = HTTP_HDRMAX;
    std::string line;
    for (;;) {
        int x = http_line(line, &budget);
        if (x < 0)
            return x;
        r.lines.push_back(line);
        if (array && !line.empty() && (int)r.kept.size() < HTTP_KEEPMAX)
            if (char *k = strdup(line.c_str()))
                r.kept.push_back(k);
        if (line.empty()) {
            if (r.status && !r.failed && http_code >= 100 && http_code < 200) {
                r.status = false;   // an interim reply: the real one follows
                continue;
            }
            r.complete = true;
            return 0;
        }
        if (!strncasecmp(line.c_str(), "HTTP", 4)) {
            const char *p = std::strchr(line.c_str(), ' ');
            p = p ? p : "";
            while (*p == ' ')
                p++;
            http_set_code_reply(p);
            r.status = true;
            r.failed = *p != '1' && *p != '2';
            if (r.failed && !quiet)
                qzxprintf("Failure: Server reports %s\n", visible(p).c_str());
        } else if (!hdrline(r, line, get)) {
            debug(F110, "http bad header", line.c_str(), 0);
            return -1;
        }
    }
}

long long http_get_chunk_len()
{
    char buf[HTTP_CHUNKLINE + 1];
    int len = 0;
    for (;;) {
        int c = http_inc(0);
        if (c < 0)
            return -1;
        if (c == '\n')
            break;
        if (len >= HTTP_CHUNKLINE)   // a size line that long is no size line
            return -1;
        buf[len++] = (char)c;
    }
    if (len > 0 && buf[len - 1] == '\r')
        len--;
    buf[len] = '\0';
    if (len >= HTTP_CHUNKLINE)
        return -1;
    const char *p = buf;
    while (*p == ' ')
        p++;
    while (*p == '0' && p[1] && p[1] != ';')
        p++;
    long long v = 0;
    int digits = 0;
    for (; *p; p++) {
        int d = unhex(*p);
        if (d < 0)
            break;
        if (++digits > 15)
            return -1;
        v = v * 16 + d;
    }
    while (*p == ' ' || *p == '\t')
        p++;
    if (!digits || (*p && *p != ';'))
        return -1;
    return v;
}

// Where the body goes.
struct httpsink {
    bool file = false;    // channel 3 was opened for it
    bool isopen = false;  // and is not closed yet
    bool show = false;
    bool bad = false;     // a write to the file failed
    char made[QZ_MAXPATH + 1] = "";   // the file channel 3 made for this reply
    httpsink() = default;
    httpsink(const httpsink &) = delete;
    httpsink &operator=(const httpsink &) = delete;
    bool open(const char *name)
    {
        if (!zopeno(ZOFILE, name, nullptr, nullptr))
            return false;
        file = isopen = true;
        qzstrncpy(made, zofmade, (int)sizeof made);
        return true;
    }
    // Closes channel 3; a file made for this reply that is not complete is removed.
    int close(bool complete)
    {
        int rc = zclose(ZOFILE);
        if ((!complete || rc < 0) && made[0])
            (void)zdelmade(made);
        isopen = false;
        made[0] = '\0';
        return rc < 0 ? -1 : 0;
    }
    // Left by an interrupt with the file still open: part of a body is no file.
    ~httpsink()
    {
        if (isopen)
            close(false);
    }
    // Through channel 3's own buffer, written out a buffer full at a time and at the
    // close, which reports a failed write: a stream call per byte cost most of a download.
    void put(const char *s, int n)
    {
        if (isopen && zmchoutn(s, n) < 0)
            bad = true;
        if (show)
            for (int i = 0; i < n; i++)
                conoc(s[i]);
    }
};

// Copies n bytes of the body to out a block at a time: 0, or -1 cut short.
static int http_copy(httpsink &out, long long n)
{
    char buf[8192];
    while (n > 0) {
        int k = http_read(buf, n < (long long)sizeof buf ? (int)n : (int)sizeof buf, 0);
        if (k < 0)
            return -1;
        out.put(buf, k);
        n -= k;
    }
    return 0;
}

// The body of the reply: 0 all of it came, -1 it was cut short or malformed.
static int http_body(httpreply &r, httpsink &out, bool get)
{
    if (r.chunked) {
        for (;;) {
            long long n = http_get_chunk_len();
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            if (http_copy(out, n) < 0)
                return -1;
            int c = http_inc(0);
            if (c == '\r')
                c = http_inc(0);
            if (c != '\n')
                return -1;
        }
        size_t budget = HTTP_HDRMAX;
        std::string line;
        for (;;) {   // trailers
            if (http_line(line, &budget) < 0)
                return -1;
            if (line.empty())
                return 0;
            if (!hdrline(r, line, get))
                return -1;
        }
    }
    if (r.length >= 0)
        return http_copy(out, r.length);
    for (;;) {   // no length: the body runs to the end of the connection
        char buf[8192];
        int k = http_read(buf, (int)sizeof buf, 0);
        if (k == -2) {
            r.close = true;
            return 0;
        }
        if (k < 0)
            return -1;
        out.put(buf, k);
    }
}

// Sends the request and, for PUT and POST, the file: 0, or -1 when a write failed.
static int sendreq(const httpop &op, int kind, const std::string &req, const char *local,
                   long long size)
{
    if (http_tol(req.data(), (int)req.size()) < 0)
        return -1;
    if (!op.sendsfile)
        return 0;
    zclose(ZIFILE);
    if (!zopeni(ZIFILE, local))
        return -1;
    char buf[HTTP_BLOCK];
    long long left = size;
    int rc = 0;
    while (left > 0) {
        int want = left < HTTP_BLOCK ? (int)left : HTTP_BLOCK;
        int n = zxin(ZIFILE, buf, want);
        if (n <= 0) {   // the file shrank: the length announced cannot be kept
            rc = -1;
            break;
        }
        left -= n;
        if (http_tol(buf, n) < 0 && kind == HR_PUT) {
            rc = -1;
            break;
        }
    }
    zclose(ZIFILE);
    return rc;
}

static int http_xreq(int kind, const char *agent, char **hdrlist, const char *mime,
                     const char *user, const char *pwd, char array, const char *local,
                     const char *remote, const char *dest, int stdio)
{
    const httpop &op = httpops[kind];
    if (httpfd == -1 || !remote)
        return -1;
    for (const char *p = remote; *p; p++)
        if (*p == '\r' || *p == '\n' || *p == ' ')   // would end the request line
            return -1;
    long long size = 0;
    if (op.sendsfile) {
        size = local && *local ? zchki(local) : -1;
        if (size < 0)
            return -1;
    }
    std::string req = op.verb;
    req += " ";
    req += remote;
    req += " HTTP/1.1\r\n";
    if (op.date) {
        req += "Date: ";
        req += http_now();
        req += "\r\n";
    }
    http_hosthdrs(req, http_server, agent);
    if (user && *user && !http_basic(req, "Authorization: Basic ", user, pwd)) {
        explicit_bzero(req.data(), req.size());
        return -1;
    }
    for (int i = 0; hdrlist && hdrlist[i]; i++) {
        req += hdrlist[i];
        req += "\r\n";
    }
    if (op.sendsfile) {
        req += "Content-type: ";
        req += mime ? mime : "";
        req += "\r\nContent-length: ";
        req += std::to_string(size);
        req += "\r\n";
    }
    req += "\r\n";
    debug(F110, "http request", op.verb, 0);   // the request may carry a password
    debug(F110, "http remote", remote, 0);

    httpsink out;
    out.show = stdio != 0;
    if (kind == HR_HEAD && local && *local) {
        if (!out.open(local)) {
            explicit_bzero(req.data(), req.size());
            return -1;
        }
    }
    time_t sent = time(nullptr);
    httpreply r;
    bool resent = false;
    int x;
    for (;;) {
        x = sendreq(op, kind, req, local, size);
        if (x == 0) {
            x = http_headers(r, kind == HR_GET, array);
            if (x != -2)
                break;
        }
        // The write failed or the connection went before the headers were complete:
        // once per request, a fresh connection and the whole request again.
        if (resent) {
            x = -1;
            break;
        }
        http_close();
        r.clear();
        resent = true;
        if (http_reopen() < 0) {
            x = -1;
            break;
        }
    }
    explicit_bzero(req.data(), req.size());
    int rc = 0;
    if (x < 0 || !r.status) {
        if (out.file)
            out.close(false);
        http_mkarray(r.kept.data(), (int)r.kept.size(), array);
        r.kept.clear();
        http_close();
        return -1;
    }
    bool shows = op.shows || (stdio && kind != HR_GET);
    if (shows)
        for (auto &l : r.lines)
            qzxprintf("%s\r\n", visible(l).c_str());

    if (kind == HR_HEAD) {
        for (size_t i = 1; out.file && i < r.lines.size(); i++) {
            if (zsout(ZOFILE, r.lines[i].c_str()) < 0 || zsout(ZOFILE, "\r\n") < 0)
                out.bad = true;
        }
        if (out.file && out.close(!out.bad && !r.failed) < 0)
            rc = -1;
        if (out.bad || r.failed)
            rc = -1;
    } else {
        bool nobody = (http_code >= 100 && http_code < 200) || http_code == 204 ||
                      http_code == 304;
        // After a failure only INDEX and PUT pass the body on; the others read it
        // past, so that the connection can carry the next request.
        bool keep = !r.failed || kind == HR_INDEX || kind == HR_PUT;
        const char *ofile = kind == HR_GET || kind == HR_INDEX ? local : dest;
        bool openfail = false;
        if (keep && ofile && *ofile) {
            if (!out.open(ofile))
                openfail = true;
        }
        if (!keep)
            out.show = false;
        else if (kind == HR_DELETE)
            out.show = true;
        int b = nobody ? 0 : http_body(r, out, kind == HR_GET);
        if (b < 0) {
            if (!quiet)
                qzxprintf("?Incomplete reply from server\n");
            r.close = true;
        }
        if (out.file && out.close(b == 0 && !out.bad) < 0)
            rc = -1;
        if (b < 0 || out.bad || openfail || r.failed)
            rc = -1;
        if (kind == HR_GET && out.file && rc == 0) {
            struct utimbuf ut {};
            ut.actime = r.date ? r.date : sent;
            ut.modtime = r.modtime ? r.modtime : sent;
            if (utime(local, &ut) < 0)
                debug(F111, "http_get utime failed", local, errno);
        }
    }
    if (http_mkarray(r.kept.data(), (int)r.kept.size(), array) < 0)
        rc = -1;
    r.kept.clear();
    if (r.close)
        http_close();
    return rc;
}

int http_get(const char *agent, char **hdrlist, const char *user, const char *pwd, char array,
             const char *local, const char *remote, int stdio)
{
    return http_xreq(HR_GET, agent, hdrlist, nullptr, user, pwd, array, local, remote, nullptr,
                     stdio);
}

int http_head(const char *agent, char **hdrlist, const char *user, const char *pwd, char array,
              const char *local, const char *remote, int stdio)
{
    return http_xreq(HR_HEAD, agent, hdrlist, nullptr, user, pwd, array, local, remote,
                     nullptr, stdio);
}

int http_index(const char *agent, char **hdrlist, const char *user, const char *pwd,
               char array, const char *local, const char *remote, int stdio)
{
    return http_xreq(HR_INDEX, agent, hdrlist, nullptr, user, pwd, array, local, remote,
                     nullptr, stdio);
}

int http_put(const char *agent, char **hdrlist, const char *mime, const char *user,
             const char *pwd, char array, const char *local, const char *remote,
             const char *dest, int stdio)
{
    return http_xreq(HR_PUT, agent, hdrlist, mime, user, pwd, array, local, remote, dest,
                     stdio);
}

int http_post(const char *agent, char **hdrlist, const char *mime, const char *user,
              const char *pwd, char array, const char *local, const char *remote,
              const char *dest, int stdio)
{
    return http_xreq(HR_POST, agent, hdrlist, mime, user, pwd, array, local, remote, dest,
                     stdio);
}

int http_delete(const char *agent, char **hdrlist, const char *user, const char *pwd,
                char array, const char *remote)
{
    return http_xreq(HR_DELETE, agent, hdrlist, nullptr, user, pwd, array, nullptr, remote,
                     nullptr, 0);
}
