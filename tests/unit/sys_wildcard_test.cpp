// Wildcard expansion against a temp tree: pattern forms, recursion, hidden files,
// links followed or not, type restrictions, the sorted order and the limits.
#include "sys/files.h"
#include "settings/set.h"
#include "xfercmd/xfer.h"
#include "tests/unit/sys_tempcwd.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Names = std::vector<std::string>;

struct Wildcard : TempCwd {
    void SetUp() override
    {
        TempCwd::SetUp();
        for (const char *f : {"a.c", "b.c", ".h.c", "st*r.c", "sub/x.c", "sub/.hid/y.c", "sub/deep/z.c", "notes.txt"})
            write(f);
        mkdir("empty", 0755);
        symlink("sub", "lnk");
        symlink("missing", "dangling");
    }
    void TearDown() override
    {
        diractive = 0;
        wildena = 1;
        zsetfil(102400, 3);
        zsetfil(500000, 1);
        TempCwd::TearDown();
    }
    void write(const std::string &rel)
    {
        size_t pos = 0;
        while ((pos = rel.find('/', pos)) != std::string::npos)
            mkdir((base + "/" + rel.substr(0, pos++)).c_str(), 0755);
        dir.write(rel, "x");
    }
};

Names expand(const char *pattern, int options, int *count = nullptr)
{
    int n = nzxpand(pattern, options);
    if (count)
        *count = n;
    Names got;
    char buf[QZ_MAXPATH + 1];
    while (znext(buf) > 0)
        got.emplace_back(buf);
    return got;
}

struct Case {
    const char *pattern;
    int options;
    Names expect;
};

TEST_F(Wildcard, PatternsAgainstTheTree)
{
    const Case cases[] = {
        {"*.c", 0, {"a.c", "b.c", "st*r.c"}},
        {"*.c", ZX_MATCHDOT, {".h.c", "a.c", "b.c", "st*r.c"}},
        {".*.c", 0, {".h.c"}},
        {"?.c", 0, {"a.c", "b.c"}},
        {"[ab].c", 0, {"a.c", "b.c"}},
        {"[b-z].c", 0, {"b.c"}},
        {"{a,b,notes}.*", 0, {"a.c", "b.c", "notes.txt"}},
        {"st\\*r.c", 0, {"st*r.c"}},          // a quoted star is a real star
        {"sub/*.c", 0, {"sub/x.c"}},
        {"*/x.c", 0, {"lnk/x.c", "sub/x.c"}},
        {"*/x.c", ZX_NOLINKS, {"sub/x.c"}},
        {"./sub/*.c", 0, {"sub/x.c"}},
        {"sub/*/*.c", 0, {"sub/deep/z.c"}},
        {"sub/*/*.c", ZX_MATCHDOT, {"sub/.hid/y.c", "sub/deep/z.c"}},
        {"*", 0, {"a.c", "b.c", "dangling", "empty", "lnk", "notes.txt", "st*r.c", "sub"}},
        {"*", ZX_FILONLY, {"a.c", "b.c", "dangling", "notes.txt", "st*r.c"}},
        {"*", ZX_DIRONLY, {"empty", "lnk", "sub"}},
        {"*", ZX_DIRONLY | ZX_NOLINKS, {"empty", "sub"}},
        {"sub", 0, {"sub"}},
        {"sub/", 0, {"sub/"}},
        {"sub", ZX_FILONLY, {"sub/x.c"}},
        {"a.c", 0, {"a.c"}},
        {"nosuch", 0, {}},
        {"nosuch*", 0, {}},
        {"", 0, {}},
    };
    for (const auto &c : cases) {
        int n;
        Names got = expand(c.pattern, c.options, &n);
        EXPECT_EQ(got, c.expect) << c.pattern << " options " << c.options;
        EXPECT_EQ(n, (int)c.expect.size()) << c.pattern;
    }
}

