// COPY: local files copied whole by the file layer, or byte by byte here when
// appending, swapping byte pairs, or converting to or from Base64.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "cmd/parser.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/attributes.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/owners.h"
#include "xfercmd/filecmds.h"
#include "xfercmd/xfer.h"

int zchkid = 0, zchkod = 0;

enum {
    CP_NOL = 0, CP_LIS = 1, CP_VRB = 14, CP_QUI = 15, CP_OVW = 994, CP_PRE = 995, CP_TOB = 996,
    CP_FRB = 997, CP_APP = 998, CP_SWA = 999
};
static constexpr int A = KW_ARG, H = KW_HIDDEN, B = KW_ABBREV;
static constexpr kwentry copytab[] = {
    {"/append", CP_APP, 0},   {"/fromb64", CP_FRB, 0},   {"/l", CP_LIS, H | B},
    {"/list", CP_LIS, 0},     {"/log", CP_LIS, H},       {"/nol", CP_NOL, H | B},
    {"/nolist", CP_NOL, 0},   {"/nolog", CP_NOL, H},     {"/overwrite", CP_OVW, A},
    {"/preserve", CP_PRE, 0}, {"/quiet", CP_QUI, H},     {"/swap-bytes", CP_SWA, 0},
    {"/tob64", CP_TOB, 0},    {"/verbose", CP_VRB, H},
};
static constexpr int ncopytab = (int)(sizeof copytab / sizeof copytab[0]);
enum { OVW_ALWAYS = 0, OVW_NEVER = 1, OVW_OLDER = 2, OVW_NEWER = 3 };
static constexpr kwentry ovwtab[] = {
    {"always", OVW_ALWAYS, 0}, {"never", OVW_NEVER, 0}, {"newer", OVW_NEWER, 0}, {"older", OVW_OLDER, 0}};

// One file's failure: the listing form ends the line, else the message form unless quiet.
struct copyout {
    bool list, quiet;
    void fail(const std::string &listed, const std::string &msg) const
    {
        if (list)
            qzxprintf("(FAILED: %s)\n", listed.c_str());
        else if (!quiet)
            qzxprintf("?%s\n", msg.c_str());
    }
    // A source that no copy takes: a directory, a pipe, a device.
    void notregular(const std::string &src) const
    {
        fail("Not a regular file", "Not a regular file - " + src);
    }
};

// The copying of bytecopy between its open streams: 1 done, 0 failed (reported). Closes
// the output, whose close is where a write error may show.
static int copybytes(FILE *in, fileowner &outf, const char *src, const char *dst, bool swap,
                     bool tob64, bool fromb64, const copyout &o)
{
    FILE *out = outf.get();
    int rc = 1;
    auto wfail = [&]() {
        std::string e = qz_errstr();
        o.fail(std::string(dst) + " - " + e, std::string(dst) + " - " + e);
        rc = 0;
    };
    auto swapped = [](char *b, size_t n) {
        for (size_t i = 0; i + 1 < n; i += 2)
            std::swap(b[i], b[i + 1]);
    };
    if (tob64) {
        char ib[54], ob[181];
        size_t n, prev = 0;
        while ((n = fread(ib, 1, sizeof ib, in)) > 0) {
            qzchkjump();
            if (prev % 3) {
                o.fail("Phase error at " + std::to_string(prev), "Phase error at " + std::to_string(prev));
                rc = 0;
                break;
            }
            if (swap) {
                if (n % 2) {
                    o.fail("Swap error", "Swap error");
                    rc = 0;
                    break;
                }
                swapped(ib, n);
            }
            int k = b8tob64(ib, (int)n, ob, 180);
            if (k < 0) {
                o.fail("Encoding error", "Encoding error");
                rc = 0;
                break;
            }
            ob[k] = '\n';
            if (fwrite(ob, 1, k + 1, out) != (size_t)k + 1) {
                wfail();
                break;
            }
            prev = n;
        }
    } else if (fromb64) {
        char ib[80], ob[81];
        size_t n;
        (void)b64tob8(nullptr, 0, nullptr, 0);
        while ((n = fread(ib, 1, sizeof ib, in)) > 0) {
            qzchkjump();
            int k = b64tob8(ib, (int)n, ob, 80);
            if (k < 0) {
                o.fail("Decoding error", "Decoding error");
                rc = 0;
                break;
            }
            if (swap) {
                if (n % 2) {
                    o.fail("Swap error", "Swap error");
                    rc = 0;
                    break;
                }
                swapped(ob, k);
            }
            if (fwrite(ob, 1, k, out) != (size_t)k) {
                wfail();
                break;
            }
        }
    } else if (swap) {
        char b[2];
        size_t n;
        while ((n = fread(b, 1, 2, in)) > 0) {
            qzchkjump();
            if (n == 1) {
                qzxprintf("(WARNING: Odd byte count)%s", o.list ? "" : "\n");
                b[1] = '\0';
            } else {
                std::swap(b[0], b[1]);
            }
            if (fwrite(b, 1, 2, out) != 2) {
                wfail();
                break;
            }
        }
    } else {
        int c;
        while ((c = getc(in)) != EOF) {
            qzchkjump();
            if (putc(c, out) == EOF) {
                wfail();
                break;
            }
        }
    }
    // A read cut short by an interrupt is the interrupt's; any other is a failure, not
    // the end of the source.
    qzchkjump();
    if (rc && ferror(in)) {
        std::string e = qz_errstr();
        o.fail(e, e + " - " + src);
        rc = 0;
    }
    if (fclose(outf.release()) != 0 && rc)
        wfail();
    if (rc && o.list)
        qzxprintf("(OK)\n");
    return rc;
}

