// Which files a SEND command picks, between two copies: the selection switches
// (dates, sizes, exceptions, backup files, content type), the other sources (a list
// file, several names, an array), and what the sender does with a file once it is sent.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace qztest;

namespace {

// The regular files in a directory, by name.
std::set<std::string> files_in(const std::string &dir)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            struct stat st;
            if (stat((dir + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                names.insert(e->d_name);
        }
        closedir(d);
    }
    return names;
}

void set_mtime(const std::string &path, time_t t)
{
    timespec ts[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), ts, 0), 0) << path;
}

// Seconds since the epoch of a UTC date, for files the selection compares with local
// dates: both copies run with TZ=UTC.
constexpr time_t kOld = 1577880000;   // 2020-01-01 12:00:00
constexpr time_t kNew = 1748779200;   // 2025-06-01 12:00:00

// The sender's files: old.dat and new.dat differ in date, small.dat and big.dat in
// size, bin.dat is binary by its content, a backup copy and a list file.
void sender_files(const TempDir &d)
{
    d.write("old.dat", "old\n");
    d.write("new.dat", "new\n");
    d.write("small.dat", std::string(100, 's'));
    d.write("big.dat", std::string(5000, 'b'));
    std::string bin = random_bytes(3000, 4);
    bin.replace(100, 8, std::string(8, '\0'));
    d.write("bin.dat", bin);
    d.write("notes.dat.~1~", "backup\n");
    d.write("list.txt", "small.dat\nbig.dat\n");
    for (const char *f : {"new.dat", "small.dat", "big.dat", "bin.dat", "notes.dat.~1~"})
        set_mtime(d.file(f), kNew);
    set_mtime(d.file("old.dat"), kOld);
}

struct SelectCase {
    const char *name;
    const char *pre;    // commands the sender gives first, separated by ";", or ""
    const char *send;
    std::set<std::string> arrive;
};

class SendSelects : public testing::TestWithParam<SelectCase> {};

TEST_P(SendSelects, OnlyTheChosenFilesArrive)
{
    const SelectCase &c = GetParam();
    TransferPair p;
    p.renv = {{"TZ", "UTC"}};
    p.senv = {{"TZ", "UTC"}};
    sender_files(p.sdir);
    ASSERT_TRUE(p.start());
    for (std::string pre = c.pre; !pre.empty();) {
        size_t e = pre.find(';');
        p.snd->send(pre.substr(0, e) + "\r");
        ASSERT_TRUE(p.snd->expect(kPrompt));
        pre = e == std::string::npos ? "" : pre.substr(e + 1);
    }
    ASSERT_TRUE(p.run("receive", c.send)) << p.said();
    EXPECT_EQ(files_in(p.rdir.path), c.arrive) << p.said();
    for (const std::string &f : files_in(p.rdir.path))
        if (access(p.sdir.file(f).c_str(), F_OK) == 0)
            EXPECT_EQ(p.rdir.read(f), p.sdir.read(f)) << f;
}

const std::set<std::string> kAllDat = {"old.dat", "new.dat", "small.dat", "big.dat", "bin.dat"};

INSTANTIATE_TEST_SUITE_P(
    Transfer, SendSelects,
    testing::Values(
        SelectCase{"After", "", "send /after:20240101 *.dat", {"new.dat", "small.dat", "big.dat", "bin.dat"}},
        SelectCase{"Since", "", "send /since:20240101 n*.dat", {"new.dat"}},
        SelectCase{"Before", "", "send /before:20240101 *.dat", {"old.dat"}},
        SelectCase{"NotAfterIncludesTheDate", "", "send /not-after:{20200101 12:00:00} *.dat", {"old.dat"}},
        SelectCase{"NotBeforeIncludesTheDate", "", "send /not-before:{20250601 12:00:00} *.dat",
                   {"new.dat", "small.dat", "big.dat", "bin.dat"}},
        SelectCase{"LargerThan", "", "send /larger-than:100 *.dat", {"big.dat", "bin.dat"}},
        SelectCase{"SmallerThan", "", "send /smaller-than:100 *.dat", {"old.dat", "new.dat"}},
        SelectCase{"Except", "", "send /except:b* *.dat", {"old.dat", "new.dat", "small.dat"}},
        SelectCase{"ExceptList", "", "send /except:{{*ld*}{*ig*}} *.dat", {"new.dat", "small.dat", "bin.dat"}},
        SelectCase{"BackupFilesSkipped", "", "send /nobackupfiles *.da*", kAllDat},
        SelectCase{"TypeText", "", "send /type:text *.dat", {"old.dat", "new.dat", "small.dat", "big.dat"}},
        SelectCase{"TypeBinary", "", "send /type:binary *.dat", {"bin.dat"}},
        SelectCase{"ListFile", "", "send /listfile:list.txt", {"small.dat", "big.dat"}},
        SelectCase{"MsendSeveralNames", "", "msend small.dat big.dat o*.dat", {"small.dat", "big.dat", "old.dat"}},
        SelectCase{"MsendWithASwitch", "", "msend /larger-than:100 small.dat big.dat", {"big.dat"}},
        SelectCase{"AsNameTemplate", "", "send o*.dat \\\\v(filename).copy", {"old.dat.copy"}},
        SelectCase{"Array", "declare \\&a[] = one two three", "send /array:a /text", {"_array_a_"}}),
    [](const testing::TestParamInfo<SelectCase> &i) { return std::string(i.param.name); });

// An array arrives as its elements, one line each in text mode.
TEST(Transfer, AnArrayArrivesAsItsElements)
{
    TransferPair p;
    ASSERT_TRUE(p.start());
    p.snd->send("declare \\&a[] = one two three\r");
    ASSERT_TRUE(p.snd->expect(kPrompt));
    ASSERT_TRUE(p.run("receive", "send /text /array:a[2:3] arr.txt")) << p.said();
    EXPECT_EQ(p.rdir.read("arr.txt"), "two\nthree\n");
}

// After a file is sent, MOVE deletes it, /MOVE-TO moves it and /RENAME-TO renames it.
struct AfterCase {
    const char *name;
    const char *send;
    const char *left;   // where the sender's file is afterwards, "" gone
};

class SendAfterwards : public testing::TestWithParam<AfterCase> {};

TEST_P(SendAfterwards, TheSentFileIsDealtWith)
{
    TransferPair p;
    p.sdir.write("a.txt", "text\n");
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.run("receive", GetParam().send)) << p.said();
    EXPECT_EQ(p.rdir.read("a.txt"), "text\n") << p.said();
    std::string left = GetParam().left;
    EXPECT_EQ(access(p.sdir.file("a.txt").c_str(), F_OK) == 0, left == "a.txt");
    if (!left.empty())
        EXPECT_EQ(p.sdir.read(left), "text\n");
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, SendAfterwards,
    testing::Values(AfterCase{"Send", "send a.txt", "a.txt"}, AfterCase{"Move", "move a.txt", ""},
                    AfterCase{"MoveTo", "send /move-to:sent a.txt", "sent/a.txt"},
                    AfterCase{"RenameTo", "send /rename-to:a.old a.txt", "a.old"}),
    [](const testing::TestParamInfo<AfterCase> &i) { return std::string(i.param.name); });

}  // namespace
