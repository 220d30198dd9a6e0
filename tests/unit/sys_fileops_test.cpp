// File operations and the root-directory confinement: read and write checks,
// delete, rename, copy, directories, and every way out of a root refused.
#include "sys/files.h"
#include "settings/set.h"
#include "core/service.h"
#include "core/startup.h"
#include "proto/attributes.h"
#include "xfercmd/xfer.h"
#include "tests/unit/sys_tempcwd.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the file operations on real files and checks the return codes, what is left on disk and the
// globals that steer them. Flags such as zchkid, matchfifo, isguest and inserver change what a
// call allows, and zsetroot confines later calls to one directory. These settings outlive a call,
// so TearDown resets them and closes the channels before the next test. Return codes differ by
// function: zchdir and zsetperm give 1 for success, whereas zdelet, zrename and zcopy give 0.
struct FileOps : TempCwd {
    void TearDown() override
    {
        // A test that stops at a failed assertion may leave a channel open, so each one is closed
        // here.
        for (int n = 0; n < ZNFILS; n++)
            zclose(n);
        qzrootset = 0;   // a root can only be narrowed: each test starts without one
        qzroot[0] = '\0';
        zchkid = zchkod = 0;
        matchfifo = 0;
        isguest = 0;
        inserver = 0;
        TempCwd::TearDown();
    }
    // Uses lstat, so a link whose target is missing still counts as existing.
    bool exists(const std::string &rel) const
    {
        struct stat st;
        return lstat(at(rel).c_str(), &st) == 0;
    }
};

// Zero or more is the size; -1 means no such file, -2 a kind of file that is not read, and -3 no
// permission. zchkid lifts the -2 for directories and matchfifo does so for fifos.
TEST_F(FileOps, ReadCheckGivesSizeOrWhyNot)
{
    dir.write("f", "12345");
    mkdir("d", 0755);
    mkfifo("fifo", 0644);
    EXPECT_EQ(zchki("f"), 5);
    EXPECT_EQ(iflen, 5);
    // The checked name stays in nambuf and its size in iflen for later calls.
    EXPECT_STREQ(nambuf, "f");
    EXPECT_EQ(zchki("missing"), -1);
    EXPECT_EQ(zchki(""), -1);
    EXPECT_EQ(zchki(nullptr), -1);
    EXPECT_EQ(zchki("/dev/null"), 0);
    EXPECT_EQ(zchki("d"), -2);
    zchkid = 1;
    EXPECT_GE(zchki("d"), 0);
    EXPECT_EQ(zchki("fifo"), -2);
    matchfifo = 1;
    EXPECT_EQ(zchki("fifo"), 0);
    // The superuser may read a file of mode 0, so the refusal can be seen only by other users.
    if (geteuid() != 0) {
        dir.write("secret", "x");
        chmod(at("secret").c_str(), 0);
        EXPECT_EQ(zchki("secret"), -3);
    }
}

// For d/missing/deeper/file the directories in between could still be made, so d, the nearest one
// that exists, decides. A directory itself is refused as a target unless zchkod is set.
TEST_F(FileOps, WriteCheckAsksTheNearestExistingDirectory)
{
    mkdir("d", 0755);
    EXPECT_EQ(zchko("new"), 0);
    EXPECT_EQ(zchko("d/missing/deeper/file"), 0);
    EXPECT_EQ(zchko(at("d/new").c_str()), 0);
    EXPECT_EQ(zchko("d"), -1);
    zchkod = 1;
    EXPECT_EQ(zchko("d"), 0);
    EXPECT_EQ(zchko("/dev/null"), 0);
    EXPECT_EQ(zchko(nullptr), -1);
    // A file where a directory would have to be made: nothing can be written below it.
    dir.write("plain", "x");
    EXPECT_EQ(zchko("plain/file"), -1);
    EXPECT_EQ(zchko("plain/missing/file"), -1);
    // Write permission does not hold back the superuser, so this part is left out for that user.
    if (geteuid() != 0) {
        mkdir("ro", 0555);
        EXPECT_EQ(zchko("ro/file"), -1);
    }
}