TEST_F(Wildcard, RecursiveDescent)
{
    const Case cases[] = {
        {"*.c", ZX_RECURSE, {"a.c", "b.c", "lnk/deep/z.c", "lnk/x.c", "st*r.c", "sub/deep/z.c", "sub/x.c"}},
        {"*.c", ZX_RECURSE | ZX_NOLINKS, {"a.c", "b.c", "st*r.c", "sub/deep/z.c", "sub/x.c"}},
        {"*.c", ZX_RECURSE | ZX_NOLINKS | ZX_MATCHDOT,
         {".h.c", "a.c", "b.c", "st*r.c", "sub/.hid/y.c", "sub/deep/z.c", "sub/x.c"}},
        {"sub/*.c", ZX_RECURSE, {"sub/deep/z.c", "sub/x.c"}},
        {"z.c", ZX_RECURSE | ZX_NOLINKS, {"sub/deep/z.c"}},
        {"*", ZX_RECURSE | ZX_NOLINKS | ZX_DIRONLY, {"empty", "sub", "sub/deep"}},
        {"sub/*", ZX_RECURSE, {"sub/deep", "sub/deep/z.c", "sub/x.c"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expand(c.pattern, c.options), c.expect) << c.pattern << " options " << c.options;
}

// Links that lead back up the tree are followed once, never round and round.
TEST_F(Wildcard, RecursionThroughLinkLoopsEnds)
{
    symlink("..", "sub/up");
    symlink(".", "sub/deep/here");
    symlink("../deep", "sub/deep/again");
    Names got = expand("z.c", ZX_RECURSE);
    EXPECT_FALSE(got.empty());
    for (const auto &n : got)
        EXPECT_LT(n.size(), 40u) << n;
    EXPECT_NE(std::find(got.begin(), got.end(), "sub/deep/z.c"), got.end());
}

TEST_F(Wildcard, AbsolutePatternsGiveAbsoluteNames)
{
    EXPECT_EQ(expand((base + "/sub/*.c").c_str(), 0), Names{base + "/sub/x.c"});
    EXPECT_EQ(expand((base + "/sub/*.c").c_str(), ZX_RECURSE), (Names{base + "/sub/deep/z.c", base + "/sub/x.c"}));
}

TEST_F(Wildcard, DirectoryListingShowsContents)
{
    diractive = 1;
    EXPECT_EQ(expand("sub", 0), (Names{"sub/deep", "sub/x.c"}));
    EXPECT_EQ(expand("sub/", ZX_FILONLY), Names{"sub/x.c"});
    EXPECT_EQ(expand("empty", 0), Names{"empty"});   // an empty directory is its own result
    EXPECT_EQ(expand("./", ZX_FILONLY), (Names{"a.c", "b.c", "dangling", "notes.txt", "st*r.c"}));
}

TEST_F(Wildcard, CursorHandsOutNamesOnce)
{
    ASSERT_EQ(nzxpand("[ab].c", 0), 2);
    char buf[QZ_MAXPATH + 1];
    EXPECT_EQ(znext(buf), 2);
    EXPECT_STREQ(buf, "a.c");
    EXPECT_EQ(znext(buf), 1);
    EXPECT_STREQ(buf, "b.c");
    EXPECT_EQ(znext(buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_LT(znext(buf), 0);
    EXPECT_EQ(zxrewind(), 2);
    EXPECT_EQ(znext(buf), 2);
    EXPECT_STREQ(buf, "a.c");
}

TEST_F(Wildcard, ListAndStringSpaceLimitsAreRefusedWithTheirMessage)
{
    EXPECT_EQ(zsetfil(2, 3), 2);
    EXPECT_EQ(zsetfil(0, 4), 2);
    testing::internal::CaptureStdout();
    int n = nzxpand("*.c", 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(n, -1);
    EXPECT_EQ(out, "?Too many files (2 max) - use SET FILE LISTSIZE to increase\n");
    EXPECT_EQ(nzxpand("[ab].c", 0), 2);   // exactly the list size fits
    // A limit written without making the list again never lets a store run past it.
    maxnames = 100000;
    testing::internal::CaptureStdout();
    EXPECT_EQ(nzxpand("*.c", 0), -1);
    testing::internal::GetCapturedStdout();
    zsetfil(102400, 3);

    EXPECT_EQ(zsetfil(10, 1), 1024);   // raised to the least size
    EXPECT_EQ(zsetfil(0, 2), 1024);
    for (int i = 0; i < 30; i++)
        write("long/" + std::string(60, 'a' + i % 26) + std::to_string(i));
    testing::internal::CaptureStdout();
    n = nzxpand("long/*", 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(n, -1);
    EXPECT_EQ(out, "?String space 1024 exhausted - use SET FILE STRINGSPACE to increase\n");
    ssplen = 500000;   // the space itself stays 1024 bytes
    testing::internal::CaptureStdout();
    EXPECT_EQ(nzxpand("long/*", 0), -1);
    testing::internal::GetCapturedStdout();
    ssplen = 1024;
    EXPECT_EQ(zsetfil(0, 9), -1);
}

// A pattern too long for the working copy is an error, not a shorter pattern: cut at the
// limit, this one would name "a.c" instead of "a.cxyz".
TEST_F(Wildcard, APatternTooLongToHoldIsAnErrorNotAnotherName)
{
    std::string fits = "./" + std::string(QZ_MAXPATH - 1 - 5, '/') + "a.c";
    ASSERT_EQ(fits.size(), (size_t)QZ_MAXPATH - 1);
    EXPECT_EQ(nzxpand(fits.c_str(), 0), 1);
    EXPECT_EQ(nzxpand((fits + "xyz").c_str(), 0), -1);
    EXPECT_EQ(nzxpand((fits + "*").c_str(), 0), -1);
}

// A name found deeper than znext can hand out whole is no result: cut, it would be
// another name, here that of a file that is listed in its own right.
TEST_F(Wildcard, ANameTooLongToHandOutIsNoResult)
{
    // Built level by level from descriptors: the whole names are past what a call takes.
    std::string path = "deep";
    ASSERT_EQ(mkdir("deep", 0755), 0);
    int fd = open("deep", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 20; i++) {
        std::string level(200, 'd');
        ASSERT_EQ(mkdirat(fd, level.c_str(), 0755), 0);
        int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        path += "/" + level;
    }
    ASSERT_EQ(path.size(), 4024u);
    std::string longname(200, 'b');
    std::string cut = longname.substr(0, QZ_MAXPATH - 1 - path.size() - 1);   // 4095 in all
    for (const std::string &f : {longname, cut}) {
        int w = openat(fd, f.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(w, 0);
        close(w);
    }
    close(fd);
    EXPECT_EQ(expand("deep/*", ZX_RECURSE | ZX_FILONLY), Names{path + "/" + cut});
}

// A name as long as the system allows comes out whole, alone or among others, at the
// top and further down.
TEST_F(Wildcard, ANameOfTheLongestLengthIsTakenWhole)
{
    std::string top(NAME_MAX, 'q'), below = "sub/" + std::string(NAME_MAX, 'm');
    write(top);
    write(below);
    const Case cases[] = {
        {"q*", 0, {top}},
        {"*", ZX_FILONLY, {"a.c", "b.c", "dangling", "notes.txt", top, "st*r.c"}},
        {"sub/m*", 0, {below}},
        {"m*", ZX_RECURSE, {"lnk/" + below.substr(4), below}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expand(c.pattern, c.options), c.expect) << c.pattern << " options " << c.options;
}

// What a walk that entered no link found is reached again through the levels it went
// through: a level another process has since swapped for a link to outside the tree is
// refused, for deleting, removing and reading alike. What the pattern itself named may
// be a link, and a name the walk did not find is reached as before.
TEST_F(Wildcard, AFoundNameIsNotReachedThroughALinkSwappedIn)
{
    for (const char *f : {"tree/a/f", "tree/a/g/h", "tree/b/f.txt", "outside/f", "outside/g/h", "outside/f.txt"})
        write(f);
    auto there = [&](const char *rel) { return access(at(rel).c_str(), F_OK) == 0; };
    auto swap = [&](const char *level) {
        ASSERT_EQ(rename(level, (std::string(level) + ".away").c_str()), 0);
        ASSERT_EQ(symlink(at("outside").c_str(), level), 0);
    };
    diractive = 1;   // as DELETE walks a directory it is given
    Names got = expand("tree", ZX_RECURSE | ZX_NOLINKS);
    ASSERT_EQ(got, (Names{"tree/a", "tree/a/f", "tree/a/g", "tree/a/g/h", "tree/b", "tree/b/f.txt"}));
    swap("tree/a");
    swap("tree/b");
    EXPECT_LT(zdelfound("tree/a/f"), 0);
    EXPECT_LT(zdelfound("tree/a/g/h"), 0);
    EXPECT_LT(zrmdirfound("tree/a/g"), 0);
    EXPECT_EQ(zopeni(ZIFILE, "tree/b/f.txt"), 0);   // as a transfer opens what it sends
    zclose(ZIFILE);
    for (const char *f : {"outside/f", "outside/g/h", "outside/f.txt"})
        EXPECT_TRUE(there(f)) << f;
    EXPECT_EQ(zdelfound("tree/a"), 0);   // the link in the tree is the tree's own name
    EXPECT_TRUE(there("outside/f"));

    // The start the pattern named goes through its link; the levels below are its own.
    got = expand("lnk/*.c", ZX_RECURSE | ZX_NOLINKS);
    ASSERT_EQ(got, (Names{"lnk/deep/z.c", "lnk/x.c"}));
    EXPECT_EQ(zopeni(ZIFILE, "lnk/deep/z.c"), 1);
    zclose(ZIFILE);
    EXPECT_EQ(zdelfound("lnk/x.c"), 0);
    EXPECT_FALSE(there("sub/x.c"));
    // Not a name of the walk: reached as it stands.
    EXPECT_EQ(zopeni(ZIFILE, "tree/b/f.txt"), 1);
    zclose(ZIFILE);
}

// A tree deeper than the descriptors a process may hold is walked to its bottom: a
// walk holding every level open would lose what lies below the limit without a word.
TEST_F(Wildcard, ATreeDeeperThanTheDescriptorLimitIsWalkedWhole)
{
    std::string path = "a";
    for (int i = 0; i < 100; i++, path += "/a")
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    write(path + "/leaf");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    struct rlimit low = old;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    Names got = expand("leaf", ZX_RECURSE);
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(got, Names{path + "/leaf"});
}

TEST_F(Wildcard, WhatCountsAsAPattern)
{
    struct {
        const char *name;
        int wild;
    } cases[] = {
        {"abc", 0}, {"a*", 1}, {"a?c", 1}, {"a[b", 1}, {"{a,b}", 1},
        {"\\*", 0}, {"a\\[b", 0}, {"a\\\\*", 1}, {"trailing\\", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(iswild(c.name), c.wild) << c.name;
    EXPECT_EQ(iswild(nullptr), 0);
    wildena = 0;
    EXPECT_EQ(iswild("a*"), 0);
}

}  // namespace
