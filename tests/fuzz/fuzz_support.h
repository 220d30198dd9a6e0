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

// The functions an evaluator target may call: those that only compute from their
// arguments (text, search, integer and floating-point families). Any other call, and
// every built-in variable, could touch files, the clock, the network or the macro table.
inline bool purefn(const std::string &name)
{
    static const char *const names[] = {
        "absolute", "b64decode", "b64encode", "break", "capitalize", "character",
        "checksum", "code", "count", "crc16", "evaluate", "fpabsolute", "fpadd",
        "fpcosine", "fpdivide", "fpexp", "fpint", "fplog10", "fplogn", "fpmaximum",
        "fpminimum", "fpmodulus", "fpmultiply", "fpraise", "fpround", "fpsine", "fpsqrt",
        "fpsubtract", "fptangent", "hex2ip", "hex2n", "hexify", "index", "ip2hex",
        "ipaddress", "left", "length", "literal", "lop", "lopx", "lower", "lpad",
        "ltrim", "maximum", "minimum", "modulus", "n2hex", "n2octal", "oct2n", "radix",
        "repeat", "replace", "reverse", "right", "rindex", "rpad", "rsearch", "search",
        "span", "stripb", "stripn", "stripx", "substitute", "substring", "trim",
        "unhexify", "untabify", "upper", "verify", "word"};
    for (const char *n : names)
        if (name == n)
            return true;
    return false;
}

// The input as text for an evaluator: a call of a function named in full that purefn
// lets through stays; any other \f or \v escape becomes an unknown one (\q).
inline std::string tame(const uint8_t *p, size_t n)
{
    std::string s(reinterpret_cast<const char *>(p), n);
    for (size_t i = 0; i + 1 < s.size(); i++) {
        if (s[i] != '\\' || !std::strchr("fFvV", s[i + 1]))
            continue;
        size_t e = i + 2;
        std::string name;
        while (e < s.size() && ((s[e] >= 'a' && s[e] <= 'z') || (s[e] >= '0' && s[e] <= '9')))
            name += s[e++];
        if (s[i + 1] != 'f' || e >= s.size() || s[e] != '(' || !purefn(name))
            s[i + 1] = 'q';
    }
    return s;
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
