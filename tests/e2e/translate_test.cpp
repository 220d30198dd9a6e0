// TRANSLATE as a user runs it: files converted between file character sets in both
// directions, checked against iconv; the fallbacks for characters a set lacks, the marks
// for broken input, and the command's messages.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <sys/stat.h>

using namespace qztest;

namespace {

// The text converted by iconv; "" when iconv refuses it.
std::string iconv_conv(const std::string &text, const char *from, const char *to)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1)
        return "";
    std::string in = text, out(text.size() * 4 + 16, '\0');
    char *ip = in.data(), *op = out.data();
    size_t il = in.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == (size_t)-1)
        return "";
    out.resize(out.size() - ol);
    return out;
}

// Runs one TRANSLATE in d on file "in" and returns what it wrote to "out".
std::string translate(const TempDir &d, const std::string &input, const char *from, const char *to,
                      std::string *shown = nullptr)
{
    d.write("in", input);
    RunOptions o;
    o.cwd = d.path;
    o.home = d.path;
    o.input = std::string("translate in ") + from + " " + to + " out\nexit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "") << r.err;
    if (shown)
        *shown = r.out;
    return d.read("out");
}

struct RoundTrip {
    const char *name;
    const char *keyword;   // the file set
    const char *iconv;     // the same set for iconv
    const char *text;      // UTF-8 text the set holds
};
void PrintTo(const RoundTrip &c, std::ostream *os) { *os << c.name; }