// The result counts the directories made. Without a trailing slash the last part is taken as a
// file name, so a/b/c makes a and a/b (2), and a/b/c/ then adds just c (1). Nothing to make gives
// 0, and a file in the way gives -1.
TEST_F(FileOps, DirectoriesAreMadeAlongTheName)
{
    EXPECT_EQ(zmkdir("a/b/c"), 2);   // the last part is a file name
    EXPECT_TRUE(exists("a/b"));
    EXPECT_FALSE(exists("a/b/c"));
    EXPECT_EQ(zmkdir("a/b/c/"), 1);
    EXPECT_EQ(zmkdir("x/y/z/"), 3);
    EXPECT_EQ(zmkdir("plain"), 0);
    EXPECT_EQ(zmkdir(""), -1);
    dir.write("file", "x");
    EXPECT_EQ(zmkdir("file/sub/"), -1);
    EXPECT_EQ(zrmdir("x/y/z"), 0);
    EXPECT_FALSE(exists("x/y/z"));
    EXPECT_EQ(zrmdir(""), -1);
    // Removing x/y/z takes away just the last directory, so its parents remain.
    EXPECT_EQ(isdir("x/y"), 1);
    EXPECT_EQ(isdir("file"), 0);
    EXPECT_EQ(isdir(""), 0);
}

