// Fuzz target: a dialing directory or a network directory file as the user may have
// written it (long lines, braces and quotes that never close, NULs, old and new layouts
// mixed), looked up by a name the first input line gives. What is found is a count that
// matches the entries kept; each entry is text of one line under the entry's name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include "conn/connections.h"
#include "conn/dial.h"
#include "core/startup.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAXINPUT = 9024;
using fuzz::require;

bool oneline(const char *s) { return std::strlen(s) < 1024 && !std::strchr(s, '\n'); }

void dialing(char *file, const std::string &name, int sel)
{
    dialdir[0] = file;
    ndialdir = 1;
    dialcvt = sel & 1;   // 1 rewrites an old layout in place; asking needs a person
    int r = ludial(name.c_str(), 0);
    require(r == -1 || r == -2 || (r >= 0 && r == dncount && r <= MAXDNUMS));
    for (int i = 0; i < dncount; i++) {
        require(dn_p[i] && oneline(dn_p[i]));
        require(d_name && !strncasecmp(d_name, name.c_str(), name.size()));
    }
    ndialdir = 0;
    dialdir[0] = nullptr;
}

void netlookup(char *file, const std::string &name)
{
    netdir[0] = file;
    nnetdir = 1;
    int r = lunet(name.c_str());
    require(r == -1 || r == 0 || (r == nhcount && r <= MAXNETHITS));
    for (int i = 0; i < r; i++) {
        require(nh_p[i] && *nh_p[i] && oneline(nh_p[i]) && !std::strpbrk(nh_p[i], " \t"));
        require(nh_p2[i] && oneline(nh_p2[i]));
        require(n_name && !strncasecmp(n_name, name.c_str(), name.size()));
    }
    nnetdir = 0;
    netdir[0] = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    static std::string path = [] {
        fuzz::quiet_stdout();
        return std::string(fuzz::tempdir()) + "/entries";
    }();
    int sel;
    if (!fuzz::selector(in, n, MAXINPUT, sel))
        return 0;
    quiet = 1;
    dialdpy = 0;
    const char *s = reinterpret_cast<const char *>(in);
    const char *nl = static_cast<const char *>(std::memchr(s, '\n', n));
    size_t cut = nl ? (size_t)(nl - s) : n;
    std::string name(s, strnlen(s, cut < 64 ? cut : 64));
    if (name.empty())
        name = "a";
    size_t body = nl ? cut + 1 : n;
    fuzz::sweep(fuzz::tempdir());   // the file and the copies a conversion saved
    FILE *f = std::fopen(path.c_str(), "w");
    require(f != nullptr);
    require(std::fwrite(in + body, 1, n - body, f) == n - body);
    require(std::fclose(f) == 0);
    if (sel & 0x80)
        netlookup(path.data(), name);
    else
        dialing(path.data(), name, sel);
    return 0;
}
