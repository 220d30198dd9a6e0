// Fuzz target: what an HTTP server sends back, read as the client reads a reply to GET or
// HEAD: the status line, header lines, Content-Length, chunk sizes with their extensions
// and trailers, and bodies that end short. The result is success or failure and nothing
// else; a file is left only by a reply that succeeded, and never holds more than came.
// One selector bit reads the input as chunk-size lines only, another as a proxy's answer
// to a request for a tunnel, which stands only on a success status.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include "core/startup.h"
#include "ftp/http.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAXINPUT = 9024;
using fuzz::require;

// The input as the server's side of a fresh connection, which then closes for writing.
bool serve(const uint8_t *in, size_t n, int &peer)
{
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        return false;
    require(write(sv[1], in, n) == (ssize_t)n);
    shutdown(sv[1], SHUT_WR);
    http_close();
    httpfd = sv[0];
    peer = sv[1];
    return true;
}

void chunks(size_t n)
{
    for (size_t k = 0; k <= n; k++) {
        long long v = http_get_chunk_len();
        require(v >= -1 && v < (1LL << 60));
        if (v < 0 && httpfd == -1)
            break;
    }
}

void tunnel()
{
    int r = http_connect(httpfd, nullptr, nullptr, nullptr, nullptr, 0, "host.example:23");
    require(r == 0 || r == -1);
    require(r == -1 || httpfd != -1);   // a tunnel that stands keeps its connection
}

void reply(size_t n, int sel, const std::string &local)
{
    unlink(local.c_str());
    int rc = (sel & 1) ? http_head(nullptr, nullptr, nullptr, nullptr, 0, local.c_str(), "/f", 0)
                       : http_get(nullptr, nullptr, nullptr, nullptr, 0, local.c_str(), "/f", 0);
    require(rc == 0 || rc == -1);
    struct stat st;
    bool exists = stat(local.c_str(), &st) == 0;
    require(exists == (rc == 0));
    // A HEAD file holds the header lines with CR LF where a bare LF may have ended them.
    require(!exists || (size_t)st.st_size <= 2 * n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    static const std::string body = [] {
        fuzz::quiet_stdout();
        return std::string(fuzz::tempdir()) + "/body";
    }();
    int sel;
    if (!fuzz::selector(in, n, MAXINPUT, sel))
        return 0;
    quiet = 1;
    http_ip[0] = '\0';   // no fresh connection for a request whose reply was cut short
    http_port = 0;
    int peer = -1;
    if (!serve(in, n, peer))
        return 0;
    if (sel & 0x80)
        chunks(n);
    else if (sel & 0x40)
        tunnel();
    else
        reply(n, sel, body);
    http_close();
    close(peer);
    return 0;
}
