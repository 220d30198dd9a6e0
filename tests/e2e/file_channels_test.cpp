// The FILE channels of scripts as a script uses them: FILE OPEN, READ, WRITE, SEEK,
// COUNT, LIST, STATUS and CLOSE on several channels at once, the \f_ channel
// functions, the errors with their texts, and the end of a file.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qztest;

namespace {

// realpath() resolves symbolic links in the temporary directory's name, so that the result matches
// the names the program prints for its open files. If it fails, the unresolved name is returned
// and replace_all() finds a match only where the program prints that same form.
std::string realdir(const TempDir &d)
{
    char real[PATH_MAX];
    return realpath(d.path.c_str(), real) ? real : d.path;
}

// The data files every case may read; "$D" in an expected output stands for their
// directory, which is also the working directory.
struct DataDir {
    // Each test builds its own DataDir, so an out.txt that one script writes is not there when the
    // next script starts.
    TempDir dir;
    // The line feeds of edges.txt are at offsets 65535, 65536, 65538, 131072, 131074 and 131079.
    // SeekLinesAcrossBlocks depends on these places: after four line feeds comes offset 131073,
    // the "e" line, and the last line starts at 131075. A change to either long run moves the line
    // feeds off the block borders and changes the expected positions.
    DataDir()
    {
        // The lines start at offsets 0, 4, 8 and 12. The seek cases are worked out from these: a
        // byte seek to -3 lands on 22 - 3 = 19 and reads "ne", and a line seek to 2 passes two
        // line feeds and reads the line of three spaces.
        dir.write("lines.txt", "one\ntwo\n   \nlast line\n");   // 22 bytes, 4 lines
        // With tab stops every 8 columns, "a" is followed by 7 spaces and "bc" by 6. The two
        // blanks after "x" show the difference between /untabify alone, which keeps them, and
        // /untabify with /trim.
        dir.write("tabs.txt", "a\tbc\tx  \n");
        // The last line has no line feed: a read still returns "y", while the line count, which
        // goes by line feeds, is 1 for these 3 bytes.
        dir.write("nolf.txt", "x\ny");
        dir.write("single.txt", "only\n");
        // Nine bytes with a single line feed. The carriage returns do not count as line ends, so a
        // seek to the last line finds fewer than two line feeds and goes to offset 9.
        dir.write("crs.txt", "a\rb\rc\nd\re");
        // Line ends as the last byte of one 64 KiB block and the first of the next, and
        // as the first byte of the third: 131,080 bytes, 6 lines.
        dir.write("edges.txt", std::string(65535, 'a') + "\n\nc\n" + std::string(65533, 'd') +
                                   "\ne\nlast\n");
    }
};

// The text is taken by value and changed in place, so the caller's string stays as it was. The
// search string must not be empty: an empty one matches at every position and the loop would not
// end.
std::string replace_all(std::string s, const std::string &from, const std::string &to)
{
    // The search goes on behind the inserted text, so a replacement that itself contains the
    // search string is not replaced again.
    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
        s.replace(p, from.size(), to);
    return s;
}

// The output without the "File: ..., Line: n" lines that follow a failed command.
std::string without_locations(const std::string &out)
{
    // Every kept line is given a line feed, so output that ends without one compares as if it had
    // one.
    std::string kept;
    for (const std::string &l : lines(out))
        if (l.rfind("File: ", 0) != 0)
            kept += l + "\n";
    return kept;
}

// Runs the script in the data directory under an open-file limit of files, so that
// the number of channels is known.
RunResult run_in(const DataDir &d, const std::string &script, int files = 1024)
{
    // The script lives in a directory of its own, so it does not appear among the data files. That
    // directory has to last until run() returns, because the program reads the script from it.
    TempDir s;
    s.write("s.qz", script);
    RunOptions opt;
    // A shell is started first because the limit has to be in force before the program begins. The
    // limit set by ulimit survives exec, and exec puts the program in the shell's place, so the
    // exit status is the program's own.
    opt.program = "/bin/sh";
    opt.cwd = d.dir.path;
    opt.home = d.dir.path;
    // The program and the script arrive as $0 and $1 in quotes, so blanks in their paths do no
    // harm. With && the program is not started at all if the limit cannot be set, for instance
    // when it is above the hard limit of the test's own process.
    opt.args = {"-c", "ulimit -n " + std::to_string(files) + " && exec \"$0\" \"$1\"",
                QZ_BINARY, s.file("s.qz")};
    return run(opt);
}

class FileChannels : public ::testing::TestWithParam<ScriptCase> {};

// One test for each entry of the table below. The whole standard output is compared, so a message
// too many fails a case just as a missing one does.
TEST_P(FileChannels, Output)
{
    const ScriptCase &c = GetParam();
    DataDir d;
    // The "exit" is added directly behind the text, so each script in the table must end with a
    // line feed; otherwise "exit" would become part of its last command.
    RunResult r = run_in(d, std::string(c.text) + "exit\n");
    ASSERT_EQ(problems(r), "") << r.err;
    // If the data directory is /tmp/d, the line " 0. /tmp/d/lines.txt (R) 4" becomes " 0.
    // $D/lines.txt (R) 4" before the comparison. Standard error is not compared, only shown when
    // the case fails.
    EXPECT_EQ(replace_all(without_locations(r.out), realdir(d.dir), "$D"), c.out) << r.err;
}

// Channel numbers count up from 0 and a closed number is given out again: in SeveralChannelsAtOnce
// channel 2 is closed, and the next open gets 2. The size in WriteSwitches adds up as 6 for
// "plain" and its line feed, 10 for the braces text, 1 for the empty line, 6 and 4 for the padded
// "xy" and "z", 2 for "+k", 3 for "abc", 1 for "Q" and 1 for the NUL byte, 34 in all. A changed
// FWRITE there changes both this count and the text read back.
const ScriptCase cases[] = {
    {"SeveralChannelsAtOnce",
     "file list\n"
     "fopen /read \\%a lines.txt\n"
     "fopen /write \\%b out.txt\n"
     "fopen /read \\%c lines.txt\n"
     "fopen /append \\%d out.txt\n"
     "echo \\%a \\%b \\%c \\%d\n"
     "fread \\%a x\n"
     "fread \\%c y\n"
     "fread \\%c y\n"
     "echo \\m(x) \\m(y)\n"
     "fwrite \\%b first\n"
     "fflush \\%b\n"
     "file list\n"
     "fclose \\%c\n"
     "fopen /read /binary \\%e single.txt\n"
     "echo reused \\%e\n"
     "fclose all\n"
     "file list\n",
     "System open file limit:   16\n"
     "Maximum for FILE OPEN:    -2\n"
     "Files currently open:      0\n\n"
     "0 1 2 3\n"
     "one two\n"
     "System open file limit:   16\n"
     "Maximum for FILE OPEN:  1006\n"
     "Files currently open:      4\n\n"
     " 0. $D/lines.txt (R) 4\n"
     " 1. $D/out.txt (W) [EOF]\n"
     " 2. $D/lines.txt (R) 8\n"
     " 3. $D/out.txt (A) 0\n"
     "reused 2\n"
     "System open file limit:   16\n"
     "Maximum for FILE OPEN:  1006\n"
     "Files currently open:      0\n\n"},
    {"LinesToEndOfFile",
     "fopen /read \\%a lines.txt\n"
     "while true { fread \\%a x, if fail break, echo [\\m(x)] \\f_line(\\%a) }\n"
     "echo error=\\v(f_error) \\f_errmsg() eof=\\f_eof(\\%a)\n",
     "[one] 1\n[two] 2\n[   ] 3\n[last line] 4\nerror=-2 End of file eof=1\n"},
    {"LastLineWithoutLineEnd",
     "fopen /read \\%a nolf.txt\n"
     "fread \\%a x\nfread \\%a y\necho [\\m(x)] [\\m(y)] \\f_eof(\\%a)\n"
     "fread \\%a z\necho \\v(status)\n",
     "[x] [y] 1\n1\n"},
    {"ReadSwitches",
     "fopen /read \\%a lines.txt\n"
     "fseek /line \\%a 2\nfread /trim \\%a x\necho [\\m(x)]\n"
     "fseek \\%a 18\nfread /size:10 \\%a x\necho \\v(status) [\\m(x)]\n"
     "fread /size:10 \\%a x\necho \\v(status)\n"
     "frewind \\%a\nfread /character \\%a x\nfread /byte \\%a y\necho \\m(x)\\m(y)\n"
     "fread /size:3 /line \\%a x\necho [\\m(x)] \\f_line(\\%a)\n"
     "fopen /read \\%t tabs.txt\nfread /untabify \\%t x\necho [\\m(x)]\n"
     "frewind \\%t\nfread /untabify /trim \\%t\n",
     "[ ]\n0 [ine\n]\n1\non\n[e] -13\n[a       bc      x  ]\na       bc      x\n"},
    {"WriteSwitches",
     "fopen /write \\%b out.txt\n"
     "fwrite \\%b plain\n"
     "fwrite /string \\%b {  braces  }\n"
     "fwrite /line \\%b\n"
     "fwrite /size:6 /lpad:46 \\%b xy\n"
     "fwrite /size:4 /rpad \\%b z\n"
     "fwrite /size:2 /rpad:45 /lpad:43 \\%b k\n"
     "fwrite /size:3 \\%b abcdef\n"
     "fwrite /character \\%b QRS\n"
     "fwrite /character \\%b\n"
     "fclose \\%b\n"
     "fopen /read \\%b out.txt\n"
     "fcount /list \\%b\n"
     "while true { fread /size:100 \\%b x, if fail break, echo [\\m(x)] }\n",
     " 34 bytes\n[plain\n  braces  \n....xyz   +kabcQ]\n"},
    {"UpdateInPlace",
     "fopen /write \\%b out.txt\nfwrite \\%b one\nfwrite \\%b two\nfclose \\%b\n"
     "fopen /read /write \\%u out.txt\n"
     "fread \\%u x\nfwrite \\%u TWO\nfrewind \\%u\nfwrite \\%u ONE\nfrewind \\%u\n"
     "fread \\%u x\nfread \\%u y\necho \\m(x) \\m(y)\n",
     "ONE TWO\n"},
    {"SeekBytes",
     "fopen /read \\%a lines.txt\n"
     "fseek \\%a eof\necho \\f_pos(\\%a) \\f_eof(\\%a)\n"
     "fseek \\%a -3\nfread \\%a x\necho [\\m(x)] \\f_pos(\\%a)\n"
     "fseek \\%a last\necho \\f_pos(\\%a)\n"
     "fseek \\%a 4\nfseek \\%a +4\nfread \\%a x\necho [\\m(x)]\n"
     "fseek /relative \\%a 1\nfread \\%a x\necho [\\m(x)]\n"
     "fseek /absolute \\%a -3\necho \\v(status) \\f_pos(\\%a)\n"
     "fseek \\%a -30\necho \\v(status) \\v(f_error) \\f_pos(\\%a)\n",
     "22 1\n[ne] 22\n21\n[   ]\n[ast line]\n1 0\n1 -5 0\n"},
    // A relative place past the largest number is out of range, as one before the start
    // is, and the channel stays where it was.
    {"SeekPastTheLargestPlace",
     "fopen /read \\%a lines.txt\nfread \\%a x\n"
     "fseek \\%a +9223372036854775807\necho \\v(status) \\v(f_error) \\f_pos(\\%a)\n"
     "fseek /line /relative \\%a 9223372036854775807\n"
     "echo \\v(status) \\v(f_error) \\f_line(\\%a)\n",
     "1 -5 4\n1 -5 1\n"},
    {"SeekLines",
     "fopen /read \\%a lines.txt\n"
     "fseek /line \\%a 2\nfread \\%a x\necho [\\m(x)] \\f_line(\\%a)\n"
     "fseek /line \\%a -2\nfread \\%a x\necho [\\m(x)]\n"
     "fseek /line \\%a last\nfread \\%a x\necho [\\m(x)] \\f_line(\\%a)\n"
     "fseek /line \\%a eof\necho \\f_line(\\%a) \\f_pos(\\%a)\n"
     "fseek /line \\%a 9\necho \\v(status) \\v(f_error)\n"
     "fseek /line \\%a +1\n"
     "fseek \\%a 5\nfseek /line \\%a +1\n"
     "fopen /read \\%s single.txt\nfseek /line \\%s last\necho \\f_pos(\\%s) \\f_line(\\%s)\n"
     // Fewer than two line feeds: the end of the file, numbered as the last line.
     "fopen /read \\%c crs.txt\nfseek /line \\%c last\necho \\f_pos(\\%c) \\f_line(\\%c)\n"
     "fopen /read \\%z nolf.txt\nfread \\%z x\nfseek /line \\%z last\n"
     "echo \\f_pos(\\%z) \\f_line(\\%z)\n",
     "[   ] 3\n[two]\n[last line] 4\n4 22\n1 -2\n"
     "?Relative SEEK failed: Current line number unknown\n"
     "?Relative SEEK failed: Current line number unknown\n"
     "5 0\n9 0\n3 0\n"},
    {"SeekLinesAcrossBlocks",
     "fopen /read \\%e edges.txt\n"
     "fseek /line \\%e 1\necho \\f_pos(\\%e) \\f_line(\\%e)\nfread \\%e x\necho [\\m(x)]\n"
     "fseek /line \\%e 4\necho \\f_pos(\\%e)\nfread \\%e x\necho [\\m(x)] \\f_line(\\%e)\n"
     "fseek /line \\%e 2\nfread \\%e x\necho [\\m(x)]\n"
     "fseek /line \\%e last\necho \\f_pos(\\%e)\nfread \\%e x\necho [\\m(x)]\n"
     "fseek /line \\%e -2\nfread \\%e x\necho [\\m(x)]\n"
     "fseek /line \\%e eof\necho \\f_line(\\%e) \\f_pos(\\%e)\n"
     "fcount /lines /list \\%e\n"
     "fseek /line \\%e 7\necho \\v(status) \\v(f_error)\n",
     "65536 1\n[]\n131073\n[e] 5\n[c]\n131075\n[last]\n[e]\n6 131080\n 6 lines\n1 -2\n"},
    {"SeekFind",
     "fopen /read \\%a lines.txt\n"
     "fseek /find:two \\%a 0\necho \\v(status) \\f_line(\\%a) \\f_pos(\\%a)\n"
     "fseek /find:l*e \\%a +0\nfread \\%a x\necho \\v(status) [\\m(x)]\n"
     "fseek /find:nowhere \\%a 0\necho \\v(status) \\f_eof(\\%a)\n"
     "fseek /find \\%a 1\nfread \\%a x\necho \\m(x)\n",
     "0 1 4\n0 [last line]\n1 1\ntwo\n"},
    {"Count",
     "fopen /read \\%a lines.txt\nfopen /read \\%n nolf.txt\n"
     "fcount \\%a\necho \\v(f_count)\n"
     "fcount /lines \\%a\necho \\v(f_count)\n"
     "fcount /lines /list \\%n\nfcount /list \\%n\n"
     "fread \\%a x\nfcount /lines /quiet \\%a\nfread \\%a x\necho \\m(x)\n"
     "fopen /write \\%w out.txt\nfwrite \\%w a\nfwrite \\%w b\nfcount /lines /list \\%w\n",
     "22\n4\n 1 line\n 3 bytes\ntwo\n 2 lines\n"},
    {"Status",
     "fstatus\n"
     "fopen /read \\%a lines.txt\nfread \\%a x\nfstatus\n"
     "fopen /write /binary \\%b out.txt\nfwrite /string \\%b abc\nfstatus\nfstatus \\%b\n"
     "fstatus 12\nfstatus 100\nfstatus 5000\n",
     "No files open\n"
     "Channel 0:    Open\n File:        $D/lines.txt\n Modes:       /READ\n"
     " Size:        22\n At byte:     4\n At line:     1\n"
     "?2 files open - please supply channel number\n"
     "Channel 1:    Open\n File:        $D/out.txt\n Modes:       /WRITE /BINARY\n"
     " Size:        0\n At byte:     3\n"
     "Channel 12:   Not open\nChannel 100:  Not open\nChannel 5000: Channel out of range\n"},
    {"OpenErrors",
     "fopen /read /append \\%a lines.txt\necho \\%a \\v(f_error)\n"
     "fopen /read \\%a nosuch.txt\necho \\%a\n"
     "fopen /write \\%a .\necho \\%a \\v(f_error) \\f_errmsg()\n"
     "fopen /write \\%a nodir/x\n"
     "fopen\nfopen /read\nfopen /read 12 lines.txt\nfopen /read \\%a\n"
     "fopen /read \\%a *.txt\nfopen /read:x \\%a lines.txt\nfile\n",
     "?OPEN failed - lines.txt: Illegal combination of OPEN modes\n-1 -11\n"
     "?File not found - nosuch.txt\n-1\n"
     "?Write access denied - \".\"\n-1 -10 Access denied\n"
     "?OPEN failed - nodir/x: No such file or directory\n"
     "?Variable name and file name required\n?Variable name and file name required\n"
     "?Variable name required\n?Filename required\n?Wildcards not allowed here\n"
     "?This switch does not take an argument\n?File operation required\n"},
    {"ChannelErrors",
     "fread 0\n"
     "fopen /write \\%b out.txt\nfopen /read \\%a lines.txt\n"
     "fread \\%b x\nfwrite \\%a x\nfwrite 7 x\nfread 2000 x\n"
     "fread /size:32773 \\%a x\nfread /size:40000 \\%a x\nfread /size \\%a x\n"
     "fflush \\%a\nfrewind 9\nfclose 9\nfclose all\nfclose\nfread\n"
     "echo \\f_errmsg(-7) \\f_errmsg(-12) \\f_errmsg(-99) \\f_errmsg(-999) \\f_errmsg(-50)\n",
     "?READ error: File not open\n"
     "?READ error: Operation conflicts with OPEN mode\n"
     "?Channel 1 WRITE error: Operation conflicts with OPEN mode\n"
     "?Channel 7 WRITE error: File not open\n"
     "?READ error: Channel out of range\n"
     "?READ error: Parameter out of range\n"
     "?Maximum FREAD/FWRITE size is 32773\n"
     "?This switch requires an argument\n"
     "?FLUSH failed - Channel 1: Operation conflicts with OPEN mode\n"
     "?REWIND failed - Channel 9: File not open\n"
     "?CLOSE failed - Channel 9: File not open\n"
     "?Channel number or ALL required\n?Channel number required\n"
     "Error number out of range Buffer overflow OPEN mode not supported "
     "Operation fails - reason unknown Error number out of range\n"},
    {"SpecialChannelNumbers",
     "fread -9 x\necho \\v(status)\nfread -8 x\necho \\v(status)\n"
     "fwrite -9 x\necho \\v(status)\nfclose -8\necho \\v(status)\n",
     "1\n0\n1\n0\n"},
    {"CloseOnlyChannelByDefault",
     "fopen /read \\%a lines.txt\nfclose\necho \\v(status) \\v(f_error)\nfile list\n",
     "0 0\nSystem open file limit:   16\nMaximum for FILE OPEN:  1006\n"
     "Files currently open:      0\n\n"},
    {"Functions",
     "echo \\f_status(3)\n"
     "fopen /write \\%b out.txt\n"
     "echo \\f_putline(\\%b,abc) \\f_putchar(\\%b,xyz) \\f_putblock(\\%b,12) \\f_putchar(\\%b)\n"
     "fclose \\%b\n"
     "fopen /read \\%a out.txt\nfopen /read /write /binary \\%u lines.txt\n"
     "echo \\f_status(\\%a) \\f_status(\\%u) \\f_status(3) \\f_status()\n"
     "echo \\f_getline(\\%a) \\f_line(\\%a) \\f_pos(\\%a) \\f_getchar(\\%a) \\f_getblock(\\%a,2)\n"
     "echo [\\f_getline(\\%u)] [\\f_getblock(\\%u,3)] \\f_eof(\\%a)\n"
     "if not numeric \\f_handle(\\%a) echo bad handle\n"
     "echo \\f_getline(3)\necho \\f_getline(2000)\necho [\\f_getblock(\\%a)]\n"
     "echo [\\f_getchar(\\%a)] \\f_eof(\\%a)\n"
     "echo [\\f_getline(\\%a)] \\f_eof(\\%a)\n",
     // Before the first open there are no channels at all.
     "?<ERROR:ARG_OUT_OF_RANGE:\\f_status()>\n"
     "4 1 2 1\n1 11 0 0\nabc 1 4 x 12\n[one] [two] 0\n"
     "?<ERROR:FILE_NOT_OPEN:\\f_getline()>\n"
     "?<ERROR:ARG_OUT_OF_RANGE:\\f_getline()>\n"
     "[<ERROR:MISSING_ARG:\\f_getblock()>]\n"
     "[] 1\n"   // the NUL byte \\f_putchar wrote for an empty text
     "?<ERROR:UNKNOWN:\\f_getline()>\n"},
};

// The name function gives the entry's own name to the test. Test names must be unique and made of
// letters, digits and underscores, so a new entry needs such a name.
INSTANTIATE_TEST_SUITE_P(Scripts, FileChannels, ::testing::ValuesIn(cases),
                         [](const auto &i) { return std::string(i.param.name); });

// What FILE WRITE put in the file, byte for byte.
TEST(FileChannelWrites, BytesOnDisk)
{
    DataDir d;
    // Two channels have the same file open. The FFLUSH puts the first channel's bytes in the file
    // before the second one appends; without it they could still be in a buffer when "more" is
    // written. Neither channel is closed by the script, so this also needs the exit to write out
    // what is left.
    RunResult r = run_in(d,
                         "fopen /write \\%b out.bin\n"
                         "fwrite /character \\%b\n"
                         "fwrite /size:3 \\%b a\n"
                         "fwrite /string \\%b end\n"
                         "fopen /append \\%c out.bin\n"
                         "fflush \\%b\n"
                         "fwrite \\%c more\n"
                         "exit\n");
    ASSERT_EQ(problems(r), "") << r.err;
    // The 7 bytes are one NUL for the empty /character write, "a" filled up with two NULs to the
    // size of 3, and "end". The length is given because a string built from the literal alone
    // would stop at its first byte, which is NUL.
    EXPECT_EQ(d.dir.read("out.bin"), std::string("\0a\0\0end", 7) + "more\n");
}

// The number of channels comes from the process's open-file limit at the first OPEN.
struct Limit {
    const char *name;
    // Passed to ulimit -n by run_in().
    int files;
    // The text expected from \v(f_max) once a file has been opened.
    const char *max;
};
class FileChannelLimit : public ::testing::TestWithParam<Limit> {};

TEST_P(FileChannelLimit, MaxChannels)
{
    DataDir d;
    // The first echo comes before any open, when the number is not yet settled and reads -2. The
    // second comes after the open that settles it.
    RunResult r = run_in(d, "echo \\v(f_max)\nfopen /read \\%a lines.txt\necho \\v(f_max)\nexit\n",
                         GetParam().files);
    ASSERT_EQ(problems(r), "") << r.err;
    EXPECT_EQ(r.out, std::string("-2\n") + GetParam().max + "\n") << r.err;
}

// The first two results are the limit less 18: 1024 gives 1006 and 40 gives 22. For 20 that would
// leave 2, and the expected 16 shows the lower bound.
INSTANTIATE_TEST_SUITE_P(Limits, FileChannelLimit,
                         ::testing::Values(Limit{"L1024", 1024, "1006"}, Limit{"L40", 40, "22"},
                                           Limit{"L20", 20, "16"}),
                         [](const auto &i) { return std::string(i.param.name); });

// At the prompt FILE COUNT lists its result unless told not to; in a command file it
// lists only when told to.
TEST(FileChannelCount, ListsAtThePrompt)
{
    DataDir d;
    RunOptions opt;
    opt.cwd = d.dir.path;
    opt.home = d.dir.path;
    // The commands go in as input rather than as a script file, which is what makes the counts
    // list themselves. The third count asks for bytes again, with /nolist, so a second " 22 bytes"
    // would show that the switch was ignored.
    opt.input = "fopen /read \\%a lines.txt\nfcount \\%a\nfcount /lines \\%a\n"
                "fcount /nolist \\%a\nexit\n";
    RunResult r = run(opt);
    ASSERT_EQ(problems(r), "") << r.err;
    EXPECT_NE(r.out.find(" 22 bytes\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 4 lines\n"), std::string::npos) << r.out;
    // The search starts at the line count, so the wanted " 22 bytes" of the first command is not
    // found again.
    EXPECT_EQ(r.out.find(" 22 bytes\n", r.out.find(" 4 lines\n")), std::string::npos) << r.out;
}

// On a short screen FILE LIST stops for the more-prompt, and "n" ends the list.
TEST(FileChannelList, PagesOnAShortScreen)
{
    DataDir d;
    RunOptions opt;
    opt.args = {"-Y"};
    opt.cwd = d.dir.path;
    opt.home = d.dir.path;
    // Eight rows are too few for this list: three heading lines, a blank line and four channels
    // already make eight, before the prompt. More rows or fewer channels could let the list end
    // without a stop.
    Pty pty(opt, 8, 80);
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.expect(kPrompt));
    for (const char *v : {"a", "b", "c", "e"}) {
        pty.send(std::string("fopen /read \\%") + v + " lines.txt\r");
        // Waiting for the prompt after each open makes sure that the command is done before the
        // next is typed, and that its output lies before the mark taken below.
        ASSERT_TRUE(pty.expect(kPrompt));
    }
    // Marks where the list's output begins, so that the checks below do not look at the text of
    // the earlier commands.
    size_t from = pty.text().size();
    pty.send("file list\r");
    ASSERT_TRUE(pty.expect("more? ")) << pty.text();
    std::string shown = pty.text().substr(from);
    EXPECT_NE(shown.find(" 1. "), std::string::npos) << shown;
    EXPECT_EQ(shown.find(" 2. "), std::string::npos) << shown;
    // A single key answers, with no carriage return after it.
    pty.send("n");
    ASSERT_TRUE(pty.expect(kPrompt));
    // Looks again from the same mark, now with all that came after the "n": channel 2 must not
    // have been listed before the prompt returned.
    EXPECT_EQ(pty.text().find(" 2. ", from), std::string::npos) << pty.text();
    pty.send("exit\r");
    EXPECT_EQ(pty.wait_exit(), 0);
}