// The byte-level copy of one file: 1 done, 0 failed (reported).
static int bytecopy(const char *src, const char *dst, bool append, bool swap, bool tob64,
                    bool fromb64, const copyout &o)
{
    int fd = zopenin(src);
    if (fd == -2) {
        o.notregular(src);
        return 0;
    }
    fileowner inf(zfdopen(fd, "rb"));
    FILE *in = inf.get();
    if (!in) {
        std::string e = qz_errstr();
        if (o.list)
            qzxprintf("(FAILED: %s)\n", e.c_str());
        else if (!o.quiet)
            qzxprintf("?%s - %s\n", e.c_str(), src);
        return 0;
    }
    if (zcmpfn(src, dst)) {
        o.fail("Source and destination identical",
               std::string("Source and destination identical - ") + src);
        return 0;
    }
    // What an appended file held before, so that an interrupted append can be undone.
    struct stat was;
    off_t before = append && stat(zexpname(dst), &was) == 0 ? was.st_size : -1;
    fileowner outf(zinroot(dst) ? fopen(zexpname(dst), append ? "ab" : "wb") : nullptr);
    if (!outf) {
        std::string e = qz_errstr();
        o.fail(std::string(dst) + " - " + e, std::string(dst) + " - " + e);
        return 0;
    }
    try {
        return copybytes(in, outf, src, dst, swap, tob64, fromb64, o);
    } catch (const qzjump &) {
        // Interrupted: the destination goes back to what it was, or goes.
        outf.reset();
        std::string full = zexpname(dst);
        if ((before >= 0 ? truncate(full.c_str(), before) : unlink(full.c_str())) < 0)
            debug(F111, "copy: interrupted copy not undone", full.c_str(), errno);
        throw;
    }
}

// The final name component: after the last "/", or the whole name.
static const char *lastpart(const char *s)
{
    const char *p = strrchr(s, '/');
    return p ? p + 1 : s;
}

