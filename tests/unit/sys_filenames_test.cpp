// File names: full qualification, "~", the transfer forms both ways in each
// name mode, the confinement of received names, backup names and name comparison.
#include "sys/files.h"
#include "charset/charsets.h"
#include "tests/unit/sys_tempcwd.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks how names are turned into full paths, into the form sent to a peer and back into local
// names, and how free names for backups are found. Tables of names run through zfnqfp, nzltor and
// nzrtol with the mode numbers as extra columns, and the results are compared as text. The backup
// tests use real files, directories and links, since the next number depends on what is already
// there. Expected full paths are built from root, the directory the tests run in.
struct Names : TempCwd {
    // A reference, not a copy, so a value that base gets after construction is seen here too.
    const std::string &root = base;
};

// Returns the text zfnqfp leaves in the buffer, cut at its NUL. The pointer result is dropped, so
// this is for names that are expected to fit.
std::string qualified(const char *name, int size = QZ_MAXPATH)
{
    std::string buf(size + 1, '#');
    zfnqfp(name, size, buf.data());
    return buf.c_str();
}

// An existing directory gets a trailing slash and no last part; a name that does not exist counts
// as a file. Dots are worked out even below missing directories: a/b/../c becomes root/a/c
// although there is no a. The root directory itself fills the buffer with a slash but still
// returns null, so buffer and result are checked separately.
TEST_F(Names, QualificationOfRelativeDotsAndDirectories)
{
    mkdir("d", 0755);
    dir.write("d/f", "x");
    struct Case {
        const char *name;
        std::string full;
        const char *last;   // null: a directory
        bool result;
    } cases[] = {
        {"d", root + "/d/", nullptr, true},
        {"d/f", root + "/d/f", "f", true},
        {"./d/../d/f", root + "/d/f", "f", true},
        {"x", root + "/x", "x", true},
        {".//x", root + "/x", "x", true},
        {"a/b/../c", root + "/a/c", "c", true},
        {"a/./b//c", root + "/a/b/c", "c", true},
        {"/nonexistent-q/../y", "/y", "y", true},
        {"/nonexistent-q/..", "/", nullptr, false},   // the root directory itself
        {"..", root.substr(0, root.rfind('/') + 1), nullptr, true},
    };
    for (const auto &c : cases) {
        char buf[QZ_MAXPATH + 1];
        struct zfnfp *f = zfnqfp(c.name, sizeof buf, buf);
        EXPECT_EQ(std::string(buf), c.full) << c.name;
        EXPECT_EQ(f != nullptr, c.result) << c.name;
        if (f) {
            // The result points into the caller's buffer, so it is good only as long as that
            // buffer is.
            EXPECT_EQ(f->fpath, buf);
            EXPECT_EQ(f->len, (int)c.full.size()) << c.name;
            if (c.last)
                EXPECT_STREQ(f->fname, c.last) << c.name;
            else
                EXPECT_EQ(f->fname, nullptr) << c.name;
        }
    }
    char buf[16];
    EXPECT_EQ(zfnqfp("", sizeof buf, buf), nullptr);
    EXPECT_EQ(zfnqfp(nullptr, sizeof buf, buf), nullptr);
    EXPECT_EQ(zfnqfp("x", sizeof buf, nullptr), nullptr);
}

// A result exactly as long as the buffer does not fit (its NUL would not), and
// nothing is written past the buffer's end.
TEST_F(Names, QualificationRefusesAResultOfTheBufferSize)
{
    dir.write("exists", "x");
    // Both an existing and a missing name are tried, as the limit must hold for either.
    for (const char *name : {"exists", "missing"}) {
        std::string full = root + "/" + name;
        int n = (int)full.size();
        // For a full name of 20 characters, sizes 19 and 20 are refused and 21 is enough, because
        // the NUL needs a byte.
        for (int size : {n - 1, n}) {
            // Eight extra bytes follow the size that zfnqfp is told about; a write past the end
            // would change their # marks.
            std::string buf(size + 8, '#');
            EXPECT_EQ(zfnqfp(name, size, buf.data()), nullptr) << name << " size " << size;
            EXPECT_EQ(buf.substr(size), std::string(8, '#')) << name << " size " << size;
        }
        EXPECT_EQ(qualified(name, n + 1), full) << name;
    }
}