// Several copies that append lines to one file at once: each line reaches the file in
// one piece, so that the lines of the copies interleave whole (a line and its line end
// written apart let another copy's text in between). For every way of writing lines.
struct SharedCase {
    const char *name;
    // May hold several commands with line feeds between them, as DebugLogStamped does. The script
    // itself uses \%r and \%j, so a case must keep its channel in another variable, as FileChannel
    // does with \%c.
    const char *open;    // opens out.txt for appending
    // The script adds a blank and the text, so this must be a command that takes the rest of the
    // line as what to write.
    const char *write;   // writes one line: the text follows
    const char *close;
};
// Lets a failed test show the case's name instead of the bytes of the struct. GoogleTest finds it
// through the type's namespace, so it has to stay in the same one as SharedCase.
void PrintTo(const SharedCase &c, std::ostream *os) { *os << c.name; }

class SharedAppend : public testing::TestWithParam<SharedCase> {};

TEST_P(SharedAppend, LinesOfSeveralCopiesStayWhole)
{
    const SharedCase &c = GetParam();
    // 4 copies of 400 lines make 1600 lines, all different because each carries its copy and its
    // number.
    constexpr int kCopies = 4, kLines = 400;
    TempDir d;
    std::vector<std::unique_ptr<Proc>> copies;
    for (int k = 0; k < kCopies; k++) {
        // The order matters: out.txt is opened first, then the "ready" file is made, then the copy
        // waits. When all "ready" files exist, every copy has its log open and has only the
        // writing left, so the copies start together and not one after another.
        std::string script = std::string(c.open) + "\n"
                             "file open /write \\%r ready" + std::to_string(k) + "\nfile close \\%r\n"
                             "while not exist go { msleep 2 }\n"
                             "for \\%j 1 " + std::to_string(kLines) + " 1 { " + c.write +
                             " copy" + std::to_string(k) + "-\\%j-\\frepeat(x,150) }\n" + c.close +
                             "\nexit\n";
        d.write("c" + std::to_string(k) + ".qz", script);
        RunOptions o;
        o.args = {d.file("c" + std::to_string(k) + ".qz"), "-Y"};
        o.cwd = d.path;
        o.timeout_ms = 60000;
        // Held by pointer, so that a growing vector moves the pointers and not the running Proc
        // objects.
        copies.push_back(std::make_unique<Proc>());
        ASSERT_TRUE(copies.back()->start(o));
    }
    // Each copy makes its file "ready" when it waits for "go" (its own output to a pipe
    // may sit in its buffer).
    auto t0 = std::chrono::steady_clock::now();
    // The starting time is taken once, so the 30 seconds are for all copies together. A copy that
    // never gets ready ends the test here with its error output, instead of leaving the loop to
    // wait for ever.
    for (int k = 0; k < kCopies; k++) {
        while (access(d.file("ready" + std::to_string(k)).c_str(), F_OK) != 0) {
            ASSERT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30)) << copies[k]->err();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    d.write("go", "");   // all at once, so that their writes meet
    // All copies must have ended before out.txt is read, since a log may get its last lines only
    // when it is closed.
    for (auto &p : copies)
        EXPECT_EQ(p->wait_exit(60000), 0) << p->err();
    // The exact text of every line, such as "copy0-1-" and 150 times "x". A line of the file
    // counts as whole only if it equals one of these, so anything put before or after it, a time
    // stamp too, makes it differ.
    std::set<std::string> want;
    for (int k = 0; k < kCopies; k++)
        for (int j = 1; j <= kLines; j++)
            want.insert("copy" + std::to_string(k) + "-" + std::to_string(j) + "-" + std::string(150, 'x'));
    size_t whole = 0, torn = 0;
    std::string example;
    // Logs may hold lines of their own, so a line that is not wanted counts as torn only if it has
    // "copy" in it. Two texts run together, as in "copy0-1-xxcopy1-1-xx", are caught this way.
    // Lines with "CMD(" or "zzstring" are passed over although they may contain "copy".
    for (const auto &line : lines(d.read("out.txt"))) {
        if (want.count(line)) {
            whole++;
        } else if (line.find("copy") != std::string::npos && line.find("CMD(") == std::string::npos &&
                   line.find("zzstring") == std::string::npos) {
            torn++;
            if (example.empty())
                example = line;
        }
    }
    EXPECT_EQ(torn, 0u) << "for example: " << example;
    // Catches what the torn count cannot see: a line lost altogether leaves 1599, and a line
    // written twice makes 1601.
    EXPECT_EQ(whole, want.size());
}

// Each case must append to out.txt in the working directory, which the copies share and where the
// test reads the result. Opening it in a mode that empties the file would let one copy remove
// another's lines.
INSTANTIATE_TEST_SUITE_P(
    Copies, SharedAppend,
    testing::Values(
        SharedCase{"OpenAppend", "open append out.txt", "writeln file", "close write"},
        SharedCase{"TransactionLog", "log transactions out.txt append", "writeln transaction-log",
                   "close transactions"},
        SharedCase{"DebugLog", "log debug out.txt append", "writeln debug-log", "close debug"},
        SharedCase{"DebugLogStamped", "log debug out.txt append\nset debug timestamps on",
                   "writeln debug-log", "close debug"},
        SharedCase{"PacketLog", "log packets out.txt append", "writeln packet-log", "close packets"},
        SharedCase{"SessionLog", "log session out.txt append", "writeln session-log", "close session"},
        SharedCase{"FileChannel", "file open /append \\%c out.txt", "file write /line \\%c",
                   "file close \\%c"}),
    [](const testing::TestParamInfo<SharedCase> &i) { return std::string(i.param.name); });

}   // namespace
