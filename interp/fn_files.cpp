// File and directory functions: lists of matching files and directories (also into an
// array, and one name at a time), a file's size, date and permissions, path names in
// their parts and in the other system's form, and the size of a GIF or JPEG picture.
#include "interp/functions.h"
#include "interp/vars.h"
#include "core/strings.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/files.h"
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

// The names found by the last list function, and the next one \fnextfile hands out.
static std::vector<std::string> flist;
static size_t flistn = 0;

// The error kind of a negative zchki result.
static const char *zchkikind(int64_t x)
{
    return x == -1 ? "FILE_NOT_FOUND" : x == -2 ? "FILE_NOT_READABLE"
           : x == -3 ? "FILE_NOT_ACCESSIBLE" : "FILE_ERROR";
}

// The array letter of argument i (0 when there is none), or -1 when it is no designator.
static int arrayarg(const fncall &f, int i)
{
    if (!f.has(i))
        return 0;
    int c = fnarraydes(f.arg[i]);
    return c >= 'a' && c <= 'z' ? c : -1;
}

// \ffiles, \frfiles, \fdirectories and \frdirectories.
static int filelist(fncall &f)
{
    int arr = arrayarg(f, 1);
    if (arr < 0)
        return fnfail(f, "ARG_BAD_ARRAY");
    const char *pattern = f.a(0) ? f.a(0) : "";
    bool dirs = f.code == FN_DIRECTORIES || f.code == FN_RDIRECTORIES;
    int opts = dirs ? ZX_DIRONLY : ZX_FILONLY;
    if (f.code == FN_RFILES || f.code == FN_RDIRECTORIES)
        opts |= ZX_RECURSE | ZX_NOLINKS;
    if (matchdot)
        opts |= ZX_MATCHDOT;
    int saverec = recursive;
    int count = *pattern ? nzxpand(pattern, opts) : 0;
    if (count < 0)
        count = 0;
    int slot = -1;
    if (arr) {
        slot = dclarray((char)arr, count);
        if (slot < 0) {
            recursive = saverec;
            return fnfail(f, "MALLOC_FAILURE");
        }
        makestr(&a_ptr[slot][0], qzitoa(count));
    }
    flist.clear();
    flist.shrink_to_fit();
    try {
        flist.reserve((size_t)count);
        auto name = std::make_unique<char[]>(QZ_MAXPATH + 1);
        for (int i = 1; i <= count; i++) {
            znext(name.get());
            if (!name[0])
                break;
            flist.emplace_back(name.get());
            if (slot >= 0)
                makestr(&a_ptr[slot][i], name.get());
        }
    } catch (const std::bad_alloc &) {
        flist.clear();   // no list rather than part of one
    }
    flistn = 0;
    recursive = saverec;
    return fnsetnum(count);
}

// \fdirname: the directory part of the full name, or a directory's own full name.
static int dirname(fncall &f)
{
    char full[QZ_MAXPATH + 1];
    if (!zfnqfp(f.a(0), (int)sizeof full, full))
        return fnset(f, "");
    // The last component is cut from the qualified name itself: a link there is
    // already resolved to the name it points to.
    char *slash = std::strrchr(full, '/');
    if (!isdir(full) && slash)
        slash[1] = '\0';
    return fnset(f, full);
}

static int dos2unix(fncall &f)
{
    std::string out;
    for (const char *p = f.a(0) ? f.a(0) : ""; *p; p++) {
        if (*p == '\\')
            out += '/';
        else if (*p == ':')
            out += p[1] == '\\' ? "" : "/";
        else
            out += *p;
    }
    return fnset(f, out.c_str());
}

static int unix2dos(fncall &f)
{
    const char *p = f.a(0) ? f.a(0) : "";
    if (*p == '~')
        p += p[1] == '/' ? 2 : 1;
    std::string out = p;
    for (char &c : out)
        if (c == '/')
            c = '\\';
    return fnset(f, out.c_str());
}

namespace {
struct fcloser {
    void operator()(FILE *fp) const { std::fclose(fp); }
};
using fileptr = std::unique_ptr<FILE, fcloser>;
}   // namespace

static bool endswith(const char *s, const char *tail)
{
    size_t n = std::strlen(s), t = std::strlen(tail);
    return n >= t && !strncasecmp(s + n - t, tail, t);
}

