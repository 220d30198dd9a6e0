// Fuzz target: the lines of a server's file listing (NLST names, or MLSD facts and the
// name after them) as the client takes names, sizes, types and modification times from
// them. A name that is absolute or has a ".." part is always found out, a directory to
// enter is one plain part, and a time taken is made of two-digit fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include "ftp/ftp.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAXINPUT = 9024;
using fuzz::require;

// Absolute or climbing, judged part by part.
bool climbs(const std::string &name)
{
    if (!name.empty() && name[0] == '/')
        return true;
    for (size_t at = 0;;) {
        size_t e = name.find('/', at);
        if (name.compare(at, e == std::string::npos ? std::string::npos : e - at, "..") == 0)
            return true;
        if (e == std::string::npos)
            return false;
        at = e + 1;
    }
}

void name(const char *p)
{
    require(nameescapes(p) == climbs(p));
    if (plaindir(p))
        require(*p && !std::strchr(p, '/') && !climbs(p) && std::strcmp(p, "."));
}

void when(const char *s)
{
    struct tm t;
    if (!parsemdtm(s, &t))
        return;
    require(t.tm_year >= -1900 && t.tm_year <= 99999 - 1900 && t.tm_mon >= 0 && t.tm_mon <= 98);
    for (int v : {t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec})
        require(v >= 0 && v <= 99);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    int sel;
    if (!fuzz::selector(in, n, MAXINPUT, sel))
        return 0;
    std::string s(reinterpret_cast<const char *>(in), n);
    for (size_t at = 0; at <= s.size();) {
        size_t e = s.find('\n', at);
        std::string line = s.substr(at, e == std::string::npos ? std::string::npos : e - at);
        line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
        line = line.substr(0, line.find('\r'));
        char *buf = strdup(line.c_str());
        require(buf != nullptr);
        if (sel & 1) {
            const char *p = mlsdfacts(buf);
            require(havesize >= -1 && havetype >= -1 && havetype <= 4);
            if (p)
                name(p);
            if (havemdtm)
                when(havemdtm);
        } else {
            name(buf);
            when(buf);
        }
        free(buf);
        if (e == std::string::npos)
            break;
        at = e + 1;
    }
    return 0;
}
