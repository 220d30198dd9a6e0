// Debug-log record layouts on channel 4, the hex dump, printable bytes, and the rules
// that close the log or keep records out of it.
#include "core/logs.h"
#include "proto/protocol.h"
#include "sys/files.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <regex>
#include <string>

namespace {

// Opens the debug log on a file of its own temp directory; log() closes it and gives
// what was written.
class CoreDebugLog : public ::testing::Test {
protected:
    qztest::TempDir dir;
    std::string path = dir.file("debug.log");
    void SetUp() override
    {
        ASSERT_EQ(zopeno(ZDFILE, path.c_str(), nullptr, nullptr), 1);
        deblog = 1;
        debok = 1;
        debtim = 0;
        debxlen = 54;
    }
    void TearDown() override
    {
        deblog = 0;
        debok = 1;
        debtim = 0;
        zclose(ZDFILE);
    }
    std::string log()
    {
        deblog = 0;
        zclose(ZDFILE);
        return dir.read("debug.log");
    }
};

struct Rec {
    int type;
    const char *label, *text;
    int64_t n;
    const char *want;
};

TEST_F(CoreDebugLog, RecordLayouts)
{
    const Rec recs[] = {
        {F000, "label", "x", 65, "label[x]=A\n"},
        {F000, "label", "x", 1, "label[x]=^A\n"},
        {F000, "label", "x", 127, "label[x]=^?\n"},
        {F000, "label", "x", -1, "label[x]=^?\n"},
        {F000, "label", "x", 200, "label[x]=\xc8\n"},
        {F000, "label", "x", 130, "label[x]=~^B\n"},
        {F000, "label", "x", 300, "label[x]=0x12C\n"},
        {F000, "label", "", 65, "label=A\n"},
        {F000, "label", "", 0x1000000041LL, "label=0x41\n"},   // low 32 bits
        {F001, "lab", "txt", 15, "lab:txt:0x0f\n"},
        {F001, "", "txt", 256, "txt:0x0100\n"},
        {F001, "lab", "", -1, "lab:0xffffffff\n"},
        {F010, "s", "a\nb\tc\rd", 0, "s[a<LF>b<TAB>c<CR>d]\n"},
        {F011, "label", "ab\r\0c", -5, "label[ab<CR><NUL>c..]\n"},
        {F011, "b", "abcdef", 3, "b[abc]\n"},   // never read past the count
        {F011, "b", "abcdef", -3, "b[abc..]\n"},
        {F010, "none", "", 0, ""},        // nothing to show: nothing written
        {F011, "none", "abc", 0, ""},
        {F100, "alone", "ignored", 9, "alone\n"},
        {F101, "num", "ignored", -7, "num=-7\n"},
        {F101, "big", "", INT64_MAX, "big=9223372036854775807\n"},
        {F110, "lab", "text", 0, "lab[text]\n"},
        {F110, nullptr, nullptr, 0, "(NULL)[(NULL)]\n"},
        {F111, "lab", "text", 42, "lab[text]=42\n"},
        {9, "lab", "text", 0, "\n?Invalid format for debug() - 9\n"},
    };
    std::string want;
    for (const Rec &r : recs) {
        EXPECT_EQ(dodebug(r.type, r.label, r.text, r.n), 0);
        want += r.want;
        ASSERT_EQ(deblog, 1) << "the log stays open";
    }
    EXPECT_EQ(log(), want);
}

TEST_F(CoreDebugLog, LongLabelsAndTexts)
{
    std::string label101(101, 'L'), label100(100, 'L'), text(100, 't');
    dodebug(F101, label101.c_str(), "", 5);
    dodebug(F101, label100.c_str(), "", 5);
    dodebug(F010, "t2", text.c_str(), 0);   // first debxlen characters, then ".."
    debxlen = -3;                           // its size counts, not its sign
    dodebug(F010, "t2", "abcdef", 0);
    debxlen = INT32_MIN;   // a size with no int of its own
    dodebug(F010, "t2", "abcdef", 0);
    std::string text3899(3899, 'x');
    dodebug(F110, "t6", text3899.c_str(), 0);
    EXPECT_EQ(log(), "(string too long)=5\n" + label100 + "=5\n" + "t2[" + text.substr(0, 54) +
                         "..]\n" + "t2[abc..]\n" + "t2[abcdef]\n" + "t6[(string too long)]\n");
}

TEST_F(CoreDebugLog, FullSizeRecordStaysInItsBuffer)
{
    // The longest label and text with the longest number would pass the record buffer:
    // the record is cut at its real size and still ends its line.
    std::string label(100, 'L'), text(3898, 't');
    dodebug(F111, label.c_str(), text.c_str(), INT64_MIN + 1);
    std::string got = log();
    ASSERT_EQ(got.size(), 4003u);
    EXPECT_EQ(got.back(), '\n');
    EXPECT_EQ(got.substr(0, 102), label + "[" + "t");
}

TEST_F(CoreDebugLog, LongBracketedTextsAreCut)
{
    std::string nl(2000, '\n');   // each shows as four characters
    dodebug(F011, "n", nl.c_str(), (int64_t)nl.size());
    std::string got = log();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.substr(got.size() - 4), "..]\n");
    EXPECT_LE(got.size(), 4004u);
    EXPECT_EQ(got.compare(0, 6, "n[<LF>"), 0);
}