class TranslateBothWays : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(TranslateBothWays, ToUtf8AndBackAsIconvDoes)
{
    const RoundTrip &c = GetParam();
    TempDir d;
    std::string native = iconv_conv(c.text, "UTF-8", c.iconv);
    ASSERT_FALSE(native.empty());
    std::string shown;
    EXPECT_EQ(translate(d, native, c.keyword, "utf8", &shown), c.text);
    EXPECT_NE(shown.find(std::string(" in (") + c.keyword + ") => out (utf8)"), std::string::npos) << shown;
    EXPECT_EQ(translate(d, c.text, "utf8", c.keyword), native);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, TranslateBothWays,
    ::testing::Values(
        RoundTrip{"Latin1", "latin1-iso", "ISO-8859-1", "Gr\xc3\xbc\xc3\x9f" "e, caf\xc3\xa9\r\nna\xc3\xafve\n"},
        RoundTrip{"Latin9", "latin9-iso", "ISO-8859-15", "\xe2\x82\xac 5, \xc5\x93uvre\n"},
        RoundTrip{"Cyrillic", "cyrillic-iso", "ISO-8859-5", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xd0\xbc\xd0\xb8\xd1\x80\n"},
        RoundTrip{"Koi8R", "koi8r", "KOI8-R", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\n"},
        RoundTrip{"Cp1252", "cp1252", "CP1252", "\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\xa6 caf\xc3\xa9\n"},
        RoundTrip{"ShiftJis", "shift-jis-kanji", "SHIFT_JIS", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e "
                                                               "\xef\xbd\xb1\xef\xbd\xb2 ABC\n"},
        RoundTrip{"EucJp", "euc-jp", "EUC-JP", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e "
                                               "\xef\xbd\xb1\xef\xbd\xb2 ABC\n"}),
    [](const ::testing::TestParamInfo<RoundTrip> &i) { return std::string(i.param.name); });

// One conversion and its exact result.
struct Exact {
    const char *name;
    std::string input;
    const char *from, *to;
    std::string output;
};
void PrintTo(const Exact &c, std::ostream *os) { *os << c.name; }

class TranslateExactly : public ::testing::TestWithParam<Exact> {};

TEST_P(TranslateExactly, WritesTheseBytes)
{
    const Exact &c = GetParam();
    TempDir d;
    EXPECT_EQ(translate(d, c.input, c.from, c.to), c.output);
}

const std::string kBomLE = "\xff\xfe", kBomBE = "\xfe\xff";

INSTANTIATE_TEST_SUITE_P(
    Streams, TranslateExactly,
    ::testing::Values(
        // UCS-2 out: a byte-order mark, then the host's order (little-endian here)
        Exact{"Utf8ToUcs2HasMarkAndHostOrder", "A\xc3\xa9\n", "utf8", "ucs2",
              kBomLE + std::string("A\0\xe9\0\n\0", 6)},
        Exact{"Ucs2BigEndianWithMark", kBomBE + std::string("\0A\0\xe9\0\n", 6), "ucs2", "utf8",
              "A\xc3\xa9\n"},
        Exact{"Ucs2LittleEndianWithMark", kBomLE + std::string("A\0\xe9\0\n\0", 6), "ucs2", "utf8",
              "A\xc3\xa9\n"},
        Exact{"Ucs2WithoutMarkIsHostOrder", std::string("A\0\xe9\0", 4), "ucs2", "latin1-iso",
              "A\xe9"},
        Exact{"Ucs2ToUcs2IsReencoded", kBomBE + std::string("\0A", 2), "ucs2", "ucs2",
              kBomLE + std::string("A\0", 2)},
        // line ends pass as they are; the Unicode line separator becomes the local one
        Exact{"CrLfKept", "a\r\nb\n", "utf8", "latin1-iso", "a\r\nb\n"},
        Exact{"LineSeparatorBecomesLf", "a\xe2\x80\xa8" "b", "utf8", "latin1-iso", "a\nb"},
        Exact{"SameSetCopiesBytes", "\x80\x81\xff", "latin1-iso", "latin1-iso", "\x80\x81\xff"},
        // characters the target lacks
        Exact{"LatinToAsciiQuestionMark", "caf\xc3\xa9 \xe2\x80\x9cok\xe2\x80\x9d", "utf8", "ascii",
              "caf? \"ok\""},
        Exact{"CurrencySignNotInLatin9", "\xc2\xa4\xe2\x82\xac", "utf8", "latin9-iso", "?\xa4"},
        Exact{"LatinLetterNotInKoi8R", "\xc3\xa9\xd0\xb0", "utf8", "koi8r", "?\xc1"},
        Exact{"LatinLetterNotInKoi8U", "\xc3\x80\xd1\x94", "utf8", "koi8u", "?\xa4"},
        Exact{"KanjiNotInLatin1", "\xe6\x97\xa5" "A", "utf8", "latin1-iso", "?A"},
        Exact{"LatinNotInShiftJis", "\xc3\xa9" "A", "utf8", "shift-jis-kanji", "?A"},
        Exact{"DecMultinationalLacksYDiaeresis", "\xc3\xbf", "utf8", "dec-multinational", "?"},
        Exact{"PcCodePageSubstitute", "\xd0\x96", "utf8", "cp437", "\x13"},
        // broken input: the mark, and nothing after it lost
        Exact{"TruncatedUtf8", "\xc3" "A", "utf8", "latin1-iso", "?A"},
        Exact{"OverlongSlash", "\xc0\xaf" "x", "utf8", "ucs2", kBomLE + std::string("\xfd\xffx\0", 4)},
        Exact{"OverlongNul", "\xc0\x80" "x", "utf8", "latin1-iso", "?x"},
        Exact{"LoneSurrogateUtf8", "\xed\xa0\x80" "x", "utf8", "latin1-iso", "?x"},
        Exact{"LoneSurrogateUcs2", kBomBE + std::string("\xd8\x00\0x", 4), "ucs2", "utf8",
              "\xef\xbf\xbd" "x"},
        Exact{"Utf8EndsInsideACharacter", "ab\xe6\x97", "utf8", "latin1-iso", "ab?"},
        Exact{"ShiftJisEndsAfterLeadByte", "A\x88", "shift-jis-kanji", "utf8", "A\xef\xbf\xbd"},
        Exact{"EucPairBrokenByAscii", "\xb0" "A", "euc-jp", "utf8", "\xef\xbf\xbd" "A"},
        Exact{"EucByteStartingNoPair", "x\x8f\xb0\xa1\xa4\xa2\n", "euc-jp", "utf8",
              "x\xef\xbf\xbd\xe4\xba\x9c\xe3\x81\x82\n"},
        Exact{"EucPairBrokenByKatakanaShift", "\xb0\x8e\xb1", "euc-jp", "utf8",
              "\xef\xbf\xbd\xef\xbd\xb1"},
        Exact{"Jis7PairBrokenByLineEnd", "\x1b$B0\n\x1b(BA", "jis7-kanji", "utf8", "\xef\xbf\xbd\nA"},
        Exact{"Jis7Kanji", "\x1b$B0!\x1b(BA", "jis7-kanji", "utf8", "\xe4\xba\x9c" "A"},
        Exact{"ToJis7", "\xe4\xba\x9c" "A", "utf8", "jis7-kanji", "\x1b$B0!\x1b(JA"}),
    [](const ::testing::TestParamInfo<Exact> &i) { return std::string(i.param.name); });

// The messages of a conversion that cannot be done.
TEST(TranslateRefuses, MissingFileUnknownSetAndUnwritableOutput)
{
    TempDir d;
    d.write("a.txt", "x\n");
    d.write("b.txt", "y\n");
    d.write("one", "z\n");
    struct {
        const char *cmd, *msg;
    } cases[] = {
        {"translate", "?Name of an existing file"},
        {"translate nosuch.txt latin1-iso utf8 out", "?File not found - nosuch.txt"},
        {"translate a.txt nosuchset utf8 out", "?No keywords match - nosuchset"},
        {"translate a.txt latin1-iso utf8 nodir/out", "?Can't open output file nodir/out"},
        {"translate a.txt latin1-iso utf8 /dev/full", "?File output error: No space left on device"},
        {"translate *.txt latin1-iso utf8 one", "?A single file please"},
    };
    for (const auto &c : cases) {
        RunOptions o;
        o.cwd = d.path;
        o.home = d.path;
        o.input = std::string(c.cmd) + "\nexit\n";
        RunResult r = run(o);
        EXPECT_EQ(problems(r), "");
        EXPECT_TRUE(has_line(all_lines(r), c.msg)) << c.cmd << ":\n" << r.out << r.err;
    }
    EXPECT_EQ(d.read("one"), "z\n");   // the refused group touched nothing
}

// An input that fails before its end (this one cannot be read at all) fails the command
// with the system's reason, on each path a conversion takes: the whole-file converter,
// the character streams, and a plain copy.
TEST(TranslateRefuses, AnInputThatCannotBeReadFails)
{
    for (const char *sets : {"latin1-iso utf8", "ucs2 utf8", "latin1-iso latin1-iso"}) {
        TempDir d;
        d.write("s.qz", std::string("translate /proc/self/mem ") + sets +
                            " out\necho status \\v(status)\nexit\n");
        RunOptions o;
        o.cwd = d.path;
        o.home = d.path;
        o.args = {d.file("s.qz")};
        RunResult r = run(o);
        auto ls = all_lines(r);
        EXPECT_TRUE(has_line(ls, "?File input error: Input/output error")) << sets << ":\n" << r.out;
        EXPECT_TRUE(has_line(ls, "status 1")) << sets << ":\n" << r.out;
    }
}

// Several files into a directory, each under its own name.
TEST(TranslateGroup, IntoADirectory)
{
    TempDir d;
    d.write("a.txt", "caf\xe9\n");
    d.write("b.txt", "na\xefve\n");
    RunOptions o;
    o.cwd = d.path;
    o.home = d.path;
    (void)mkdir(d.file("outdir").c_str(), 0755);
    o.input = "translate *.txt latin1-iso utf8 outdir\nexit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(d.read("outdir/a.txt"), "caf\xc3\xa9\n");
    EXPECT_EQ(d.read("outdir/b.txt"), "na\xc3\xafve\n");
}

}   // namespace