// The expected directory comes from the password database. A tilde counts only at the start of a
// name, and a user who does not exist leaves the name as it was.
TEST_F(Names, TildeExpandsForTheUserOrNamedUsers)
{
    const char *me = whoami();
    ASSERT_NE(me, nullptr);
    struct passwd *pw = getpwnam(me);
    ASSERT_NE(pw, nullptr);
    // Copied at once, because getpwnam may reuse its storage at the next lookup.
    std::string home = pw->pw_dir;
    EXPECT_EQ(std::string(tilde_expand("~/x/y")), home + "/x/y");
    EXPECT_EQ(std::string(tilde_expand("~")), home);
    EXPECT_EQ(std::string(tilde_expand("~/x/y")), home + "/x/y");   // the cached answer
    EXPECT_EQ(std::string(tilde_expand((std::string("~") + me + "/z").c_str())), home + "/z");
    EXPECT_STREQ(tilde_expand("~no-such-user-q/x"), "~no-such-user-q/x");
    EXPECT_STREQ(tilde_expand("plain/~x"), "plain/~x");
    // A home of / already ends in the slash that joins the parts, so a second one must not be
    // expected.
    EXPECT_EQ(qualified("~/nonexistent-q"), home + (home == "/" ? "" : "/") + "nonexistent-q");
    std::string longname = "~/" + std::string(300, 'a');   // an expansion that would be cut short
    EXPECT_EQ(std::string(tilde_expand(longname.c_str())), longname);
}

// Without HOME the home directory falls back to the current one. zstrip sets p to the last part of
// the name, also drops a leading tilde, and gives an empty text for null.
TEST_F(Names, WhereTheUserIs)
{
    EXPECT_EQ(std::string(zgtdir()), root);
    setenv("HOME", "/some/home", 1);
    EXPECT_STREQ(zhome(), "/some/home");
    unsetenv("HOME");
    EXPECT_STREQ(zhome(), ".");
    char *p;
    zstrip("/a/b/c.txt", &p);
    EXPECT_STREQ(p, "c.txt");
    zstrip("~x", &p);
    EXPECT_STREQ(p, "x");
    zstrip(nullptr, &p);
    EXPECT_STREQ(p, "");
}

TEST_F(Names, FullNameForLogsHasNoBlanksOrControls)
{
    getfullname("my file\tx");
    EXPECT_EQ(std::string(fullname), root + "/my_file_x");
}

struct OutCase {
    const char *name;
    // fncnv 0 keeps the characters, 1 gives upper case with a single dot, and -1 keeps case and
    // dots but still replaces blanks. fnspath 0 sends the last part, 1 a relative path without its
    // leading dot parts, and 2 the full path.
    int fncnv, fnspath, max;
    std::string expect;
};