int docopy()
{
    bool list = false, quietf = false, append = false, swap = false, tob64 = false,
         fromb64 = false, preserve = false;
    int overwrite = OVW_ALWAYS;
    fielddesc sw, fi;
    cmfdbi(&fi, FC_IFI, "", "", "", 0, 0, xxstring, nullptr, nullptr);
    cmfdbi(&sw, FC_KEY, "Filename or switch", "", "", ncopytab, KWO_SWITCH, xxstring, copytab,
           &fi);
    int x;
    for (;;) {
        int code = xfer_nextsw(&sw, "?This switch does not take an argument");
        if (code == SW_OPERAND)
            break;
        if (code < 0)
            return code;
        switch (code) {
        case CP_LIS: case CP_VRB: list = true; quietf = false; break;
        case CP_NOL: case CP_QUI: list = false; quietf = true; break;
        case CP_APP: append = true; break;
        case CP_SWA: swap = true; break;
        case CP_TOB: tob64 = true; break;
        case CP_FRB: fromb64 = true; break;
        case CP_PRE: preserve = true; break;
        case CP_OVW:
            if ((x = cmkey(ovwtab, 4, "When to overwrite existing destination file", "",
                           xxstring)) < 0)
                return x;
            overwrite = x;
            break;
        default: return CM_INVALID;
        }
    }
    if (cmresult.fcode != FC_IFI)
        return CM_INVALID;
    std::string spec = cmresult.sresult ? cmresult.sresult : "";
    int wild = cmresult.nresult;
    // The source's expansion, kept before the destination field can replace it.
    std::vector<std::string> names;
    (void)zxrewind();
    {
        char buf[QZ_MAXPATH + 2];
        for (;;) {
            buf[0] = '\0';
            znext(buf);
            if (!buf[0])
                break;
            names.push_back(buf);
        }
    }
    if (names.empty())
        names.push_back(spec);
    char *s = nullptr;
    if ((x = cmofi("destination name and/or directory", ".", &s, xxstring)) < 0) {
        if (x == CM_MISSING) {
            qzxprintf("?Name for destination file required\n");
            return CM_FAILED;
        }
        return x;
    }
    std::string dest = s ? s : "";
    if (dest.empty()) {
        qzxprintf("?Name for destination file required\n");
        return CM_FAILED;
    }
    if (dest.size() > 32768)
        return xferfail("?Name too long");
    if ((x = cmcfm()) < 0)
        return x;
    if (append && swap)
        return xferfail("?Sorry, /APPEND and /SWAP conflict");
    bool todir = isdir(dest.c_str());
    if (todir && dest.back() != '/')
        dest += '/';
    if (!append && wild && !todir)
        return xferfail("?Multiple source files not allowed if target is not a directory.");
    if (wild) {
        std::vector<char *> v;
        for (auto &n : names)
            v.push_back(n.data());
        sh_sort(v.data(), nullptr, (int)v.size(), 0, 0, filecase ? 1 : 0);
        std::vector<std::string> sorted(v.begin(), v.end());
        names.swap(sorted);
    }
    if (inserver && !todir && zchki(dest.c_str()) >= 0 && (!en_permitted(en_del) || isguest))
        return xferfail("?Sorry, overwriting existing files is disabled");
    if (tob64 && fromb64)
        tob64 = fromb64 = false;
    bool bytes = append || swap || tob64 || fromb64;
    copyout o{list, quietf};
    int result = 1;
    for (auto &nm : names) {
        const char *src = nm.c_str();
        std::string to = todir ? dest + lastpart(src) : dest;
        // An existing destination is kept as the policy says, whatever its name.
        if (overwrite != OVW_ALWAYS && zchki(to.c_str()) >= 0) {
            std::string sd = zfcdat(src), dd = zfcdat(to.c_str());
            bool skip = overwrite == OVW_NEVER || (overwrite == OVW_NEWER && sd < dd) ||
                        (overwrite == OVW_OLDER && sd > dd);
            if (skip) {
                if (list)
                    qzxprintf("%s => %s (SKIPPED)\n", src, to.c_str());
                continue;
            }
        }
        if (list)
            qzxprintf("%s => %s ", src, to.c_str());
        if (bytes) {
            if (!bytecopy(src, to.c_str(), append, swap, tob64, fromb64, o))
                result = 0;
        } else {
            int z = zcopy(src, to.c_str());
            if (z >= 0) {
                if (preserve) {
                    fileattr a;
                    (void)initattr(&a);
                    std::string perm = zgperm(src), date = zfcdat(src);
                    std::string sys = qzsysid;
                    a.systemid = {(int)sys.size(), sys.data()};
                    a.lprotect = {-(int)perm.size(), perm.data()};
                    a.date = {(int)date.size(), date.data()};
                    if (zstime(to.c_str(), &a, 0) < 0) {
                        qzxprintf("?COPY /PRESERVE %s: %s\n", to.c_str(), qz_errstr());
                        result = CM_FAILED;
                    }
                }
                if (list && result >= 0)
                    qzxprintf("(OK)\n");
            } else {
                if (z != -5 && result > 0)
                    result = 0;
                std::string e = qz_errstr();
                switch (z) {
                case -2: o.notregular(nm); break;
                case -3: o.fail("Not found or not accessible", "Not found or not accessible - " + nm); break;
                case -4: o.fail("Permission denied", "Permission denied - " + nm); break;
                case -5:
                    if (list)
                        qzxprintf("(Source and destination are the same file)\n");
                    else if (!quietf)
                        qzxprintf("?Source and destination are the same file - %s\n", src);
                    break;
                case -6: o.fail("Input/Output error", "Input/Output error - " + nm); break;
                case -7:
                    if (list)
                        qzxprintf("(FAILED: %s - %s)\n", to.c_str(), e.c_str());
                    else if (!quietf)
                        qzxprintf("?%s - %s\n", e.c_str(), to.c_str());
                    break;
                default: o.fail(e, e); break;
                }
            }
        }
        (void)concb((char)escape);
    }
    if (result >= 0)
        success = result;
    return result;
}
