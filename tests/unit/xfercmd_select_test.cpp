// File selection and content classification: what a file's bytes say it is, name
// patterns with backup suffixes and case, and the selection switches.
#include <gtest/gtest.h>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include "interp/commands.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/files.h"
#include "tests/support/harness.h"
#include "xfercmd/xfer.h"

namespace {

// Writes small files with chosen bytes, sizes and times into a temporary directory and checks what
// scanfile, matchname and fileselect decide about them. The content cases are built from helpers
// that repeat a string or put a NUL after each byte, which turns ASCII into little-endian UTF-16.
// Several decisions depend on process-wide switches such as eofmethod, binary, filepeek, patterns
// and xfiletype, so the tests set those they need and put them back for the next one.
std::string utf16le(const std::string &s)
{
    std::string o;
    for (char c : s) {
        o += c;
        o += '\0';
    }
    return o;
}

std::string rep(const std::string &s, int n)
{
    std::string o;
    for (int i = 0; i < n; i++)
        o += s;
    return o;
}

// In these cases result 0 is plain ASCII, 1 is Latin-1 text, 2 is UTF-8, 3 is UTF-16, 5 is binary
// and -1 means no classification by scanning. For result 3 the flag gives the byte order, 1 for
// little-endian and 0 for big-endian.
struct ScanCase {
    const char *name;
    std::string content;
    int result, flag;
    int eof;   // eofmethod
};

class Scan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scan, Classifies)
{
    const ScanCase &c = GetParam();
    qztest::TempDir dir;
    dir.write("f", c.content);
    eofmethod = c.eof;
    binary = 0;
    // No compared case expects -99, so a flag that scanfile fails to set shows up as a mismatch.
    // Cases with a negative result carry -99 too, but their flag is not compared.
    int flag = -99;
    EXPECT_EQ(scanfile(dir.file("f").c_str(), &flag, 49152), c.result);
    if (c.result >= 0 && c.result != 4) {
        EXPECT_EQ(flag, c.flag);
    }
    eofmethod = 0;
}

// The last literal is split because e is a hexadecimal digit: written together, the escape would
// run on and take it in as part of the character code.
const std::string latin1 = rep("Caf\xe9 cr\xe8me br\xfbl\xe9" "e\r\n", 20);