TEST_F(CoreDebugLog, GatesKeepRecordsOut)
{
    deblog = 0;
    dodebug(F110, "closed", "x", 0);
    deblog = 1;
    debok = 0;   // a password is being typed
    dodebug(F110, "secret", "x", 0);
    dohexdump("secret", "x", 1);
    debok = 1;
    debug(F110, "open", "x", 0);
    EXPECT_EQ(log(), "open[x]\n");
}

TEST_F(CoreDebugLog, TimeStamps)
{
    debtim = 1;
    dodebug(F101, "t", "", 1);
    dodebug(F010, "t", "", 0);   // writes nothing, not even the stamp
    dodebug(F100, "four", "", 0);
    std::string got = log();
    EXPECT_TRUE(std::regex_match(got, std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d t=1\n)"
                                                 R"(\d\d:\d\d:\d\d\.\d\d\d four\n)")))
        << got;
}

TEST_F(CoreDebugLog, HexDump)
{
    const char data[] = "0123456789abcdef\x01\x7fxy";
    dohexdump("lab", data, 20);
    dohexdump(nullptr, data, 0);
    EXPECT_EQ(log(),
              std::string("HEXDUMP: lab (20 bytes)\n") +
              "30 31 32 33 34 35 36 37 | 38 39 61 62 63 64 65 66  01234567 89abcdef\n" +
              "01 7f 78 79 " + std::string(12, ' ') + "| " + std::string(25, ' ') + "..xy\n" +
              "HEXDUMP: (0 bytes)\n");
}

TEST_F(CoreDebugLog, SendInitDumps)
{
    // Received parameters: the values read from the data and the engine's decoded ones.
    int *vars[] = {&rtimo, &mypadn, &mypadc, &eol, &ctlq, &sq, &ebq, &ebqflg, &bctr, &rptflg,
                   &lscapu, &atcapu, &lpcapu, &swcapu, &wslotr, &rpsiz};
    int saved[std::size(vars)];
    for (size_t i = 0; i < std::size(vars); i++) {
        saved[i] = *vars[i];
        *vars[i] = 100 + (int)i;
    }
    const char data[] = "~* @-#Y1~.!";   // not used past the count given
    rdebu(data, 10);
    rdebu(data, 1);                      // a short packet: absent fields read as 0
    for (size_t i = 0; i < std::size(vars); i++)
        *vars[i] = saved[i];
    std::string got = log();
    std::string full = "rpar: data[~* @-#Y1~.]=10\n rpsiz =94\n rtimo =100\n mypadn=101\n"
                       " mypadc=102\n eol   =103\n ctlq  =104\n sq    =105\n ebq   =106\n"
                       " ebqflg=107\n bctr  =108\n rptq  =126\n rptflg=109\n capas =" +
                       std::to_string(capas) + "\n bits  =46\n lscapu=110\n atcapu=111\n"
                       " lpcapu=112\n swcapu=113\n wslotr=114\n rpsiz(extended)=115\n";
    ASSERT_EQ(got.substr(0, full.size()), full);
    std::string rest = got.substr(full.size());
    EXPECT_EQ(rest.substr(0, 38), "rpar: data[~]=1\n rpsiz =94\n rtimo =100");
    EXPECT_NE(rest.find(" rptq  =0\n"), std::string::npos);
}

TEST(CoreDebugLogClosed, AFailedWriteClosesTheLog)
{
    ASSERT_EQ(zopeno(ZDFILE, "/dev/full", nullptr, nullptr), 1);
    deblog = 1;
    dodebug(F110, "lost", "x", 0);
    EXPECT_EQ(deblog, 0);
    EXPECT_EQ(chkfn(ZDFILE), 0);
    deblog = 1;   // channel 4 not open at all: the same
    dohexdump("lost", "x", 1);
    EXPECT_EQ(deblog, 0);
}

TEST(CoreDebugLogClosed, Dbchr)
{
    struct Case { int c; const char *want; };
    const Case cases[] = {
        {0x81, "~^A"}, {0, "^@"}, {127, "^?"}, {'a', "a"}, {0xff, "~^?"}, {0xe1, "~a"},
        {0x9b, "~^["}, {' ', " "},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(dbchr(c.c), c.want) << c.c;
}

}  // namespace