// In mode 1 the last dot stays and earlier ones become underscores, so x.y.z turns into X_Y.Z. A
// leading dot gets an X before it, so that the name does not start with a dot. With a limit of 4,
// abcdefgh becomes ABCD in mode 1 and abc in mode 0.
TEST_F(Names, LocalNamesInTransferFormForEachMode)
{
    const OutCase cases[] = {
        {"/x/y/z.c", 0, 0, 4096, "z.c"},
        {"../../x/y", 0, 1, 4096, "x/y"},
        {"./.././x/y", 0, 1, 4096, "x/y"},
        {"x/y", 0, 2, 4096, root + "/x/y"},
        {"x.y.z", 1, 0, 4096, "X_Y.Z"},
        {"a/b.c/d", 1, 1, 4096, "A/B_C/D"},
        {"dir/my file.tar.gz", 1, 0, 4096, "MY_FILE_TAR.GZ"},
        {".profile", 1, 0, 4096, "X.PROFILE"},
        {"a#b~c", 1, 0, 4096, "AXB-C"},
        {"a\tb*c?", 1, 0, 4096, "AXBXCX"},
        {"my file.tar.gz", -1, 0, 4096, "my_file.tar.gz"},
        {"a#b~c.d", -1, 0, 4096, "a#b-c.d"},
        {".profile", -1, 0, 4096, "X.profile"},
        {"abcdefgh", 1, 0, 4, "ABCD"},
        {"abcdefgh", 0, 0, 4, "abc"},
        {"", 1, 0, 4096, ""},
    };
    for (const auto &c : cases) {
        // language is a global setting that a conversion has to leave as it found it, so it gets a
        // known value before each row and is compared afterwards.
        language = 5;
        char out[QZ_MAXPATH + 2];
        nzltor(c.name, out, c.fncnv, c.fnspath, c.max);
        EXPECT_EQ(std::string(out), c.expect) << c.name << " fncnv " << c.fncnv << " fnspath " << c.fnspath;
        EXPECT_EQ(language, 5) << c.name;
    }
    language = 0;
    char out[QZ_MAXPATH + 2];
    // The short form takes no modes and acts like fncnv 1 with fnspath 0: the directory goes and
    // the rest is converted.
    zltor("d/ab.c", out);
    EXPECT_STREQ(out, "AB.C");
}

struct InCase {
    std::string name;
    // fnrpath 0 keeps the last part, 1 and 4 make the path relative, and 2 keeps an absolute path.
    int fncnv, fnrpath;
    std::string expect;
};

// A name wholly in upper case goes to lower case, while a mixed one such as ReadMe.txt is kept.
// Each part is cut to 255 characters by itself, so a long directory does not swallow the file name
// after it. A name with nothing left becomes NONAME when conversion is on.
TEST_F(Names, ReceivedNamesInLocalFormForEachMode)
{
    const InCase cases[] = {
        {"README.TXT", 1, 0, "readme.txt"},
        {"ReadMe.txt", 1, 0, "ReadMe.txt"},
        {"my file", 1, 0, "my_file"},
        {" \tx y \n", 1, 0, "x_y_"},   // a blank is converted before the trailing controls go
        {"    ", 1, 0, "NONAME"},
        {"", 1, 0, "NONAME"},
        {"/dev/null", 1, 0, "/dev/null"},
        {"/dev/null", 1, 1, "/dev/null"},
        {"/a/b", 0, 0, "b"},
        {"/a/b", 0, 2, "/a/b"},
        {"A/B", 1, 1, "a/b"},
        {std::string(300, 'a') + "/b", 0, 2, std::string(255, 'a') + "/b"},
        {std::string(300, 'a'), 1, 0, std::string(255, 'a')},
    };
    for (const auto &c : cases) {
        char out[QZ_MAXPATH + 1];
        nzrtol(c.name.c_str(), out, c.fncnv, c.fnrpath, sizeof out);
        EXPECT_EQ(std::string(out), c.expect) << c.name << " fncnv " << c.fncnv << " fnrpath " << c.fnrpath;
    }
    char out[QZ_MAXPATH + 1];
    zrtol("X/Y.TXT", out);
    EXPECT_STREQ(out, "y.txt");
}

