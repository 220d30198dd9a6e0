// The file and directory functions through the built program, in a directory of small
// files the test makes: lists of files and directories (plain, recursive, into arrays,
// one name at a time), sizes, dates, permissions, path names, and picture sizes from
// GIF and JPEG files written byte by byte.
#include "tests/support/harness.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>

using namespace qztest;

namespace {

// High byte first, the order JPEG segments use: 640 is 0x0280 and becomes 02 80. Bits above the
// low sixteen are dropped.
std::string be16(unsigned v) { return {char(v >> 8), char(v & 0xff)}; }
// Low byte first, the order the GIF header uses: 480 is 0x01e0 and becomes e0 01.
std::string le16(unsigned v) { return {char(v & 0xff), char(v >> 8)}; }

// Builds just the start of a GIF: six signature bytes, then width and height at offsets 6 and 8.
// The signature is a parameter so that a case can vary its spelling.
std::string gif(const char *sig, unsigned w, unsigned h)
{
    // The explicit length 3 keeps the two zero bytes, which would otherwise end the literal early.
    return std::string(sig) + le16(w) + le16(h) + std::string("\x80\x00\x00", 3) + "rest";
}

// A JPEG start, an application segment, a quantization segment (fill bytes before its
// marker), then a start-of-frame marker of the given code, and the end.
std::string jpeg(unsigned char sof, unsigned w, unsigned h)
{
    std::string j("\xff\xd8", 2);
    // A segment length counts its own two bytes but not the marker, so 14 bytes of data give 16.
    // Change the data and both numbers must follow.
    j += std::string("\xff\xe0", 2) + be16(16) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
    j += std::string("\xff\xff\xff\xdb", 4) + be16(5) + std::string("\0\x01\x02", 3);
    // Height comes before width here, the reverse of the GIF order. The length 17 is 2 for itself,
    // 1 for the precision byte, 4 for the two sizes and 10 for the component data.
    j += std::string("\xff", 1) + char(sof) + be16(17) + '\x08' + be16(h) + be16(w) +
         std::string("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10);
    j += std::string("\xff\xd9", 2);
    return j;
}

struct Case {
    const char *name, *text, *out;   // "$D/" in out stands for the directory, qualified
};

// GoogleTest finds this by argument type and prints the case name where it would otherwise dump
// the bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// A failing function makes its ECHO fail: only the error line is shown.
const Case cases[] = {
    {"files_into_array", "echo \\ffiles(*.txt,&a) \\&a[0] \\&a[1] \\&a[2]\n"
                         "echo [\\fnextfile()] [\\fnextfile()] [\\fnextfile()]\n",
     "2 2 a.txt b.txt\n[a.txt] [b.txt] []\n"},
    {"nextfile_without_list", "echo [\\fnextfile()]\n", "[]\n"},
    {"empty_pattern", "echo \\ffiles() \\ffiles(*.none)\n", "0 0\n"},
    {"bad_array", "echo \\ffiles(*.txt,x)\n", "?<ERROR:ARG_BAD_ARRAY:\\ffiles()>\n"},
    {"recursive_files", "echo \\frfiles(*.txt,&r) \\&r[1] \\&r[2] \\&r[3] \\&r[4]\n",
     "4 a.txt b.txt sub/c.txt sub/deeper/d.txt\n"},
    {"directories",
     "echo \\fdirectories(*) \\frdirectories(*) \\fdir(s*) \\fdirectory(*) \\frdirectories(*,&d) "
     "\\&d[2]\n",
     "1 2 1 1 2 sub/deeper\n"},
    {"dot_files_setting", "echo \\ffiles(*.txt)\nset match dotfile on\necho \\ffiles(*.txt)\n",
     "2\n3\n"},
    {"new_list_restarts", "echo \\ffiles(a*) \\fnextfile() \\ffiles(b*) \\fnextfile()\n",
     "1 a.txt 1 b.txt\n"},
    {"size", "echo \\fsize(a.txt) \\fsize(b.txt) \\fsize(sub/c.txt)\n", "0 11 3\n"},
    {"size_missing", "echo \\fsize(nosuch)\n", "?<ERROR:FILE_NOT_FOUND:\\fsize()>\n"},
    {"size_of_directory", "echo \\fsize(sub)\n", "?<ERROR:FILE_NOT_READABLE:\\fsize()>\n"},
    {"date", "echo \\fdate(b.txt)\n", "20240305 09:07:05\n"},
    {"date_missing", "echo \\fdate(nosuch)\n", "?<ERROR:FILE_NOT_FOUND:\\fdate()>\n"},
    {"permissions", "echo \\fpermissions(b.txt)\n", "100640\n"},
    {"permissions_missing", "echo \\fpermissions(nosuch)\n",
     "?<ERROR:FILE_NOT_FOUND:\\fpermissions()>\n"},
    {"pathname", "echo \\fpathname(a.txt) \\flongpathname(sub) \\fshortpathname(sub/../b.txt)\n",
     "$D/a.txt $D/sub/ $D/b.txt\n"},
    {"basename", "echo \\fbasename(/a/b/c.txt) \\fbasename(c.txt) [\\fbasename(/a/b/)]\n",
     "c.txt c.txt []\n"},
    {"dirname", "echo \\fdirname(/a/b/c.txt) \\fdirname(sub) \\fdirname(a.txt) "
                "\\fdirname(sub/c.txt)\n",
     "/a/b/ $D/sub/ $D/ $D/sub/\n"},
    {"dos2unixpath", "echo \\fdos2unixpath(D:\\\\x\\\\y) \\fdostounixpath(a:b) \\fdos2unixpath(c:)\n",
     "D/x/y a/b c/\n"},
    {"unix2dospath", "echo \\funix2dospath(~/a/b) \\funixtodospath(/x/y) \\funix2dospath(~a)\n",
     "a\\b \\x\\y a\n"},
    {"pictures",
     "echo \\fpictureinfo(wide.jpg) \\fpictureinfo(tall.gif) \\fpictureinfo(old.GIF) "
     "\\fpictureinfo(prog.jpeg) \\fpictureinfo(square.jpg)\n",
     "1 2 1 2 2\n"},
    {"picture_array", "echo \\fpictureinfo(wide.jpg,&p) \\&p[0] \\&p[1] \\&p[2]\n",
     "1 2 640 480\n"},
    {"not_pictures",
     "echo \\fpictureinfo(a.txt) \\fpictureinfo(fake.gif) \\fpictureinfo(fake.jpg) "
     "\\fpictureinfo(nosize.jpg,&q) \\&q[1] \\&q[2] \\fpictureinfo(cut.jpg) "
     "\\fpictureinfo(missing.gif)\n",
     "0 0 0 0 0 0 0 -1\n"},
    {"picture_bad_array", "echo \\fpictureinfo(wide.jpg,q)\n",
     "?<ERROR:ARG_BAD_ARRAY:\\fpictureinfo()>\n"},
};

class FileFunctions : public ::testing::TestWithParam<Case> {
protected:
    TempDir dir;
    // The directory with symbolic links resolved; it replaces "$D" in the expected text, since the
    // path functions are expected to print resolved names.
    std::string real;
    void SetUp() override
    {
        char buf[PATH_MAX];
        ASSERT_TRUE(realpath(dir.path.c_str(), buf));
        real = buf;
        ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir.file("sub/deeper").c_str(), 0755), 0);
        dir.write("a.txt", "");
        dir.write("b.txt", "hello world");
        // Left out of the *.txt count until "set match dotfile on", which raises it from 2 to 3.
        dir.write(".hidden.txt", "x");
        dir.write("sub/c.txt", "abc");
        dir.write("sub/deeper/d.txt", "d");
        dir.write("wide.jpg", jpeg(0xc0, 640, 480));
        dir.write("prog.jpeg", jpeg(0xc2, 480, 640));
        // Equal sides are expected to give 2, the same result as a picture taller than wide.
        dir.write("square.jpg", jpeg(0xc9, 100, 100));
        dir.write("tall.gif", gif("GIF89a", 480, 640));
        dir.write("old.GIF", gif("gif87a", 20, 10));
        dir.write("fake.gif", "GIF90a and more");
        dir.write("fake.jpg", "not a picture");
        std::string nosize = jpeg(0xc0, 1, 1);
        // Keeps the 29 bytes before the frame marker and adds an end marker: a well-formed run of
        // segments that never states a size.
        dir.write("nosize.jpg", nosize.substr(0, nosize.find("\xff\xc0")) + "\xff\xd9");
        // Six bytes from the frame marker on are the marker, the length, the precision and the
        // first half of the height, so the file ends inside the size.
        dir.write("cut.jpg", nosize.substr(0, nosize.find("\xff\xc0") + 6));
        // Set explicitly because the mode of a new file depends on the umask; the permissions case
        // expects exactly 100640.
        ASSERT_EQ(chmod(dir.file("b.txt").c_str(), 0640), 0);
        struct timeval tv[2] = {{1709629625, 0}, {1709629625, 0}};   // 2024-03-05 09:07:05 UTC
        // Must come after the file is written, as a later write would move the modification time
        // that the date case expects.
        ASSERT_EQ(utimes(dir.file("b.txt").c_str(), tv), 0);
    }
};

TEST_P(FileFunctions, Result)
{
    const Case &c = GetParam();
    RunOptions opt;
    opt.cwd = dir.path;
    // Fixes the zone, so that the time set in SetUp prints as 09:07:05 on a machine in any zone.
    opt.env = {{"TZ", "UTC0"}};
    RunResult r = run_script(std::string(c.text) + "exit\n", opt);
    std::string want = c.out;
    // Replaces two characters, "$" and "D", and keeps the slash: "$D/sub/" becomes the real path
    // followed by "/sub/". Each round removes one marker, provided the real path holds none
    // itself.
    for (size_t at; (at = want.find("$D/")) != std::string::npos;)
        want.replace(at, 2, real);
    EXPECT_EQ(problems(r), "");
    // The match is exact, down to blanks and line ends. Cases for failing functions expect their
    // error line here too, in the normal output.
    EXPECT_EQ(r.out, want) << r.err;
}

// The case name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Functions, FileFunctions, ::testing::ValuesIn(cases),
                         [](const auto &i) { return std::string(i.param.name); });

}  // namespace
