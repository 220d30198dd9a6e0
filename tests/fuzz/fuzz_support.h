// What the fuzz targets share: the invariant check, and the selector byte that opens
// an input and chooses the settings the rest of it is read under.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace fuzz {

inline void require(bool ok)
{
    if (!ok)
        abort();
}

// What the code under test shows goes nowhere: the fuzzer reports on stderr.
inline void quiet_stdout()
{
    int null = open("/dev/null", O_WRONLY);
    require(null >= 0 && dup2(null, 1) == 1);
    close(null);
}

// Empties a directory of its files.
inline void sweep(const char *dir)
{
    DIR *d = opendir(dir);
    require(d != nullptr);
    while (struct dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
            unlink((std::string(dir) + "/" + e->d_name).c_str());
    closedir(d);
}

// A directory of the run's own for the files an input becomes, removed when it ends.
inline const char *tempdir()
{
    static char dir[] = "/tmp/qzfuzzXXXXXX";
    static bool made = [] {
        require(mkdtemp(dir) != nullptr);
        std::atexit([] {
            sweep(dir);
            rmdir(dir);
        });
        return true;
    }();
    require(made);
    return dir;
}

// Takes the first byte as the selector and caps the rest at max: false for an empty input.
inline bool selector(const uint8_t *&in, size_t &n, size_t max, int &sel)
{
    if (n < 1)
        return false;
    sel = in[0];
    in++, n--;
    if (n > max)
        n = max;
    return true;
}

}  // namespace fuzz
