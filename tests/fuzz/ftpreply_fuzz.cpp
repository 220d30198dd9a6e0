// Fuzz target: what an FTP server sends on the control connection, read reply by reply
// as the client does, and MLSD listing lines taken apart into their facts. The last
// reply line and the 227 address stay within their buffers, the feature table counts
// no more features than there were lines, the end of the input ends the reading, and a
// name handed out lies inside its line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include "ftp/ftp.h"
#include "core/options.h"
#include "core/startup.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAXINPUT = 9024;
using fuzz::require;

void replies(const uint8_t *in, size_t n, int sel)
{
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        return;
    require(write(sv[1], in, n) == (ssize_t)n);
    close(sv[1]);
    csocket = sv[0];
    connected = 1;
    std::memset(sfttab, 0, sizeof sfttab);
    int fc = sel & 3;
    int lines = 1;
    for (size_t i = 0; i < n; i++)
        lines += in[i] == '\n';
    for (int k = 0; k <= lines + 1; k++) {
        int r = getreply((sel & 4) ? 1 : 0, -1, -1, 9, fc == 3 ? 0 : fc);
        require(std::strlen(ftp_reply_str) < (size_t)FTPREPLYL);
        require(std::strlen(pasv) < (size_t)PASVL);
        require(sfttab[0] >= 0 && sfttab[0] <= lines);
        if (!connected || csocket < 0 || r == 0 || (r == 4 && ftpcode == 421))
            break;
        require(k <= lines);   // every reply takes at least one line
    }
    ftpctlclose();
    connected = 0;
}

void facts(const uint8_t *in, size_t n)
{
    std::string s(reinterpret_cast<const char *>(in), n);
    for (size_t at = 0; at <= s.size();) {
        size_t e = s.find('\n', at);
        std::string line = s.substr(at, e == std::string::npos ? std::string::npos : e - at);
        line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
        char *buf = strdup(line.c_str());
        const char *name = mlsdfacts(buf);
        require(!name || (name >= buf && name < buf + std::strlen(buf) + 1 && *name));
        require(havesize >= -1 && havetype >= -1 && havetype <= 4);
        free(buf);
        if (e == std::string::npos)
            break;
        at = e + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    int sel;
    if (!fuzz::selector(in, n, MAXINPUT, sel))
        return 0;
    quiet = 1;
    if (sel & 0x80)
        facts(in, n);
    else
        replies(in, n, sel);
    return 0;
}