// Whatever the peer sends, a name received in relative or automatic path mode
// stays below the directory it is received into.
TEST_F(Names, ReceivedNamesNeverLeadOutOfTheDownloadDirectory)
{
    // An absolute name gets a dot in front (/a/b becomes ./a/b), and parts that climb are removed.
    // Conversion drops blanks at the ends, which can bring a slash, a tilde or two dots to the
    // edge of the name, so the outcome must hold after that step as well.
    const InCase cases[] = {
        {"/a/b", 0, 1, "./a/b"},
        {"//etc/passwd", 0, 1, "./etc/passwd"},
        {"../../etc/passwd", 0, 1, "etc/passwd"},
        {"a/../../b", 0, 1, "a/b"},
        {"a/b/..", 0, 4, "a/b"},
        {"~/.profile", 0, 1, "./~/.profile"},   // a "~" of the name is kept, behind "./"
        {"~root/.ssh/keys", 0, 4, "./~root/.ssh/keys"},
        {"~qznouser9", 0, 1, "./~qznouser9"},
        {"/~x", 0, 1, "./~x"},
        {"~root", 0, 0, "root"},   // no path: the last part, one "~" dropped
        {"/..", 0, 1, ""},
        {"..", 1, 1, "NONAME"},
        {"..", 1, 0, "NONAME"},
        {"x/..", 0, 0, ""},
        {"/../x", 1, 4, "./x"},
        // Blanks at the ends are dropped by the conversion, after the path rule.
        {" /etc/passwd", 1, 1, "etc/passwd"},
        {" /etc/passwd", -1, 4, "etc/passwd"},
        {" ../x", -1, 1, "x"},
        {"a/.. ", -1, 1, "a"},
        {".. ", -1, 0, "NONAME"},
        {" ~root", 1, 0, "root"},
        {"x/~root", 0, 0, "root"},
        {"~~root", 1, 0, "root"},
        {"../~", 0, 1, "./~"},
        {"../~~a/b", 0, 4, "./~~a/b"},
        {"\t../~\t", 1, 1, "./~"},
        {"../~../x", 0, 1, "./~../x"},
    };
    for (const auto &c : cases) {
        char out[QZ_MAXPATH + 1];
        nzrtol(c.name.c_str(), out, c.fncnv, c.fnrpath, sizeof out);
        EXPECT_EQ(std::string(out), c.expect) << c.name << " fnrpath " << c.fnrpath;
        std::string got = out;
        // These three checks hold for every row, whatever its expected text says. An empty result
        // passes too, since its first character reads as NUL.
        EXPECT_NE(got[0], '/') << c.name;
        EXPECT_NE(got[0], '~') << c.name;
        // The added slashes let one search find a .. part at the start, in the middle or at the
        // end, without matching a part such as ~.. that merely contains two dots.
        EXPECT_EQ(("/" + got + "/").find("/../"), std::string::npos) << c.name;
    }
}

// The next number is one above the highest in use, not the first gap: with 1 and 7 present it is
// 8. A name that already ends in a backup number is first cut back to its base, so f.~3~ gives
// f.~8~ too.
TEST_F(Names, BackupNamesTakeTheNextFreeNumber)
{
    dir.write("f", "x");
    char *out;
    znewn("f", &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), root + "/f.~1~");
    EXPECT_EQ(qz_znewn, 1);
    dir.write("f.~1~", "1");
    dir.write("f.~7~", "7");
    dir.write("fx.~9~", "other file");
    for (const char *name : {"f", "f.~3~", "f.~~"}) {
        znewn(name, &out);
        ASSERT_NE(out, nullptr) << name;
        EXPECT_EQ(std::string(out), root + "/f.~8~") << name;
        EXPECT_EQ(qz_znewn, 8) << name;
    }
    // Pattern characters in the name match only themselves.
    dir.write("a*b", "x");
    dir.write("a*b.~2~", "x");
    // If the star matched any text, this file would count and the next number would be 6.
    dir.write("axb.~5~", "x");
    znewn("a*b", &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), root + "/a*b.~3~");
    znewn("", &out);
    EXPECT_EQ(out, nullptr);
    znewn(nullptr, &out);
    EXPECT_EQ(out, nullptr);
}

// A number the name listing does not show (a directory has it) is taken all the same:
// the new name and the backup go to the next one, never into or onto what has it.
TEST_F(Names, NewNamesAndBackupsSkipATakenNumber)
{
    dir.write("f", "old");
    ASSERT_EQ(mkdir("f.~1~", 0755), 0);
    char *out = nullptr;
    // f exists, so zmkfree makes an empty file under the next number that is really free. That
    // file then takes 2, which is why the backup below gets 3.
    ASSERT_EQ(zmkfree("f", &out), 0);
    EXPECT_EQ(std::string(out), root + "/f.~2~");
    EXPECT_EQ(dir.read("f.~2~"), "");
    ASSERT_EQ(zbackup("f", &out), 0);
    EXPECT_EQ(std::string(out), root + "/f.~3~");
    EXPECT_EQ(dir.read("f.~3~"), "old");
    EXPECT_NE(access("f", F_OK), 0);
    EXPECT_EQ(zbackup("f", &out), 1) << "nothing left to back up";
    ASSERT_EQ(zmkfree("f", &out), 0) << "a free name is made as it is";
    EXPECT_EQ(std::string(out), "f");
    EXPECT_EQ(dir.read("f"), "");
}