// Some cases come in pairs that differ in one thing. The same bytes after Ctrl-Z are ignored with
// eofmethod 1 and make the file binary with 0, and a PDF header ended by CR stops the scan while
// one ended by LF is scanned as text. Contents with an embedded NUL are given an explicit length,
// since a literal alone would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Contents, Scan,
    ::testing::Values(
        ScanCase{"empty", "", -1, -99, 0},
        ScanCase{"three_letters", "abc", 0, 0, 0},   // through the small-file UCS-2 rule
        ScanCase{"ascii_text", rep("hello world\n", 40), 0, -1, 0},
        ScanCase{"utf16le_bom", "\xff\xfe" + utf16le("hi"), 3, 1, 0},
        ScanCase{"utf16be_bom", std::string("\xfe\xff\0h", 4), 3, 0, 0},
        ScanCase{"utf16le_no_bom", utf16le(rep("plain text\n", 20)), 3, 1, 0},
        ScanCase{"utf8_bom", "\xef\xbb\xbfhi", 2, -1, 0},
        ScanCase{"utf8", rep("na\xc3\xafve caf\xc3\xa9\n", 20), 2, -1, 0},
        ScanCase{"latin1_crlf", latin1, 1, 0, 0},
        ScanCase{"latin1_with_nul", latin1 + std::string(1, '\0') + latin1, 5, -1, 0},
        ScanCase{"ctrl_z_ends_text", rep("text\n", 30) + "\x1a\x01\x02\x03", 0, -1, 1},
        ScanCase{"controls_without_ctrl_z_mark", rep("text\n", 30) + "\x1a\x01\x02\x03", 5, -1, 0},
        ScanCase{"nul_run", rep("ab", 50) + std::string(3, '\0') + "cd", 5, -1, 0},
        ScanCase{"pdf_with_cr", "%PDF-1.4\r%rest of it", -1, -99, 0},
        ScanCase{"pdf_with_lf_is_scanned", "%PDF-1.4\n%rest of it and more text\n", 0, -1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScanSpecial, PrinterLanguageSetsBinaryMode)
{
    qztest::TempDir dir;
    dir.write("p.ps", "%!PS-Adobe-3.0\n");
    binary = 0;
    EXPECT_EQ(scanfile(dir.file("p.ps").c_str(), nullptr, -1), -1);
    EXPECT_EQ(binary, 1);
    binary = 0;
}

TEST(ScanSpecial, NotAFileSourceAndByName)
{
    qztest::TempDir dir;
    dir.write("f", "abc");
    // The file exists and holds text, so the -1 comes from pipesend alone.
    pipesend = 1;
    EXPECT_EQ(scanfile(dir.file("f").c_str(), nullptr, -1), -1);
    pipesend = 0;
    initpat();
    filepeek = 0;   // by name
    // The test creates no file under these names; with filepeek off the pattern lists decide,
    // giving 4 for a text name, 5 for a binary one and -1 for neither.
    EXPECT_EQ(scanfile("notes.txt", nullptr, -1), 4);
    EXPECT_EQ(scanfile("x.zip", nullptr, -1), 5);
    EXPECT_EQ(scanfile("x.unknown", nullptr, -1), -1);
    filepeek = 1;
}

TEST(PatternNames, BackupsCaseAndRows)
{
    // matchname answers 0 for text, 1 for binary, -1 for no match and -2 when both lists match. A
    // backup suffix is dropped first: "notes.txt.~3~" is judged as "notes.txt", while "a.~3~"
    // leaves "a", which matches nothing. An all-capitals name matches the lower-case patterns, a
    // mixed-case one does not.
    initpat();
    EXPECT_EQ(matchname("notes.txt", 1, 0), 0);
    EXPECT_EQ(matchname("notes.txt.~3~", 1, 0), 0);
    EXPECT_EQ(matchname("a.~3~", 1, 0), -1);
    EXPECT_EQ(matchname("dir/prog.tar.gz", 1, 0), 1);
    EXPECT_EQ(matchname("README.TXT", 1, 0), 0);
    EXPECT_EQ(matchname("NOTES.Txt", 1, 0), -1);
    EXPECT_EQ(matchname(".x.gz", 1, 0), -2);    // ".*" is text, "*.gz" binary
    EXPECT_EQ(matchname("lib.a", 0, 10), 0);    // a built-in row
    // With the second argument 0 the third picks the row, so the same name is text in row 10 and
    // binary in row 1.
    EXPECT_EQ(matchname("lib.a", 0, 1), 1);
    EXPECT_EQ(matchname("x.txt", 0, 11), -1);
    EXPECT_EQ(matchname("", 1, 0), -1);
    int save = patterns;
    patterns = 0;
    EXPECT_EQ(matchname("notes.txt", 1, 0), -1);
    patterns = save;
}

// The longest built-in rows are read to their last pattern: nothing is cut off the end.
TEST(PatternNames, BuiltInRowsReachTheirLastPattern)
{
    EXPECT_EQ(matchname("notes.mac", 0, 1), 0);    // 45th and last of the text row
    EXPECT_EQ(matchname("doc.ps", 0, 1), 1);       // 35th and last of the binary row
    EXPECT_EQ(matchname("d/.hidden", 0, 10), 0);   // "*/.*", last of row 10
    EXPECT_EQ(matchname("notes.mac", 0, 4), -1);   // a shorter row ends before it
}

class Select : public ::testing::Test {
protected:
    void make(const char *n, size_t size, const char *date)
    {
        dir.write(n, std::string(size, 'x'));
        if (date) {
            struct tm t = {};
            strptime(date, "%Y%m%d %H:%M:%S", &t);
            // The date is local time. -1 lets mktime work out whether daylight saving applies; the
            // 0 left by the initializer would claim that it does not and could shift the time by
            // an hour.
            t.tm_isdst = -1;
            struct utimbuf u = {mktime(&t), mktime(&t)};
            utime(dir.file(n).c_str(), &u);
        }
    }
    // Returns 1 when the file is selected and 0 when it is refused. sa is the "after" date, mn the
    // size a file must stay below, mx the size it must exceed, and -1 turns a size limit off.
    int sel(const char *n, const char *sa, int64_t mn, int64_t mx, int nbu = 0, int nx = 0,
            char **x = nullptr)
    {
        return fileselect(dir.file(n).c_str(), sa, nullptr, nullptr, nullptr, mn, mx, nbu, nx, x);
    }
    qztest::TempDir dir;
};

TEST_F(Select, DatesSizesBackupsAndExceptions)
{
    // The limit is strict: a file stamped exactly at the given second is refused, and one a second
    // later is selected.
    make("at", 10, "20240101 00:00:00");
    make("after", 10, "20240101 00:00:01");
    EXPECT_EQ(sel("at", "20240101 00:00:00", -1, -1), 0);
    EXPECT_EQ(sel("after", "20240101 00:00:00", -1, -1), 1);
    make("s100", 100, nullptr);
    make("s99", 99, nullptr);
    make("s101", 101, nullptr);
    EXPECT_EQ(sel("s100", nullptr, 100, -1), 0);   // /SMALLER-THAN:100
    EXPECT_EQ(sel("s99", nullptr, 100, -1), 1);
    EXPECT_EQ(sel("s100", nullptr, -1, 100), 0);   // /LARGER-THAN:100
    EXPECT_EQ(sel("s101", nullptr, -1, 100), 1);
    make("f.txt.~2~", 1, nullptr);
    EXPECT_EQ(sel("f.txt.~2~", nullptr, -1, -1, 1), 0);
    EXPECT_EQ(sel("f.txt.~2~", nullptr, -1, -1, 0), 1);
    char pat[] = "*s9*";
    char *x[] = {pat, nullptr};
    // The list holds one pattern and a null pointer although nx is 64, so the null has to end the
    // search.
    EXPECT_EQ(sel("s99", nullptr, -1, -1, 0, 64, x), 0);
    EXPECT_EQ(sel("s100", nullptr, -1, -1, 0, 64, x), 1);
}

TEST_F(Select, ByContentType)
{
    dir.write("t", "plain text\n");
    // The explicit length of 5 is needed because the data begins with a NUL; without it the string
    // would be empty.
    dir.write("b", std::string("\0\0\0\x01\x02", 5));
    xfiletype = 1;
    EXPECT_EQ(sel("t", nullptr, -1, -1), 0);
    EXPECT_EQ(sel("b", nullptr, -1, -1), 1);
    xfiletype = 0;
    EXPECT_EQ(sel("t", nullptr, -1, -1), 1);
    // -1 switches the type filter off again, so later selections do not depend on content.
    xfiletype = -1;
}

} // namespace
