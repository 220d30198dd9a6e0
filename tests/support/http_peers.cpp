// Web peers for the HTTP client tests.
#include "tests/support/http_peers.h"
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qztest {

// Runs two kinds of HTTP server for tests: a lighttpd child process configured from files written
// into a temporary directory, and a thread that plays back canned replies. start() writes the
// configuration, launches the process and waits for its port. The scripted peer listens in its
// constructor, then loop() takes connections one after another, with readreq() collecting each
// request. The request list is shared under mu_; the stop flag and the connection count are
// atomics.
bool WebServer::available()
{
    return access("/usr/sbin/lighttpd", X_OK) == 0 &&
           access("/usr/lib/lighttpd/mod_webdav.so", R_OK) == 0;
}

bool WebServer::start()
{
    port = free_port();
    std::string d = dir.path;
    // Parents come before children, since mkdir creates one level only. The users file and /run
    // lie outside /docs, so they are not served.
    for (const char *sub : {"/docs", "/docs/dav", "/docs/sec", "/run"})
        mkdir((d + sub).c_str(), 0755);
    dir.write("users", "bob:pw123\n");
    dir.write("lighttpd.conf",
              "server.document-root = \"" + d + "/docs\"\n"
              "server.port = " + std::to_string(port) + "\n"
              "server.bind = \"127.0.0.1\"\n"
              "server.modules = (\"mod_auth\", \"mod_authn_file\", \"mod_webdav\")\n"
              "server.errorlog = \"" + d + "/run/error.log\"\n"
              "server.upload-dirs = (\"" + d + "/run\")\n"
              "auth.backend = \"plain\"\n"
              "auth.backend.plain.userfile = \"" + d + "/users\"\n"
              "auth.require = (\"/sec/\" => (\"method\" => \"basic\", \"realm\" => \"t\","
              " \"require\" => \"valid-user\"))\n"
              "$HTTP[\"url\"] =~ \"^/dav($|/)\" { webdav.activate = \"enable\" }\n");
    RunOptions o;
    o.program = "/usr/sbin/lighttpd";
    o.args = {"-D", "-f", dir.file("lighttpd.conf")};
    o.timeout_ms = 120000;
    return proc.start(o) && wait_listening(port);
}

WebServer::~WebServer()
{
    proc.signal(SIGTERM);
    if (proc.wait_exit(5000) < 0)
        proc.kill_now();
}

HttpPeer::HttpPeer(std::vector<HttpScript> conns) : conns_(std::move(conns))
{
    lsock_ = listen_local(&port_);
    if (lsock_ >= 0)
        thr_ = std::thread([this] { loop(); });
}

HttpPeer::~HttpPeer()
{
    // A waiting thread polls in 50 ms slices and looks at the flag between them. The listening
    // socket is closed after the join, when the thread can no longer use it.
    stop_ = true;
    if (thr_.joinable())
        thr_.join();
    if (lsock_ >= 0)
        close(lsock_);
}

std::vector<std::string> HttpPeer::requests()
{
    std::lock_guard<std::mutex> g(mu_);
    return reqs_;
}

// Waits for fd to be readable, watching the stop flag; false when stopped.
static bool readable(int fd, const std::atomic<bool> &stop)
{
    while (!stop) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0)
            return true;
    }
    return false;
}

// One request: headers to the empty line and a Content-length body; "" when the
// client closed first.
static std::string readreq(int fd, const std::atomic<bool> &stop)
{
    std::string got;
    // npos means the headers are not complete yet, so reading goes on whatever the size.
    size_t want = std::string::npos;
    while (got.size() < want) {
        if (!readable(fd, stop))
            return "";
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return got;
        got.append(buf, (size_t)n);
        size_t end = got.find("\r\n\r\n");
        if (end != std::string::npos && want == std::string::npos) {
            size_t len = 0;
            std::string head = got.substr(0, end);
            for (size_t at = 0; at < head.size();) {
                size_t nl = head.find("\r\n", at);
                std::string line = head.substr(at, nl == std::string::npos ? nl : nl - at);
                if (!strncasecmp(line.c_str(), "Content-length:", 15))
                    len = std::strtoul(line.c_str() + 15, nullptr, 10);
                if (nl == std::string::npos)
                    break;
                at = nl + 2;
            }
            // "PUT /a HTTP/1.1" followed by "Content-length: 5" puts the end of the headers at 34,
            // so want is 34 + 4 + 5 = 43. With no such header len stays 0 and the request ends at
            // the empty line.
            want = end + 4 + len;
        }
    }
    return got;
}

void HttpPeer::loop()
{
    for (auto &c : conns_) {
        if (!readable(lsock_, stop_))
            return;
        int fd = accept(lsock_, nullptr, nullptr);
        if (fd < 0)
            return;
        for (auto &reply : c.replies) {
            std::string req = readreq(fd, stop_);
            if (req.empty())
                break;
            {
                // Recorded before the reply goes out, so a client that has its answer finds the
                // request in requests().
                std::lock_guard<std::mutex> g(mu_);
                reqs_.push_back(req);
            }
            (void)!write(fd, reply.data(), reply.size());
        }
        if (!c.close_after) {
            char b[256];
            while (readable(fd, stop_) && read(fd, b, sizeof b) > 0) {
            }
        }
        close(fd);
        conns_done_++;
    }
}

}  // namespace qztest