// A link's new and backup names are formed beside the link; the backup moves the link.
TEST_F(Names, NewNamesOfALinkStayBesideTheLink)
{
    ASSERT_EQ(mkdir("out", 0755), 0);
    dir.write("out/victim", "v");
    ASSERT_EQ(symlink("out/victim", "lnk"), 0);
    char *out = nullptr;
    znewn("lnk", &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), root + "/lnk.~1~");
    ASSERT_EQ(zbackup("lnk", &out), 0);
    EXPECT_EQ(std::string(out), root + "/lnk.~1~");
    // lstat looks at the link itself; stat would follow it and report a regular file.
    struct stat st {};
    EXPECT_TRUE(lstat("lnk.~1~", &st) == 0 && S_ISLNK(st.st_mode));
    EXPECT_EQ(access("out/victim.~1~", F_OK), -1);
    EXPECT_EQ(dir.read("out/victim"), "v");
}

// A name longer than a path can be has no backup name: cut, it would be another file's.
TEST_F(Names, BackupOfANameTooLongForAPathIsRefused)
{
    char *out = nullptr;
    std::string name(QZ_MAXPATH + 10, 'n');
    znewn(name.c_str(), &out);
    EXPECT_EQ(out, nullptr);
}

TEST_F(Names, BackupOfALongNameStaysWithinTheNameLimit)
{
    // 250 characters and .~1~ make 254, but a number of three digits would need 256, one more than
    // the limit of 255.
    std::string name(250, 'n');
    dir.write(name, "x");
    char *out;
    znewn(name.c_str(), &out);
    ASSERT_NE(out, nullptr);
    std::string first = out;
    std::string last = first.substr(first.rfind('/') + 1);
    EXPECT_LE(last.size(), 255u);
    EXPECT_EQ(last.substr(last.size() - 4), ".~1~");
    dir.write(last, "backup");
    znewn(name.c_str(), &out);
    ASSERT_NE(out, nullptr);
    std::string second = out;
    // Both backups must share the same shortened stem; otherwise the first would not be found and
    // the count would start again.
    EXPECT_EQ(second.substr(0, second.size() - 4), first.substr(0, first.size() - 4));
    EXPECT_EQ(second.substr(second.size() - 4), ".~2~");
}

// The limit of 255 is for each part of a path. Here the directories alone pass it, and the
// one-letter name must not be shortened for that.
TEST_F(Names, BackupOfAShortNameOnALongPathStaysBesideIt)
{
    const std::string a(200, 'a'), b(200, 'b');
    ASSERT_EQ(mkdir(a.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((a + "/" + b).c_str(), 0755), 0);
    const std::string name = a + "/" + b + "/f";
    dir.write(name, "x");
    char *out;
    znewn(name.c_str(), &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), root + "/" + name + ".~1~");
}

// The comparison is of files, not of spelling: a link equals its target. An empty or null name
// equals nothing.
TEST_F(Names, SameFileThroughLinksAndOtherSpellings)
{
    dir.write("f", "x");
    dir.write("g", "y");
    ASSERT_EQ(symlink("f", "lnk"), 0);
    EXPECT_EQ(zcmpfn("f", (root + "/f").c_str()), 1);
    EXPECT_EQ(zcmpfn("./f", "lnk"), 1);
    EXPECT_EQ(zcmpfn("f", "g"), 0);
    EXPECT_EQ(zcmpfn("f", ""), 0);
    EXPECT_EQ(zcmpfn(nullptr, "f"), 0);
}

}  // namespace
