// File channels: opens and closes by role, line and byte reads, the bulk buffers
// of channels 2 and 3, and the service-mode rules of channels 0 and 1.
#include "sys/files.h"
#include "conn/connections.h"
#include "core/startup.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <algorithm>
#include <array>
#include <pty.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Gives each test a fresh directory and puts the shared state back afterwards. The channels and
// the settings are global to the process, so without this one test's open file or text mode would
// carry over into the next.
struct Channels : ::testing::Test {
    qztest::TempDir dir;
    void TearDown() override
    {
        // Runs even when an assertion ended the test early. Closing a channel that is not open
        // just returns 0, so all numbers can be tried.
        for (int n = 0; n < ZNFILS; n++)
            zclose(n);
        binary = 0;
        eofmethod = 0;
        feol = 10;
        inserver = 0;
        local = 0;
    }
    std::string path(const char *name) const { return dir.file(name); }
};

// Collects lines until zsinl returns nonzero, and leaves the channel open for the caller. The
// buffer has one byte more than width for the terminating NUL. Each line is taken as a C string,
// so anything after a NUL inside it is lost; a test that cares about such bytes needs its own
// loop.
std::vector<std::string> read_lines(int n, int width)
{
    std::vector<std::string> lines;
    std::vector<char> buf(width + 1);
    while (zsinl(n, buf.data(), width) == 0)
        lines.emplace_back(buf.data());
    return lines;
}

TEST_F(Channels, CheckGivesRangeAndOpenState)
{
    EXPECT_EQ(chkfn(13), -1);
    EXPECT_EQ(chkfn(-1), -1);
    EXPECT_EQ(chkfn(3), 0);
    // Opening channel 0 for output really occupies ZOFILE. That is why closing ZCTERM afterwards
    // finds nothing and returns 0, while closing ZOFILE returns 1.
    ASSERT_EQ(zopeno(ZCTERM, "", nullptr, nullptr), 1);
    EXPECT_EQ(chkfn(ZOFILE), 1);
    EXPECT_EQ(chkfn(ZCTERM), 0);   // channel 0 itself stays closed
    EXPECT_EQ(zclose(ZCTERM), 0);
    EXPECT_EQ(zclose(ZOFILE), 1);
    EXPECT_EQ(chkfn(ZOFILE), 0);
    EXPECT_EQ(zclose(ZOFILE), 0);
}

TEST_F(Channels, StandardOutputIsReleasedNotClosed)
{
    ASSERT_EQ(zopeno(ZSTDIO, "", nullptr, nullptr), 1);
    EXPECT_EQ(zclose(ZOFILE), 1);
    // Descriptor 1 and the stdout stream must outlive the channel, since the rest of the process
    // still prints through them.
    EXPECT_NE(fcntl(1, F_GETFD), -1);
    EXPECT_NE(fcntl(fileno(stdout), F_GETFL), -1);
}

// Every role opened by name: written a line, closed, read back; the others untouched.
TEST_F(Channels, EachRoleWritesAndReadsItsOwnFile)
{
    const int roles[] = {ZIFILE, ZOFILE, ZDFILE, ZTFILE, ZPFILE, ZSFILE, ZRFILE, ZWFILE, ZMFILE, ZDIFIL};
    // The channels all stay open together until the next loop, so output sent to a wrong channel
    // would show up in another role's file.
    for (int n : roles) {
        std::string name = path(("ch" + std::to_string(n)).c_str());
        ASSERT_EQ(zopeno(n, name.c_str(), nullptr, nullptr), 1) << n;
        EXPECT_EQ(zsout(n, "line of "), 0) << n;
        EXPECT_EQ(zsoutl(n, std::to_string(n).c_str()), 0) << n;
        EXPECT_EQ(zchout(n, 'Z'), 0) << n;
        EXPECT_EQ(zsoutl(n, ""), 0) << n;
    }
    for (int n : roles)
        EXPECT_EQ(zclose(n), 1) << n;
    for (int n : roles) {
        std::string name = path(("ch" + std::to_string(n)).c_str());
        EXPECT_EQ(dir.read(("ch" + std::to_string(n)).c_str()), "line of " + std::to_string(n) + "\nZ\n") << n;
        ASSERT_EQ(zopeni(n, name.c_str()), 1) << n;
        EXPECT_EQ(read_lines(n, 100), (std::vector<std::string>{"line of " + std::to_string(n), "Z"})) << n;
        EXPECT_EQ(zclose(n), 1);
    }
    EXPECT_EQ(zopeni(ZSYSFN, path("ch2").c_str()), 0);   // only a command pipe goes there
}

