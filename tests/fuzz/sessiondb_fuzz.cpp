// Fuzz target: the service session database as another process may have left it (or
// torn it), read back when a session claims its slot. The claim succeeds; the file stays
// whole records, with ours in use under our process id; every other record it keeps is
// unchanged but for its flags and its last-update time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include "core/options.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAXINPUT = 3 * DBRECL;
using fuzz::require;

std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// What a scan may change in a record it keeps: the flags and the last-update time.
bool same_but_flags(const std::string &a, const std::string &b)
{
    return a.compare(4, 79, b, 4, 79) == 0 && a.compare(100, std::string::npos, b, 100) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    static const std::string dir = [] {
        std::string d(fuzz::tempdir());
        makestr(&dbdir, (d + "/").c_str());
        makestr(&dbfile, (d + "/iqsd.db").c_str());
        require(dbinit() == 0);   // this process's id and address, no slot yet
        return d;
    }();
    if (n > MAXINPUT)
        n = MAXINPUT;
    std::string before(reinterpret_cast<const char *>(in), n);
    FILE *f = std::fopen(dbfile, "w");
    require(f != nullptr);
    require(std::fwrite(in, 1, n, f) == n);
    require(std::fclose(f) == 0);
    iqdbopen = 0;
    int slot = getslot();
    require(slot >= 0 && (size_t)slot <= n / DBRECL);
    require(iqdbopen == 1 && dbfp != nullptr);
    std::fclose(dbfp);
    dbfp = nullptr;
    iqdbopen = 0;
    std::string after = slurp(dbfile);
    require(after.size() % DBRECL == 0 && after.size() >= (size_t)(slot + 1) * DBRECL);
    std::string mine = after.substr((size_t)slot * DBRECL, DBRECL);
    require(strtoul(mine.substr(0, 4).c_str(), nullptr, 16) & DBF_INUSE);
    require(strtoul(mine.substr(16, 16).c_str(), nullptr, 16) == (unsigned long)getpid());
    for (size_t i = 0; i < n / DBRECL && i < after.size() / DBRECL; i++)
        if (i != (size_t)slot)
            require(same_but_flags(before.substr(i * DBRECL, DBRECL), after.substr(i * DBRECL, DBRECL)));
    require(access((dir + "/iqsd.lck").c_str(), F_OK) != 0);   // the lock is given back
    return 0;
}