TEST_F(FileOps, CopyKeepsDataAndRefusesTheSameFile)
{
    // The different ending shows whether the tail of the data arrives as well.
    std::string data(5000, 'q');
    data += "end";
    dir.write("src", data);
    chmod(at("src").c_str(), 04755);
    mkdir("d", 0755);
    // A hard link shares no text with src and is no symbolic link, so the two can be matched only
    // by the identity of the file.
    link(at("src").c_str(), at("hard").c_str());
    symlink("src", at("soft").c_str());
    // A fixed umask makes the expected mode 0755 independent of the user's own setting.
    mode_t old = umask(022);
    EXPECT_EQ(zcopy("src", "dst"), 0);
    EXPECT_EQ(dir.read("dst"), data);
    struct stat st;
    ASSERT_EQ(stat(at("dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);   // execute bits kept, set-user-id not, umask applied
    EXPECT_EQ(zcopy("src", "d"), 0);        // into a directory under the same name
    EXPECT_EQ(dir.read("d/src"), data);
    umask(old);
    // Copying a file onto itself could empty it before it is read, so -5 is expected for each
    // spelling and kind of link.
    EXPECT_EQ(zcopy("src", "src"), -5);
    EXPECT_EQ(zcopy("src", "./src"), -5);
    EXPECT_EQ(zcopy("src", "hard"), -5);
    EXPECT_EQ(zcopy("soft", "src"), -5);
    EXPECT_EQ(zcopy("d", "e"), -2);
    EXPECT_EQ(zcopy("missing", "e"), -3);
    EXPECT_EQ(zcopy("", "e"), -1);
    EXPECT_EQ(zcopy("src", "nodir/x"), -3);
}

TEST_F(FileOps, RenameDeleteAndChangeDirectory)
{
    dir.write("a", "A");
    mkdir("d", 0755);
    // The target is a new name here; further down it is an existing directory, and the file moves
    // into it under its old name.
    EXPECT_EQ(zrename("a", "b"), 0);
    EXPECT_EQ(dir.read("b"), "A");
    EXPECT_EQ(zrename("b", "d"), 0);   // into the directory
    EXPECT_EQ(dir.read("d/b"), "A");
    EXPECT_EQ(zrename("missing", "c"), -1);
    EXPECT_EQ(zrename("", "c"), -1);
    EXPECT_EQ(zdelet("d/b"), 0);
    EXPECT_FALSE(exists("d/b"));
    EXPECT_EQ(zdelet("d/b"), -1);
    EXPECT_EQ(zchdir("d"), 1);
    EXPECT_EQ(std::string(zgtdir()), at("d"));
    EXPECT_EQ(zchdir("nowhere"), 0);
    // An empty name means the home directory, so HOME is pointed at the test directory.
    setenv("HOME", base.c_str(), 1);
    EXPECT_EQ(zchdir(""), 1);   // home
    EXPECT_EQ(std::string(zgtdir()), base);
    symlink("d", "ln");
    EXPECT_EQ(islink("ln"), 1);
    EXPECT_EQ(islink("d"), 0);
    EXPECT_EQ(zchkspa("x", 1LL << 40), 1);
}

// A file saved whole: it replaces the old one (through a link, keeping the link and
// the permissions) or is added to it only when every line is written; a save that is
// not finished leaves the old file as it was and nothing beside it.
TEST_F(FileOps, SavedFileReplacesTheOldOneOnlyWhenComplete)
{
    dir.write("f", "old\n");
    // An unusual mode, so that permissions carried over from the old file differ from those a new
    // file would commonly get.
    chmod(at("f").c_str(), 0640);
    symlink("f", at("ln").c_str());
    // Lists what is in the test directory, to show whether an unfinished save leaves a file
    // behind.
    auto names = [&] {
        std::string all;
        for (const auto &e : std::filesystem::directory_iterator(base))
            all += e.path().filename().string() + " ";
        return all;
    };
    {
        zwhole w;
        ASSERT_EQ(zwopen(w, "ln", 0), 0);
        EXPECT_EQ(zwputl(w, "a"), 0);
        EXPECT_EQ(dir.read("f"), "old\n");   // not yet
        EXPECT_EQ(zwputl(w, "b"), 0);
        // This is the step that puts the new text in place; until then readers see the old file.
        EXPECT_EQ(zwclose(w), 0);
    }
    EXPECT_EQ(dir.read("f"), "a\nb\n");
    EXPECT_EQ(islink("ln"), 1);
    struct stat st;
    ASSERT_EQ(stat(at("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    {
        zwhole w;
        ASSERT_EQ(zwopen(w, "f", 1), 0);
        EXPECT_EQ(zwputl(w, "c"), 0);
        EXPECT_EQ(zwclose(w), 0);
    }
    EXPECT_EQ(dir.read("f"), "a\nb\nc\n");
    // Tries both modes, replace and append, on a file that exists and on one that does not.
    for (int append = 0; append < 2; append++) {
        for (const char *name : {"f", "new"}) {
            zwhole w;   // left unfinished, as by an interrupt
            ASSERT_EQ(zwopen(w, name, append), 0);
            EXPECT_EQ(zwputl(w, "lost"), 0);
            // Pushes the line out of the stdio buffer. Otherwise the old file might look unchanged
            // merely because nothing had been written yet.
            std::fflush(w.fp);
        }
    }
    EXPECT_EQ(dir.read("f"), "a\nb\nc\n");
    // The directory may be read in any order, so the lengths are compared; a file left behind
    // would make the text longer.
    EXPECT_EQ(names().size(), std::string("f ln ").size()) << names();
    struct stat full;
    // This device, which refuses each write as if the disk were full, is not on every system.
    if (lstat("/dev/full", &full) == 0 && S_ISCHR(full.st_mode)) {
        zwhole w;
        ASSERT_EQ(zwopen(w, "/dev/full", 0), 0);   // a device is written in place
        // The result is not checked, since buffered output may report the full device no sooner
        // than the close.
        zwputl(w, "x");
        EXPECT_EQ(zwclose(w), -1);
        EXPECT_EQ(errno, ENOSPC);
    }
    zwhole w;
    EXPECT_EQ(zwopen(w, "nodir/x", 0), -1);
    // Closing after a failed open reports failure as well, so a caller that checks just the close
    // still learns of it.
    EXPECT_EQ(zwclose(w), -1);
}

// An anonymous guest of the service may read but not delete, rename, copy, make or
// remove directories, change permissions or print.
TEST_F(FileOps, GuestsMayNotChangeFiles)
{
    dir.write("a", "A");
    mkdir("d", 0755);
    chmod(at("a").c_str(), 0644);
    inserver = 1;
    isguest = 1;
    fileattr fa{};
    // Arrays rather than literals, because the attribute values are pointers to writable
    // characters.
    char perms[] = "777", sysid[] = "U1";
    fa.lprotect = {3, perms};
    fa.systemid = {2, sysid};
    // The calls run while the table is being filled, one after another, so the loop below merely
    // compares results. The delete comes first and has to fail, or the later rows would have no
    // file to act on.
    struct {
        const char *what;
        int got, refused;
    } cases[] = {
        {"delete", zdelet("a"), -1},
        {"rename", zrename("a", "b"), -1},
        {"copy", zcopy("a", "c"), -4},
        {"make directory", zmkdir("e/f/"), -1},
        {"remove directory", zrmdir("d"), -1},
        {"change permissions", zsetperm("a", 0777), 0},
        {"print", zprint("", "a"), -2},
        {"received permissions", zstime("a", &fa, 0), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.refused) << c.what;
    EXPECT_EQ(dir.read("a"), "A");
    EXPECT_FALSE(exists("b"));
    EXPECT_FALSE(exists("c"));
    EXPECT_FALSE(exists("e"));
    EXPECT_TRUE(exists("d"));
    struct stat st;
    ASSERT_EQ(stat(at("a").c_str(), &st), 0);
    // Both zsetperm and zstime were asked for 777. zstime returns 0 although it applies nothing,
    // so the mode on disk is what shows the refusal.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_GE(zchki("a"), 0);   // reading is allowed

    // Files the service writes for a guest get the guest permissions.
    ASSERT_EQ(zopeno(ZOFILE, "received", nullptr, nullptr), 1);
    // The same guest opens a second file on another channel, to show that the guest permissions
    // depend on the channel.
    ASSERT_EQ(zopeno(ZRFILE, "readfile", nullptr, nullptr), 1);
    zclose(ZOFILE);
    zclose(ZRFILE);
    ASSERT_EQ(stat(at("received").c_str(), &st), 0);
    // 040 is read permission for the group and nothing for the owner or others.
    EXPECT_EQ(st.st_mode & 0777, 040u);
    ASSERT_EQ(stat(at("readfile").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0777, 040u);
}

// Setting a root also moves into it and makes it the home directory. A later root has to lie
// inside the present one: other is refused with -5 and leaves r in force, while in is taken
// relative to r and accepted.
TEST_F(FileOps, SettingARootOnlyNarrowsIt)
{
    mkdir("r", 0755);
    mkdir("r/in", 0755);
    mkdir("other", 0755);
    EXPECT_EQ(zgetroot(), nullptr);
    EXPECT_EQ(zsetroot(""), -1);
    EXPECT_EQ(zsetroot("nowhere"), -2);
    ASSERT_EQ(zsetroot("r"), 1);
    // The stored root ends in a slash, so a sibling whose name merely begins the same does not
    // match it as a prefix. qzrootset holds the length of this text.
    EXPECT_EQ(std::string(zgetroot()), at("r/"));
    EXPECT_EQ(qzrootset, (int)at("r/").size());
    EXPECT_EQ(std::string(zgtdir()), at("r"));
    EXPECT_EQ(std::string(zhome()), at("r/"));
    EXPECT_EQ(zsetroot(at("other").c_str()), -5);
    EXPECT_EQ(std::string(zgetroot()), at("r/"));
    EXPECT_EQ(zsetroot("in"), 1);
    EXPECT_EQ(std::string(zgetroot()), at("r/in/"));
}

// With a root set, every operation that would reach outside it, through "..",
// an absolute name or a symbolic link, is refused and marks the refusal.
TEST_F(FileOps, RootConfinesEveryOperation)
{
    mkdir("root", 0755);
    mkdir("root/sub", 0755);
    mkdir("outside", 0755);
    // Begins with the same letters as root, to catch a comparison that stops at the prefix.
    mkdir("rootx", 0755);
    dir.write("root/a.txt", "in");
    dir.write("root/sub/b.txt", "in");
    dir.write("outside/secret.txt", "out");
    dir.write("rootx/x.txt", "out");
    symlink(at("outside").c_str(), at("root/link_out").c_str());
    symlink("sub", at("root/link_in").c_str());
    // The target does not exist yet, so opening the link for writing would create a file outside.
    symlink("../outside/newfile", at("root/dangling_out").c_str());
    symlink("../outside/secret.txt", at("root/file_out").c_str());
    mkdir("root/d1", 0755);
    mkdir("root/d1/d2", 0755);
    // By spelling, d1/d2/up/.. stays deep inside the root; followed through the link it is the
    // parent of the root.
    symlink(at("root").c_str(), at("root/d1/d2/up").c_str());   // inside, but pointing at the top
    mkdir("root/drop", 0755);
    // Copying a.txt into drop ends at this name, so the final target has to be checked and not
    // just the directory.
    symlink("../../outside/secret.txt", at("root/drop/a.txt").c_str());
    ASSERT_EQ(zsetroot("root"), 1);
    const std::string out = at("outside");

    struct Case {
        const char *what;
        // Held as a function so that the call waits for the loop, after qzrooterr has been
        // cleared; otherwise the marks of different rows would mix.
        std::function<bool()> allowed;
        bool expect;
    };
    // Links are followed before dot-dot is applied. link_out/../root/a.txt goes to outside, up to
    // its parent and back into root, so it is allowed, while link_out/../rootx/x.txt ends beside
    // the root and is refused.
    const Case cases[] = {
        {"root itself", [&] { return zinroot(at("root").c_str()) == 1; }, true},
        {"file inside", [&] { return zinroot("a.txt") == 1; }, true},
        {"new name inside", [&] { return zinroot("new") == 1; }, true},
        {"link to inside", [&] { return zinroot("link_in/b.txt") == 1; }, true},
        {"dot-dot staying in", [&] { return zinroot("sub/../a.txt") == 1; }, true},
        {"dot-dot out", [&] { return zinroot("../outside/secret.txt") == 1; }, false},
        {"dot-dot to the parent", [&] { return zinroot("..") == 1; }, false},
        {"absolute outside", [&] { return zinroot((out + "/secret.txt").c_str()) == 1; }, false},
        {"sibling with the root as prefix", [&] { return zinroot(at("rootx/x.txt").c_str()) == 1; }, false},
        {"link out", [&] { return zinroot("link_out/secret.txt") == 1; }, false},
        {"link out, then dot-dot", [&] { return zinroot("link_out/../root/a.txt") == 1; }, true},
        {"link out, dot-dot past it", [&] { return zinroot("link_out/../rootx/x.txt") == 1; }, false},
        {"dangling link out", [&] { return zinroot("dangling_out") == 1; }, false},
        {"new name below a link out", [&] { return zinroot("link_out/new") == 1; }, false},
        {"open for reading", [&] { return zopeni(ZRFILE, "file_out") == 1; }, false},
        {"open for writing", [&] { return zopeno(ZWFILE, "dangling_out", nullptr, nullptr) == 1; }, false},
        {"open for writing below a link", [&] { return zopeno(ZWFILE, "link_out/new", nullptr, nullptr) == 1; }, false},
        {"open inside", [&] { bool ok = zopeni(ZRFILE, "a.txt") == 1; zclose(ZRFILE); return ok; }, true},
        {"read check", [&] { return zchki("file_out") >= 0; }, false},
        {"write check", [&] { return zchko("../outside/x") == 0; }, false},
        {"delete", [&] { return zdelet("link_out/secret.txt") == 0; }, false},
        {"rename out", [&] { return zrename("a.txt", "../outside/a.txt") == 0; }, false},
        {"rename in", [&] { return zrename((out + "/secret.txt").c_str(), "stolen") == 0; }, false},
        {"copy out", [&] { return zcopy("a.txt", "link_out/copy") == 0; }, false},
        {"save through a link out", [&] { zwhole w; return zwopen(w, "file_out", 0) == 0; }, false},
        {"save below a link out", [&] { zwhole w; return zwopen(w, "link_out/new", 1) == 0; }, false},
        {"copy in", [&] { return zcopy("file_out", "copy") == 0; }, false},
        {"copy into a directory onto a link out", [&] { return zcopy("a.txt", "drop") == 0; }, false},
        {"change permissions", [&] { return zsetperm("file_out", 0666) == 1; }, false},
        {"change permissions by name", [&] { return zsetperm((out + "/secret.txt").c_str(), 0666) == 1; }, false},
        {"make directory", [&] { return zmkdir("link_out/newdir/") >= 0; }, false},
        {"remove directory", [&] { return zrmdir(out.c_str()) == 0; }, false},
        {"change directory up", [&] { return zchdir("..") == 1; }, false},
        {"change directory through link", [&] { return zchdir("link_out") == 1; }, false},
        {"listing outside", [&] { return nzxpand("../outside/*", 0) > 0; }, false},
        {"listing through link", [&] { return nzxpand("link_out/*", 0) > 0; }, false},
        {"literal name through link", [&] { return nzxpand("link_out/secret.txt", 0) > 0; }, false},
        {"listing up past the root through a link", [&] { return nzxpand("d1/d2/u*/../*", 0) > 0; }, false},
        {"literal name up past the root through a link", [&] { return nzxpand("d1/d2/u*/../outside", 0) > 0; }, false},
    };
    for (const auto &c : cases) {
        // The mark stays set after a refusal, so it is cleared to prove that this row sets it
        // itself.
        qzrooterr = 0;
        bool got = c.allowed();
        EXPECT_EQ(got, c.expect) << c.what;
        if (!c.expect) {
            EXPECT_EQ(qzrooterr, 1) << c.what;
        }
    }
    // A call may report failure and still have changed something, so the outside directory is
    // examined as well.
    EXPECT_EQ(dir.read("outside/secret.txt"), "out");
    struct stat sst;
    ASSERT_EQ(stat(at("outside/secret.txt").c_str(), &sst), 0);
    EXPECT_NE(sst.st_mode & 0777, 0666u);
    EXPECT_FALSE(exists("outside/newfile"));
    EXPECT_FALSE(exists("outside/new"));
    EXPECT_FALSE(exists("outside/a.txt"));
    EXPECT_FALSE(exists("outside/copy"));
    EXPECT_FALSE(exists("outside/newdir"));
    EXPECT_FALSE(exists("root/stolen"));
    // The refused directory changes must also leave the current directory where it was.
    EXPECT_EQ(std::string(zgtdir()), at("root"));

    // A pattern whose directory part matches the link out does not reach through it.
    EXPECT_EQ(nzxpand("*/secret.txt", 0), 0);
    // Three names match this pattern, link_out, dangling_out and file_out, and each leads outside,
    // so none is listed.
    EXPECT_EQ(nzxpand("*_out", 0), 0);

    // A recursive listing inside the root neither lists nor enters the link out.
    int n = nzxpand("*", ZX_RECURSE);
    ASSERT_GT(n, 0);
    char name[QZ_MAXPATH + 1];
    std::string all;
    // Collects the names of the last expansion one at a time until znext has no more.
    while (znext(name) > 0)
        all += std::string(name) + " ";
    EXPECT_EQ(all.find("secret"), std::string::npos) << all;
    // A link that stays inside the root is entered, so the same file is listed both through
    // link_in and under sub.
    EXPECT_NE(all.find("link_in/b.txt"), std::string::npos) << all;
    EXPECT_NE(all.find("sub/b.txt"), std::string::npos) << all;
}

}  // namespace