TEST_F(Channels, OpeningAnOpenChannelFailsAndClosingOneLeavesTheOthers)
{
    ASSERT_EQ(zopeno(ZDFILE, path("debug").c_str(), nullptr, nullptr), 1);
    ASSERT_EQ(zopeno(ZWFILE, path("write").c_str(), nullptr, nullptr), 1);
    ASSERT_EQ(zopeno(ZRFILE, path("read").c_str(), nullptr, nullptr), 1);
    // The refused open must leave the first file in place: the line written below still lands in
    // "debug", not in "other".
    EXPECT_EQ(zopeno(ZDFILE, path("other").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(zclose(ZRFILE), 1);
    EXPECT_EQ(chkfn(ZDFILE), 1);
    EXPECT_EQ(chkfn(ZWFILE), 1);
    EXPECT_EQ(zsoutl(ZDFILE, "still open"), 0);
    EXPECT_EQ(zsoutl(ZWFILE, "still open"), 0);
    EXPECT_EQ(dir.read("debug"), "still open\n");   // unbuffered
    EXPECT_EQ(dir.read("write"), "still open\n");   // flushed after every line
    // After the close, writes to this channel fail with -1 while its neighbours go on working.
    EXPECT_EQ(zsout(ZRFILE, "x"), -1);
    EXPECT_EQ(zchout(ZRFILE, 'x'), -1);
}

TEST_F(Channels, OpeningAnotherChannelKeepsTheTransferBuffer)
{
    dir.write("in", "abcdef");
    dir.write("other", "x");
    ASSERT_EQ(zopeni(ZIFILE, path("in").c_str()), 1);
    // This first read takes 'a' and leaves "bcdef" in the input buffer. Any of the opens and
    // closes that follow would lose those bytes if it reset the buffer, which the final comparison
    // would show.
    EXPECT_EQ(zminchar(), 'a');
    ASSERT_EQ(zopeni(ZRFILE, path("other").c_str()), 1);
    ASSERT_EQ(zopeno(ZWFILE, path("w").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(zclose(ZRFILE), 1);
    // Standard input cannot become channel 2 while it is open, nor empty its buffer.
    testing::internal::CaptureStderr();
    EXPECT_EQ(zopeni(ZSTDIO, ""), 0);
    testing::internal::GetCapturedStderr();
    std::string rest;
    int c;
    while ((c = zminchar()) >= 0)
        rest += (char)c;
    EXPECT_EQ(rest, "bcdef");
}

TEST_F(Channels, AppendDispositionKeepsWhatWasThere)
{
    dir.write("log", "old\n");
    zfcb fcb{};
    // This disposition asks for appending, so "new" follows "old". The later open without a
    // control block empties the file even though nothing is written to it.
    fcb.dsp = XYFZ_A;
    fcb.os = "";
    ASSERT_EQ(zopeno(ZTFILE, path("log").c_str(), nullptr, &fcb), 1);
    zsoutl(ZTFILE, "new");
    zclose(ZTFILE);
    EXPECT_EQ(dir.read("log"), "old\nnew\n");
    ASSERT_EQ(zopeno(ZTFILE, path("log").c_str(), nullptr, nullptr), 1);   // no fcb: created anew
    zclose(ZTFILE);
    EXPECT_EQ(dir.read("log"), "");
}

TEST_F(Channels, MissingInputFileIsNotOpened)
{
    // The failed open prints its message, the path and a colon first, on standard output;
    // capturing it lets the text be checked.
    testing::internal::CaptureStdout();
    EXPECT_EQ(zopeni(ZRFILE, path("missing").c_str()), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(path("missing") + ":"), std::string::npos) << out;
    EXPECT_EQ(chkfn(ZRFILE), 0);
}

// One file content read under a given pair of settings, with the bytes that should come through
// before the end is reported.
struct CtlzCase {
    const char *what;
    std::string bytes;
    int binary, eofmethod;
    std::string expect;
};

// Read through channel 2 byte by byte and through zchin on a plain stream channel.
TEST_F(Channels, CtrlZEndsTextOnlyWhenAsked)
{
    // The literals are split after \x1a because a hex escape takes in all hex digits that follow,
    // and c and d are such digits. Ctrl-Z ends the data only with binary 0 and eofmethod 1; in the
    // other two combinations it is an ordinary byte.
    const CtlzCase cases[] = {
        {"text, ctrl-z end", std::string("ab\x1a" "cd"), 0, 1, "ab"},
        {"binary keeps all", std::string("ab\x1a" "cd"), 1, 1, std::string("ab\x1a" "cd")},
        {"text, length end", std::string("ab\x1a" "cd"), 0, 0, std::string("ab\x1a" "cd")},
        {"leading ctrl-z", std::string("\x1a" "cd"), 0, 1, ""},
    };
    for (const auto &c : cases) {
        dir.write("z", c.bytes);
        binary = c.binary;
        eofmethod = c.eofmethod;
        for (int n : {ZIFILE, ZRFILE}) {
            ASSERT_EQ(zopeni(n, path("z").c_str()), 1);
            std::string got;
            int ch;
            while (zchin(n, &ch) == 0)
                got += (char)ch;
            EXPECT_EQ(got, c.expect) << c.what << " channel " << n;
            // Only channel 2 is asked again after its end; refilling its buffer must fail too, not
            // start over.
            if (n == ZIFILE) {
                EXPECT_EQ(zchin(n, &ch), -1) << c.what;   // stays at its end
                EXPECT_EQ(zinfill(), -1) << c.what;
            }
            zclose(n);
        }
    }
}

// feol is the line end to look for: 10 for LF, 13 for CR, 0 for the pair CR LF. width is the
// largest number of bytes returned for one line.
struct LineCase {
    const char *what;
    int feol;
    std::string bytes;
    int width;
    std::vector<std::string> lines;
};

TEST_F(Channels, LinesFollowTheFileLineEnd)
{
    // A line is cut as soon as width bytes are taken, before looking for its end. So "abcdef\n" at
    // width 3 gives "abc", "def" and then an empty line for the LF still waiting. A line end at
    // the very end of the file adds no further empty line: "\n\nx\n" gives three lines, not four.
    const LineCase cases[] = {
        {"lf keeps cr", 10, "x\r\ny", 100, {"x\r", "y"}},
        {"crlf", 0, "x\r\ny", 100, {"x", "y"}},
        {"lone cr is data", 0, "a\rb", 100, {"a\rb"}},
        {"lone lf is data in crlf", 0, "a\nb\r\n", 100, {"a\nb"}},
        {"cr end", 13, "a\rb\r", 100, {"a", "b"}},
        {"empty lines", 10, "\n\nx\n", 100, {"", "", "x"}},
        {"cut short", 10, "abcdef\n", 3, {"abc", "def", ""}},
        {"cut between cr and lf", 0, "abc\r\nd", 3, {"abc", "", "d"}},
        {"cr at the very end", 0, "ab\r", 100, {"ab\r"}},
        {"no line end", 10, "last", 100, {"last"}},
    };
    for (const auto &c : cases) {
        dir.write("l", c.bytes);
        feol = c.feol;
        for (int n : {ZIFILE, ZRFILE}) {
            ASSERT_EQ(zopeni(n, path("l").c_str()), 1);
            EXPECT_EQ(read_lines(n, c.width), c.lines) << c.what << " channel " << n;
            char buf[8];
            // The end of the file is reported again on a repeated call. The width is 7 for a
            // buffer of 8, leaving room for the NUL.
            EXPECT_EQ(zsinl(n, buf, 7), -1) << c.what;
            zclose(n);
        }
    }
    char buf[8];
    // A closed channel gives -1, just as the end of a file does, so a loop on zsinl stops in both
    // cases.
    EXPECT_EQ(zsinl(ZRFILE, buf, 7), -1);
    EXPECT_EQ(zsinl(ZRFILE, nullptr, 7), -1);
}

// READ channels cut lines from their stream's block buffer, channel 2 byte by byte:
// over generated text of CRs, LFs and NULs spanning many blocks, with widths that cut
// lines and CR LF pairs, the two must give the same lines.
TEST_F(Channels, BlockCutLinesMatchByteByByteLines)
{
    // The fixed seed makes each run produce the same texts, so a failing round can be repeated.
    std::mt19937 g(7);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\0', 'c'};
    for (int round = 0; round < 12; round++) {
        std::string bytes;
        size_t size = 9000 + g() % 5000;   // more than two blocks of the stream
        while (bytes.size() < size) {
            if (g() % 40 == 0)
                bytes.append(4500 + g() % 200, 'L');   // a line longer than a block
            bytes += alphabet[g() % sizeof alphabet];
        }
        dir.write("g", bytes);
        // Since 3 and 4 share no factor, the 12 rounds meet each pairing of line end and width
        // exactly once. Round 5, for example, takes feol 13 and width 2.
        feol = std::array<int, 3>{0, 10, 13}[round % 3];
        int width = std::array<int, 4>{1, 2, 7, 6000}[round % 4];
        std::vector<std::string> per[2];
        for (int k = 0; k < 2; k++) {
            int n = k ? ZRFILE : ZIFILE;
            ASSERT_EQ(zopeni(n, path("g").c_str()), 1);
            // The whole buffer is kept, so that bytes after a NUL count too.
            std::vector<char> buf((size_t)width + 1);
            for (;;) {
                // The filler makes the bytes behind the terminator equal for both channels. A
                // stray write there by one of them then shows up as a difference.
                std::fill(buf.begin(), buf.end(), '\x7f');
                if (zsinl(n, buf.data(), width) != 0)
                    break;
                per[k].emplace_back(buf.data(), buf.size());
            }
            zclose(n);
        }
        EXPECT_EQ(per[1], per[0]) << "feol " << feol << " width " << width;
        // Two empty results would also be equal, so this makes sure something was read.
        EXPECT_FALSE(per[1].empty());
    }
}

// Bytes and lines taken from the same READ channel in turn: none lost, none twice.
TEST_F(Channels, LinesAndBytesInTurnOnOneChannel)
{
    std::string text;
    for (int i = 0; i < 400; i++)
        text += "line " + std::to_string(i) + "\n";
    dir.write("m", text);
    ASSERT_EQ(zopeni(ZRFILE, path("m").c_str()), 1);
    std::string got;
    char buf[64];
    int c;
    for (int i = 0; zsinl(ZRFILE, buf, i % 5 == 0 ? 3 : 60) == 0; i++) {
        got += buf;
        if (i % 5 != 0)
            got += '\n';
        if (i % 3 == 0 && zchin(ZRFILE, &c) == 0)
            got += (char)c;
    }
    EXPECT_EQ(got, text);
}

// Channel 2 and 3 carry bulk data through their buffers without a call per byte.
TEST_F(Channels, TransferBuffersCarryMoreThanABufferFull)
{
    std::string data;
    // The length is no whole number of buffers, so a partly filled one remains at the end. i * 7
    // alone would repeat every 256 bytes; adding i / 300 shifts the pattern, so that a repeated or
    // misplaced block cannot look right.
    for (int i = 0; i < 3 * INBUFSIZE + 517; i++)
        data += (char)(i * 7 + i / 300);
    dir.write("in", data);
    ASSERT_EQ(zopeni(ZIFILE, path("in").c_str()), 1);
    ASSERT_EQ(zopeno(ZOFILE, path("out").c_str(), nullptr, nullptr), 1);
    binary = 1;
    int c, count = 0;
    // Bytes of 128 and above must arrive as positive numbers, otherwise one of them would end this
    // loop early. The count below would reveal that.
    while ((c = zminchar()) >= 0) {
        ASSERT_EQ(zmchout(c), 0);
        count++;
    }
    EXPECT_EQ(c, -1);
    EXPECT_EQ(count, (int)data.size());
    EXPECT_EQ(zclose(ZIFILE), 1);
    EXPECT_EQ(zclose(ZOFILE), 1);   // writes out the rest
    EXPECT_EQ(dir.read("out"), data);
}

TEST_F(Channels, SeekRestartsChannelTwoAtAnOffset)
{
    dir.write("s", "0123456789");
    ASSERT_EQ(zopeni(ZIFILE, path("s").c_str()), 1);
    EXPECT_EQ(zminchar(), '0');
    ASSERT_EQ(zfseek(7), 0);
    // The bytes read ahead after '0' are thrown away and the count is set to -1, so the next read
    // has to refill from offset 7.
    EXPECT_EQ(zincnt, -1);
    std::string got;
    int c;
    while ((c = zminchar()) >= 0)
        got += (char)c;
    EXPECT_EQ(got, "789");
    ASSERT_EQ(zfseek(2), 0);   // also after the end was met
    char buf[4];
    // Exactly 3 bytes are delivered with no terminator, hence the explicit length in the
    // comparison.
    EXPECT_EQ(zxin(ZIFILE, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "234");
}

TEST_F(Channels, OutputBufferWriteErrorIsReportedAndTheFileStillClosed)
{
    // This device fails every write with "no space left", which gives a disk-full error on demand.
    // Not every system has it.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(zopeno(ZOFILE, "/dev/full", nullptr, nullptr), 1);
    // Four bytes only collect in the buffer; the error appears when zoutdump writes them.
    for (const char *p = "lost"; *p; p++)
        zmchout(*p);
    EXPECT_EQ(zoutdump(), -1);
    // The count goes back to 0 although the write failed, so the same bytes are not tried again by
    // the next dump or by the close.
    EXPECT_EQ(zoutcnt, 0);
    for (const char *p = "again"; *p; p++)
        zmchout(*p);
    // The close has to write "again" first and reports that failure with -1, not the usual 1, but
    // the channel is free afterwards.
    EXPECT_EQ(zclose(ZOFILE), -1);
    EXPECT_EQ(chkfn(ZOFILE), 0);
}

TEST_F(Channels, OutputFileWritingMethodFollowsTheSetting)
{
    // The setting takes effect when the file is opened: 0 gives a nonblocking descriptor and 1 a
    // blocking one. That is why each value needs its own open.
    zofblock = 0;
    ASSERT_EQ(zopeno(ZOFILE, path("nb").c_str(), nullptr, nullptr), 1);
    EXPECT_NE(fcntl(fileno(fp[ZOFILE]), F_GETFL) & O_NONBLOCK, 0);
    zclose(ZOFILE);
    zofblock = 1;
    ASSERT_EQ(zopeno(ZOFILE, path("b").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(fcntl(fileno(fp[ZOFILE]), F_GETFL) & O_NONBLOCK, 0);
    zclose(ZOFILE);
    zofbuffer = 0;
    ASSERT_EQ(zopeno(ZOFILE, path("u").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(zchout(ZOFILE, 'x'), 0);
    EXPECT_EQ(dir.read("u"), "x");   // no stream buffer holds it back
    zclose(ZOFILE);
    // TearDown does not touch zofblock or zofbuffer, so the test itself leaves both at 1 for those
    // that follow.
    zofbuffer = 1;
}

TEST_F(Channels, SessionLogWritesWhatItIsGiven)
{
    ASSERT_EQ(zopeno(ZSFILE, path("ses").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(zsoutx(ZSFILE, "abc", 1), 1);   // its count, not the text's length
    const char bytes[] = {'\0', 'x', '\0', 'y'};   // NULs too, and no terminating one
    EXPECT_EQ(zsoutx(ZSFILE, bytes, 4), 4);
    EXPECT_EQ(zsoutx(ZSFILE, "zz", 0), 0);
    EXPECT_EQ(zsoutx(ZSFILE, nullptr, 5), 0);
    EXPECT_EQ(zsout(ZSFILE, "de"), 0);
    EXPECT_EQ(zsoutl(ZSFILE, "f"), 0);
    // The nine bytes are 1 from the first call, 4 from the array, none from the two empty calls, 2
    // from "de" and 2 from "f" with its newline. The length is needed because of the NULs.
    EXPECT_EQ(dir.read("ses"), std::string("a\0x\0ydef\n", 9));   // no stream buffer in between
}

TEST_F(Channels, ServiceModeDropsConsoleWrites)
{
    // Neither channel is open here, yet the writes report success, so callers need not check for
    // service mode before printing. zsoutx returns the full count as if the bytes had gone out.
    inserver = 1;
    local = 0;
    EXPECT_EQ(zsout(ZSTDIO, "hidden"), 0);
    EXPECT_EQ(zsoutl(ZSTDIO, "hidden"), 0);
    EXPECT_EQ(zsoutx(ZSTDIO, "abcd", 4), 4);
    EXPECT_EQ(zchout(ZCTERM, 'x'), 0);
    inserver = 0;
    EXPECT_EQ(zsout(ZSTDIO, "x"), -1);   // outside service mode channel 1 stays closed
}

// Channel 1 for input means standard input, and only when it is not a terminal.
TEST_F(Channels, StandardInputBecomesChannelTwoUnlessATerminal)
{
    // Descriptor 0 is replaced twice below, first by a file and then by a terminal. This copy is
    // what puts the original back at the end.
    int saved = dup(0);
    ASSERT_GE(saved, 0);
    dir.write("stdin", "from stdin\n");
    int fd = open(path("stdin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    dup2(fd, 0);
    close(fd);
    // An end-of-file mark left on stdin by earlier reading would stay set although the descriptor
    // now leads to a new file.
    clearerr(stdin);
    EXPECT_EQ(zopeni(ZSTDIO, ""), 1);
    // The open was asked for channel 1, but the stream is held by ZIFILE, and that is the channel
    // to read and close.
    EXPECT_EQ(chkfn(ZIFILE), 1);
    EXPECT_EQ(chkfn(ZSTDIO), 0);
    EXPECT_EQ(read_lines(ZIFILE, 100), (std::vector<std::string>{"from stdin"}));
    EXPECT_EQ(zclose(ZIFILE), 1);
    EXPECT_NE(fcntl(0, F_GETFD), -1);   // released, not closed

    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // The slave side of the pair counts as a terminal, so the same call as above is now refused
    // and leaves channel 2 closed.
    dup2(slave, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(zopeni(ZSTDIO, ""), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Terminal input not allowed");
    EXPECT_EQ(chkfn(ZIFILE), 0);
    dup2(saved, 0);
    close(saved);
    close(slave);
    close(master);
    // Leaves stdin without an end or error mark for whatever reads the restored descriptor next.
    clearerr(stdin);
}

}  // namespace