// The width and height of a GIF picture: false when it is none.
static bool gifsize(FILE *fp, unsigned *w, unsigned *h)
{
    unsigned char b[10];
    if (std::fread(b, 1, sizeof b, fp) != sizeof b)
        return false;
    if (strncasecmp((const char *)b, "GIF87a", 6) && strncasecmp((const char *)b, "GIF89a", 6))
        return false;
    *w = b[6] | (unsigned)b[7] << 8;
    *h = b[8] | (unsigned)b[9] << 8;
    return true;
}

// The width and height from a JPEG picture's start-of-frame marker: false when the
// markers end, or the file does, before one.
static bool jpegsize(FILE *fp, unsigned *w, unsigned *h)
{
    if (std::fgetc(fp) != 0xff || std::fgetc(fp) != 0xd8)
        return false;
    for (;;) {
        int c;
        while ((c = std::fgetc(fp)) != EOF && c != 0xff)
            ;
        // Fill bytes may stand before the marker code.
        while (c == 0xff)
            c = std::fgetc(fp);
        if (c == EOF)
            return false;
        if (c < 0xc0)
            continue;
        if (c == 0xd9)
            return false;
        unsigned char b[7];
        if ((c >= 0xc0 && c <= 0xc3) || (c >= 0xc9 && c <= 0xcb)) {
            if (std::fread(b, 1, 7, fp) != 7)
                return false;
            *h = (unsigned)b[3] << 8 | b[4];
            *w = (unsigned)b[5] << 8 | b[6];
            return true;
        }
        if (std::fread(b, 1, 2, fp) != 2)
            return false;
        long len = (long)b[0] << 8 | b[1];
        if (std::fseek(fp, len - 2, SEEK_CUR) != 0)
            return false;
    }
}

static int pictureinfo(fncall &f)
{
    int arr = arrayarg(f, 1);
    if (arr < 0)
        return fnfail(f, "ARG_BAD_ARRAY");
    int slot = -1;
    if (arr && (slot = dclarray((char)arr, 2)) < 0)
        return fnfail(f, "MALLOC_FAILURE");
    const char *name = f.a(0) ? f.a(0) : "";
    if (!qzmatch("*.{jpg,jpeg,gif}$", name, 0, QZM_SEARCH | QZM_DOTOK))
        return fnsetnum(0);
    unsigned w = 0, h = 0;
    {
        fileptr fp(zinroot(name) ? std::fopen(zexpname(name), "rb") : nullptr);
        if (!fp)
            return fnsetnum(-1);
        bool ok = endswith(name, ".gif") ? gifsize(fp.get(), &w, &h)
                                         : jpegsize(fp.get(), &w, &h);
        if (!ok)
            w = h = 0;
    }
    if (slot >= 0) {
        makestr(&a_ptr[slot][0], "2");
        makestr(&a_ptr[slot][1], qzitoa((int)w));
        makestr(&a_ptr[slot][2], qzitoa((int)h));
    }
    return fnsetnum(w && h ? (h < w ? 1 : 2) : 0);
}

int fn_files(fncall &f)
{
    const char *s = f.a(0) ? f.a(0) : "";
    switch (f.code) {
    case FN_FILES:
    case FN_RFILES:
    case FN_DIRECTORIES:
    case FN_RDIRECTORIES:
        return filelist(f);
    case FN_NEXTFILE:
        return fnset(f, flistn < flist.size() ? flist[flistn++].c_str() : "");
    case FN_SIZE: {
        int64_t x = zchki(s);
        return x < 0 ? fnfail(f, zchkikind(x)) : fnsetnum(x);
    }
    case FN_DATE: {
        const char *d = zfcdat(s);
        return d && *d ? fnset(f, d) : fnfail(f, "FILE_NOT_FOUND");
    }
    case FN_PERMISSIONS: {
        int64_t x = zchki(s);
        return x < 0 ? fnfail(f, zchkikind(x)) : fnset(f, zgperm(s));
    }
    case FN_PATHNAME: {
        char full[QZ_MAXPATH + 1];
        return fnset(f, zfnqfp(s, (int)sizeof full, full) ? full : "");
    }
    case FN_BASENAME: {
        char *base = nullptr;
        zstrip(s, &base);
        return fnset(f, base);
    }
    case FN_DIRNAME:
        return dirname(f);
    case FN_DOS2UNIXPATH:
        return dos2unix(f);
    case FN_UNIX2DOSPATH:
        return unix2dos(f);
    case FN_PICTUREINFO:
        return pictureinfo(f);
    }
    return fnfail(f, "INTERNAL_ERROR");
}
