// Web peers for the HTTP client tests: Debian's lighttpd in a directory of its own,
// and a scripted server that answers with exactly the bytes a test gives it.
#pragma once
#include "tests/support/harness.h"
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qztest {

// lighttpd on 127.0.0.1 serving dir.file("docs"), with WebDAV (PUT, DELETE) under
// /dav/ and Basic authentication for the user "bob", password "pw123", under /sec/.
struct WebServer {
    TempDir dir;
    Proc proc;
    int port = 0;
    static bool available();
    bool start();
    ~WebServer();
    std::string docs() const { return dir.file("docs"); }
};

// One accepted connection of the scripted server: for each request read (up to the
// empty line, then a Content-length body), the next reply is written; after the last
// reply the connection is closed when close_after is set, else kept until the client
// closes it.
struct HttpScript {
    std::vector<std::string> replies;
    bool close_after = true;
};

class HttpPeer {
public:
    explicit HttpPeer(std::vector<HttpScript> conns);
    ~HttpPeer();
    HttpPeer(const HttpPeer &) = delete;
    HttpPeer &operator=(const HttpPeer &) = delete;
    int port() const { return port_; }
    std::vector<std::string> requests();   // every request as received, body included
    int connections() const { return conns_done_.load(); }

private:
    void loop();
    int lsock_ = -1, port_ = 0;
    std::vector<HttpScript> conns_;
    std::atomic<bool> stop_{false};
    std::atomic<int> conns_done_{0};
    std::mutex mu_;
    std::vector<std::string> reqs_;
    std::thread thr_;
};

}  // namespace qztest
