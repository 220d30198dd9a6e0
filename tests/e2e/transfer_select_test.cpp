// Which files a SEND command picks, between two copies: the selection switches
// (dates, sizes, exceptions, backup files, content type), the other sources (a list
// file, several names, an array), and what the sender does with a file once it is sent.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace qztest;

namespace {

// Gives one copy commands separated by ";", each at its prompt.
bool give(Pty &t, std::string cmds)
{
    while (!cmds.empty()) {
        size_t e = cmds.find(';');
        t.send(cmds.substr(0, e) + "\r");
        if (!t.expect(kPrompt))
            return false;
        cmds = e == std::string::npos ? "" : cmds.substr(e + 1);
    }
    return true;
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
    ASSERT_TRUE(give(*p.snd, c.pre));
    ASSERT_TRUE(p.run("receive", c.send)) << p.said();
    EXPECT_EQ(files_in(p.rdir.path), c.arrive) << p.said();
    for (const std::string &f : files_in(p.rdir.path)) {
        if (access(p.sdir.file(f).c_str(), F_OK) == 0) {
            EXPECT_EQ(p.rdir.read(f), p.sdir.read(f)) << f;
        }
    }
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
        SelectCase{"Calibration", "", "send /calibrate:10", {"CALIBRATION"}},
        SelectCase{"CommandOutput", "", "csend /as-name:out.txt printf abc", {"out.txt"}},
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

// SEND without a name sends the ADD list, each entry in its own mode under its own
// as-name; a group's as-name template is filled in for each of its files (full
// names, as the list keeps them).
TEST(Transfer, TheSendListArrivesWithItsModesAndNames)
{
    TransferPair p;
    p.sdir.write("a.txt", "line one\nline two\n");
    std::string bin = random_bytes(5000, 7);
    bin.replace(10, 4, std::string(4, '\0'));
    p.sdir.write("b.bin", bin);
    p.sdir.write("c1.dat", random_bytes(700, 8));
    p.sdir.write("c2.dat", random_bytes(900, 9));
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(give(*p.snd, "add send-list a.txt text;add send-list b.bin binary b.out;"
                             "add send-list c*.dat binary \\fbasename(\\v(filename)).x;show status"));
    // The template is tried before any file has a name: that trial is no failure of the command.
    EXPECT_NE(p.snd->text().find(" SUCCESS"), std::string::npos) << p.snd->text();
    EXPECT_EQ(p.snd->text().find("ERROR"), std::string::npos) << p.snd->text();
    ASSERT_TRUE(p.run("receive", "send")) << p.said();
    EXPECT_EQ(files_in(p.rdir.path),
              (std::set<std::string>{"a.txt", "b.out", "c1.dat.x", "c2.dat.x"})) << p.said();
    EXPECT_EQ(p.rdir.read("a.txt"), p.sdir.read("a.txt"));
    EXPECT_EQ(p.rdir.read("b.out"), bin);
    EXPECT_EQ(p.rdir.read("c1.dat.x"), p.sdir.read("c1.dat"));
    EXPECT_EQ(p.rdir.read("c2.dat.x"), p.sdir.read("c2.dat"));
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
    if (!left.empty()) {
        EXPECT_EQ(p.sdir.read(left), "text\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, SendAfterwards,
    testing::Values(AfterCase{"Send", "send a.txt", "a.txt"}, AfterCase{"Move", "move a.txt", ""},
                    AfterCase{"MoveTo", "send /move-to:sent a.txt", "sent/a.txt"},
                    AfterCase{"RenameTo", "send /rename-to:a.old a.txt", "a.old"},
                    AfterCase{"RenameToATemplate", "send /rename-to:\\v(filename).sent a.txt", "a.txt.sent"},
                    // A filter changes what goes, not which file went.
                    AfterCase{"FilterMoveTo", "send /filter:{cat \\v(filename)} /move-to:sent a.txt", "sent/a.txt"},
                    AfterCase{"FilterRenameTo", "send /filter:{cat \\v(filename)} /rename-to:a.old a.txt", "a.old"},
                    AfterCase{"FilterRenameToATemplate",
                              "send /filter:{cat \\v(filename)} /rename-to:\\v(filename).sent a.txt", "a.txt.sent"},
                    AfterCase{"FilterDelete", "send /filter:{cat \\v(filename)} /delete a.txt", ""}),
    [](const testing::TestParamInfo<AfterCase> &i) { return std::string(i.param.name); });

// A file the receiver refuses was not sent: the sender deletes, moves or renames
// only what went. The receiver already holds its own, newer a.txt; b.txt is new
// to it.
struct RefusedSourceCase {
    const char *name;
    const char *receiver;   // the receiver's settings, separated by ";"
    const char *receive;
    const char *send;
    bool b_sent;            // b.txt is in the command and goes
};

class RefusedSource : public testing::TestWithParam<RefusedSourceCase> {};

TEST_P(RefusedSource, StaysWithTheSender)
{
    const RefusedSourceCase &c = GetParam();
    TransferPair p;
    p.rdir.write("a.txt", "theirs\n");
    set_mtime(p.rdir.file("a.txt"), kNew);
    p.sdir.write("a.txt", "mine\n");
    set_mtime(p.sdir.file("a.txt"), kOld);
    p.sdir.write("b.txt", "bee\n");
    ASSERT_EQ(mkdir(p.sdir.file("sent").c_str(), 0755), 0);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(give(*p.rcv, c.receiver));
    ASSERT_TRUE(p.run(c.receive, c.send)) << p.said();
    EXPECT_EQ(p.rdir.read("a.txt"), "theirs\n") << p.said();
    EXPECT_EQ(p.sdir.read("a.txt"), "mine\n") << p.said();
    EXPECT_EQ(files_in(p.sdir.file("sent")), std::set<std::string>{}) << p.said();
    if (c.b_sent) {
        EXPECT_EQ(p.rdir.read("b.txt"), "bee\n") << p.said();
        EXPECT_EQ(access(p.sdir.file("b.txt").c_str(), F_OK), -1) << "b.txt went, so it goes";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, RefusedSource,
    testing::Values(
        RefusedSourceCase{"MoveOntoDiscard", "set file collision discard", "receive", "move a.txt", false},
        RefusedSourceCase{"SendDeleteOntoNewer", "set file collision update", "receive", "send /delete a.txt", false},
        RefusedSourceCase{"MsendDeleteOntoDiscard", "set file collision discard", "receive",
                          "msend /delete a.txt b.txt", true},
        RefusedSourceCase{"MoveToOntoDiscard", "set file collision discard", "receive", "send /move-to:sent a.txt",
                          false},
        RefusedSourceCase{"RenameToOntoNewer", "set file collision update", "receive",
                          "send /rename-to:sent/a.old a.txt", false},
        RefusedSourceCase{"MsendDeleteOntoTheExceptionList", "", "receive /except:a.txt",
                          "msend /delete a.txt b.txt", true}),
    [](const testing::TestParamInfo<RefusedSourceCase> &i) { return std::string(i.param.name); });

}  // namespace

namespace {

// Where the receiver puts what comes: as-name templates, a directory, the receive
// switches that move, rename, filter or refuse each file.
struct ReceiveCase {
    const char *name;
    const char *pre;       // receiver's command first, or ""
    const char *receive;
    const char *send;
    std::set<std::string> arrive;   // files in the receiver's directory afterwards, by path
};

class ReceiveStores : public testing::TestWithParam<ReceiveCase> {};

// Every regular file below dir, as a relative path.
void walk(const std::string &dir, const std::string &rel, std::set<std::string> &out)
{
    for (const auto &n : tree_of(dir))
        if (n.back() != '/')
            out.insert(rel + n);
}

TEST_P(ReceiveStores, FilesLandAsAsked)
{
    const ReceiveCase &c = GetParam();
    TransferPair p;
    p.sdir.write("a.txt", "alpha\n");
    p.sdir.write("b.txt", "beta\n");
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(give(*p.rcv, c.pre));
    ASSERT_TRUE(p.run(c.receive, c.send)) << p.said();
    std::set<std::string> got;
    walk(p.rdir.path, "", got);
    EXPECT_EQ(got, c.arrive) << p.said();
    for (const std::string &f : got) {
        std::string want = f.find('a') != std::string::npos ? "alpha\n" : "beta\n";
        EXPECT_EQ(p.rdir.read(f), want) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, ReceiveStores,
    testing::Values(
        ReceiveCase{"AsNameTemplate", "", "receive \\\\v(filename).in", "send *.txt", {"a.txt.in", "b.txt.in"}},
        ReceiveCase{"IntoANewDirectory", "", "receive new/sub/", "send *.txt", {"new/sub/a.txt", "new/sub/b.txt"}},
        ReceiveCase{"MoveTo", "", "receive /move-to:inbox", "send a.txt", {"inbox/a.txt"}},
        ReceiveCase{"RenameTo", "", "receive /rename-to:\\v(filename).new", "send a.txt", {"a.txt.new"}},
        ReceiveCase{"Except", "", "receive /except:a*", "send *.txt", {"b.txt"}},
        ReceiveCase{"ExceptList", "", "receive /except:{{x*}{b*}}", "send *.txt", {"a.txt"}},
        ReceiveCase{"Filter", "", "receive /filter:{cat > \\v(filename).f}", "send a.txt", {"a.txt.f"}},
        ReceiveCase{"CalibrationGoesNowhere", "", "receive /calibrate", "send /calibrate:10", {}},
        ReceiveCase{"IntoACommand", "set transfer pipes on", "receive {!cat > got-a}", "send a.txt", {"got-a"}}),
    [](const testing::TestParamInfo<ReceiveCase> &i) { return std::string(i.param.name); });

// A name the peer chose is only a file name, also where the receiver's as-name,
// filter or command takes it in: it never leaves the directory and never adds to a
// command.
struct PeerNameCase {
    const char *name;
    const char *pre;
    const char *receive;
    const char *asname;    // the name the sender gives the file
    const char *arrive = nullptr;   // the file that must hold the data, when one is named
};

class PeerNames : public testing::TestWithParam<PeerNameCase> {};

TEST_P(PeerNames, StayAFileName)
{
    const PeerNameCase &c = GetParam();
    TransferPair p;
    p.sdir.write("a.txt", "alpha\n");
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(give(*p.rcv, c.pre));
    ASSERT_TRUE(p.run(c.receive, std::string("send /as-name:{") + c.asname + "} a.txt")) << p.said();
    EXPECT_NE(access(p.rdir.file("pwned").c_str(), F_OK), 0) << p.said();
    EXPECT_NE(access((p.rdir.path + "/../up.txt.in").c_str(), F_OK), 0) << p.said();
    std::set<std::string> got;
    walk(p.rdir.path, "", got);
    for (const std::string &f : got)
        EXPECT_EQ(p.rdir.read(f), "alpha\n") << f;
    if (c.arrive) {
        EXPECT_EQ(got.count(c.arrive), 1u) << p.said();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, PeerNames,
    testing::Values(
        PeerNameCase{"TemplateDoesNotClimb", "", "receive \\\\v(filename).in", "../up.txt"},
        PeerNameCase{"FilterTakesOneWord", "set file names literal", "receive /filter:{cat > \\v(filename)}", "x;touch pwned"},
        PeerNameCase{"CommandTakesOneWord", "set transfer pipes on;set file names literal", "receive {!cat > \\\\v(filename)}",
                     "x$(touch pwned)"},
        // The name is one word wherever the template puts it: bare, or inside its quotes.
        PeerNameCase{"FilterInDoubleQuotes", "set file names literal", "receive /filter:{cat > \"in-\\v(filename)\"}",
                     "x$(touch pwned)", "in-x$(touch pwned)"},
        PeerNameCase{"FilterInSingleQuotes", "set file names literal", "receive /filter:{cat > 'in-\\v(filename)'}",
                     "x'$(touch pwned)'", "in-x'$(touch pwned)'"},
        PeerNameCase{"ReceiveCommandSubstitution", "set file names literal",
                     "receive /command {cat >> sink-\\\\v(filename)}", "qz$(touch pwned)x", "sink-qz$(touch pwned)x"},
        PeerNameCase{"ReceiveCommandBackquotes", "set file names literal",
                     "receive /command {cat >> sink-\\\\v(filename)}", "qz`touch pwned`x", "sink-qz`touch pwned`x"},
        PeerNameCase{"ReceiveCommandSemicolon", "set file names literal",
                     "receive /command {cat >> sink-\\\\v(filename)}", "qz;touch pwned", "sink-qz;touch pwned"},
        PeerNameCase{"ReceiveCommandPipe", "set file names literal",
                     "receive /command {cat >> sink-\\\\v(filename)}", "qz|touch pwned", "sink-qz|touch pwned"},
        PeerNameCase{"ReceiveCommandAnd", "set file names literal",
                     "receive /command {cat >> sink-\\\\v(filename)}", "qz&&touch pwned", "sink-qz&&touch pwned"},
        PeerNameCase{"ReceiveCommandQuote", "set file names literal",
                     "receive /command {cat >> \"sink-\\\\v(filename)\"}", "qz\"$(touch pwned)\"", "sink-qz\"$(touch pwned)\""}),
    [](const testing::TestParamInfo<PeerNameCase> &i) { return std::string(i.param.name); });

// A peer's names reach a receiver's command as one word each by every route the
// template gives them (a function of the name, a macro that returns it, a variable
// that holds the reference): nothing of them runs, and each file's data lands in the
// sink named with the transformed name.
struct RouteCase {
    const char *name;
    const char *pre;       // the receiver's commands first, separated by ";"
    const char *receive;
    int fold;              // the sink's name: the peer's name as is (0), lowered (1), raised (2)
};

class PeerNameRoutes : public testing::TestWithParam<RouteCase> {};

TEST_P(PeerNameRoutes, RunNothingOfTheNames)
{
    const RouteCase &c = GetParam();
    const char *names[] = {"q$(touch M1)x", "q`touch M2`x", "q;touch M3", "q|touch M4",
                           "q&&touch M5", "q\"$(touch M7)\"x", "q\ntouch M8"};
    TransferPair p;
    for (const char *n : names)
        p.sdir.write(n, std::string("data of ") + n);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.both("set file names literal"));
    ASSERT_TRUE(give(*p.rcv, c.pre));
    ASSERT_TRUE(p.run(c.receive, "send /binary q*")) << p.said();
    for (const char *m : {"M1", "M2", "M3", "M4", "M5", "M7", "M8", "m1", "m2", "m3", "m4", "m5", "m7", "m8"})
        EXPECT_NE(access(p.rdir.file(m).c_str(), F_OK), 0) << m << " was made by a name\n" << p.said();
    for (const char *n : names) {
        std::string sink = std::string("sink-") + n;
        for (char &ch : sink)
            ch = c.fold == 1 ? (char)std::tolower((unsigned char)ch)
                 : c.fold == 2 ? (char)std::toupper((unsigned char)ch) : ch;
        sink.replace(0, 5, "sink-");
        EXPECT_EQ(p.rdir.read(sink), std::string("data of ") + n) << sink << "\n" << p.said();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, PeerNameRoutes,
    testing::Values(
        RouteCase{"CommandBasename", "", "receive /command {cat >> sink-\\\\fbasename(\\\\v(filename))}", 0},
        RouteCase{"CommandUpper", "", "receive /command {cat >> sink-\\\\fupper(\\\\v(filename))}", 2},
        RouteCase{"CommandReplace", "", "receive /command {cat >> \"sink-\\\\freplace(\\\\v(filename),zz,z)\"}", 0},
        RouteCase{"CommandMacroReturn", "define qzn return \\v(filename)",
                  "receive /command {cat >> sink-\\\\fexecute(qzn)}", 0},
        RouteCase{"CommandVariable", "define \\%n \\fbasename(\\v(filename))",
                  "receive /command {cat >> sink-\\\\%n}", 0},
        RouteCase{"ReceiveFilterLower", "set receive filter {cat > sink-\\flower(\\v(filename))}", "receive", 1},
        RouteCase{"AsNameIntoACommand", "set transfer pipes on", "receive {!cat >> sink-\\\\fbasename(\\\\v(filename))}", 0}),
    [](const testing::TestParamInfo<RouteCase> &i) { return std::string(i.param.name); });

// A send filter reads each file through its command; a file's name, whatever it holds,
// is one word of that command.
TEST(Transfer, SendFilterTakesTheNameAsOneWord)
{
    for (const char *filter : {"tr a-z A-Z < \\v(filename)", "tr a-z A-Z < \\fbasename(\\v(filename))"})
        for (const char *name : {"x;touch pwned", "x$(touch pwned)", "x'`touch pwned`'"}) {
            SCOPED_TRACE(std::string(filter) + " with " + name);
            TransferPair p;
            p.sdir.write(name, "alpha\n");
            ASSERT_TRUE(p.start());
            ASSERT_TRUE(give(*p.rcv, "set file names literal"));
            ASSERT_TRUE(p.run("receive", std::string("send /filter:{") + filter + "} x*")) << p.said();
            EXPECT_NE(access(p.sdir.file("pwned").c_str(), F_OK), 0) << p.said();
            EXPECT_EQ(p.rdir.read(name), "ALPHA\n") << p.said();
        }
}

// Transfer commands that cannot start fail before anything moves, with their message.
struct RefusedCase {
    const char *name;
    const char *cmds;
    const char *msg;
};

class TransferRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(TransferRefused, FailsWithItsMessage)
{
    TempDir d;
    for (const char *f : {"afile", "a.txt", "b.txt"})
        d.write(f, "x\n");
    RunOptions o;
    o.args = {"-Y"};
    o.cwd = d.path;
    o.home = d.path;
    Pty t(o);
    ASSERT_TRUE(t.started() && t.expect(kPrompt));
    std::string cmds = GetParam().cmds;
    for (size_t at = 0; at < cmds.size();) {
        size_t e = cmds.find('\n', at);
        if (e == std::string::npos)
            e = cmds.size();
        t.send(cmds.substr(at, e - at) + "\r");
        at = e + 1;
    }
    EXPECT_TRUE(t.expect(GetParam().msg)) << t.text();
    EXPECT_TRUE(t.expect(kPrompt)) << t.text();
    EXPECT_EQ(t.text().find("READY TO"), std::string::npos) << t.text();
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, TransferRefused,
    testing::Values(
        RefusedCase{"GetIntoADirectoryThatCannotBeMade", "get x afile/sub/", "?Can't create afile/sub/"},
        RefusedCase{"ReceiveIntoADirectoryThatCannotBeMade", "receive afile/sub/", "?Can't create afile/sub/"},
        RefusedCase{"SendWithoutAName", "send", "?Filename required but not given"},
        RefusedCase{"SendListEmptiedByClear", "add send-list a.txt\nclear send-list\nsend",
                    "?Filename required but not given"},
        RefusedCase{"AddGroupUnderOneName", "add send-list *.txt text newname",
                    "?As-name for file group must contain variables such as \\v(filename)"},
        RefusedCase{"SendGroupUnderOneName", "send *.txt newname",
                    "?As-name for file group must contain variables such as \\v(filename)"},
        RefusedCase{"SendGroupFromAPosition", "send /starting-at:0 *.txt",
                    "?/STARTING-AT may not be used with multiple files."},
        RefusedCase{"SendXmodemGroup", "send /protocol:xmodem *.txt",
                    "Sorry, you can only send one file at a time with XMODEM protocol"},
        RefusedCase{"MsendXmodem", "set protocol xmodem\nmsend a.txt b.txt",
                    "Sorry, you can only send one file at a time with XMODEM protocol"},
        RefusedCase{"SendMailAddressTooLong", "send /mail:xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx a.txt", "?E-mail address too long"},
        RefusedCase{"SendFilterWithoutTheName", "send /filter:{gzip -c} a.txt",
                    "?Filter must contain a replacement variable for filename."},
        RefusedCase{"SendArrayRange", "declare \\&a[10]\nsend /array:a[3:20]", "?Bad array range - [3:20]"},
        RefusedCase{"SendNoSuchArray", "send /array:q", "?No such array: q"},
        // Its Kbytes times 1024 would pass 64 bits.
        RefusedCase{"SendCalibrationBeyond64Bits", "send /calibrate:9007199254740992",
                    "?Magnitude of result too large for integer - 9007199254740992"},
        RefusedCase{"SendListFileWildcard", "send /listfile:*.txt", "?Wildcards not allowed"},
        RefusedCase{"SendBadDate", "send /after:xyz a.txt", "?Unknown date-time word"},
        RefusedCase{"MoveToAfterDelete", "move /move-to:x a.txt", "?Sorry, /DELETE conflicts with /MOVE or /RENAME"},
        RefusedCase{"RecoverInTextMode", "set file patterns off\nset file scan off\nsend /recover /text a.txt",
                    "?Sorry, /BINARY required"},
        // /TEXT turns the name patterns off for the command.
        RefusedCase{"RecoverInTextModeWithPatterns", "set file scan off\nsend /recover /text a.txt",
                    "?Sorry, /BINARY required"},
        RefusedCase{"GetWithoutAName", "get", "?A remote file specification is required"},
        RefusedCase{"XmodemNeedsAName", "receive /protocol:xmodem",
                    "Sorry, you must specify a name when receiving a file with XMODEM protocol"},
        RefusedCase{"ExternalCommandTooLong",
                    "set protocol xmodem {} {} {sx %s} {sx %s} {rx %s} {rx %s}\nreceive "
                    "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
                    "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
                    "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
                    "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn",
                    "?Sorry, external protocol command too long, 355 max"}),
    [](const testing::TestParamInfo<RefusedCase> &i) { return std::string(i.param.name); });

}  // namespace

namespace {

// An external protocol's program gets every name and path as one word of its own,
// whatever the name holds, where the template puts it, and for a group every file of
// it; a program that failed fails the transfer. Stand-ins for the programs record
// how they were called.
struct ExternalCase {
    const char *name;
    const char *dir;                  // the working directory below the test's, "" its own
    std::vector<const char *> files;  // made there
    const char *cmds;                 // given at the prompt, one a line
    std::vector<const char *> argv;   // what the program got; "@/" is the working directory
    int exit;                         // the stand-in's exit status
};

class ExternalProtocol : public testing::TestWithParam<ExternalCase> {};

TEST_P(ExternalProtocol, NamesAreWordsOfTheProgram)
{
    const ExternalCase &c = GetParam();
    TempDir d;
    std::string bin = d.file("bin");
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    for (const char *prog : {"sz", "rz", "sx", "rx"}) {
        d.write(std::string("bin/") + prog, std::string("#!/bin/sh\nprintf '%s\\0' \"$(basename \"$0\")\" \"$@\" >> \"") +
                                            d.file("argv") + "\"\nexit " + std::to_string(c.exit) + "\n");
        ASSERT_EQ(chmod((bin + "/" + prog).c_str(), 0755), 0);
    }
    std::string cwd = *c.dir ? d.file(c.dir) : d.path;
    if (*c.dir) {
        ASSERT_EQ(mkdir(cwd.c_str(), 0755), 0);
    }
    for (const char *f : c.files)
        d.write(*c.dir ? std::string(c.dir) + "/" + f : std::string(f), "data\n");
    RunOptions o;
    o.args = {"-Y"};
    o.cwd = cwd;
    o.home = d.path;
    o.env = {{"PATH", bin + ":/usr/bin:/bin"}};
    Pty t(o);
    ASSERT_TRUE(t.started() && t.expect(kPrompt));
    std::string cmds = c.cmds;
    for (size_t at = 0; at < cmds.size();) {
        size_t e = cmds.find('\n', at);
        if (e == std::string::npos)
            e = cmds.size();
        t.send(cmds.substr(at, e - at) + "\r");
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
        at = e + 1;
    }
    t.mark();
    t.send("echo [\\v(status)]\r");
    EXPECT_TRUE(t.expect(c.exit ? "\n[1]" : "\n[0]")) << t.text();
    std::multiset<std::string> want, got;
    for (const char *a : c.argv) {
        std::string w = a;
        if (w.rfind("@/", 0) == 0)
            w = cwd + w.substr(1);
        want.insert(w);
    }
    std::string rec = d.read("argv");
    for (size_t at = 0; at < rec.size();) {
        size_t e = rec.find('\0', at);
        if (e == std::string::npos)
            e = rec.size();
        got.insert(rec.substr(at, e - at));
        at = e + 1;
    }
    EXPECT_EQ(got, want) << t.text();
    for (const std::string &dir : {d.path, cwd})
        for (const char *m : {"M1", "M7", "M8", "M9"})
            EXPECT_NE(access((dir + "/" + m).c_str(), F_OK), 0) << m << " was made by a name\n" << t.text();
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, ExternalProtocol,
    testing::Values(
        ExternalCase{"SendSemicolon", "", {"q;date>M7"}, "set protocol zmodem\nsend /binary q;date>M7",
                     {"sz", "@/q;date>M7"}, 0},
        ExternalCase{"SendPipe", "", {"q|tee>M9"}, "set protocol zmodem\nsend /binary q|tee>M9",
                     {"sz", "@/q|tee>M9"}, 0},
        ExternalCase{"SendSubstitution", "", {"q$(date>M8)x"}, "set protocol zmodem\nsend /binary q$(date>M8)x",
                     {"sz", "@/q$(date>M8)x"}, 0},
        // A name that looks like an option arrives as a full path.
        ExternalCase{"SendDashName", "", {"-x"}, "set protocol zmodem\nsend /binary -x", {"sz", "@/-x"}, 0},
        ExternalCase{"SendFromAHostileDirectory", "d$(touch M1)w", {"w.bin"}, "set protocol zmodem\nsend /binary w.bin",
                     {"sz", "@/w.bin"}, 0},
        ExternalCase{"SendAllFromAHostileDirectory", "d$(touch M1)w", {"a.bin", "b c.bin", "q;date>M7"},
                     "set protocol zmodem\nsend /binary *", {"sz", "@/a.bin", "@/b c.bin", "@/q;date>M7"}, 0},
        ExternalCase{"SendPatternKeepsItsLiteralPart", "", {"q;1.bin", "q;2.bin", "q;1.txt"},
                     "set protocol zmodem\nsend /binary q;*.bin", {"sz", "@/q;1.bin", "@/q;2.bin"}, 0},
        ExternalCase{"SendInTheTemplatesQuotes", "", {"q$(date>M8)x"},
                     "set protocol zmodem {} {} {sz \"%s\"} {sz \"%s\"} {rz} {rz}\nsend /binary q$(date>M8)x",
                     {"sz", "@/q$(date>M8)x"}, 0},
        // The program failed: however the command line ends, the transfer has failed.
        ExternalCase{"FailedProgramFails", "", {"q;date>M7"}, "set protocol zmodem\nsend /binary q;date>M7",
                     {"sz", "@/q;date>M7"}, 1},
        ExternalCase{"XmodemReceiveName", "", {}, "set protocol xmodem\nreceive q;date>M7", {"rx", "q;date>M7"}, 0},
        ExternalCase{"XmodemReceiveInTheTemplatesQuotes", "", {},
                     "set protocol xmodem {} {} {sx %s} {sx %s} {rx '%s'} {rx \"%s\"}\nreceive /text q$(date>M8)x'y",
                     {"rx", "q$(date>M8)x'y"}, 0}),
    [](const testing::TestParamInfo<ExternalCase> &i) { return std::string(i.param.name); });

}  // namespace

namespace {

// A mail address or print options come from the peer: the receiver's mail and print
// programs (stand-ins here that record how they were called) never take them for
// options of their own.
struct DispositionCase {
    const char *name;
    const char *send;
    const char *args_file;   // what the stand-in recorded, "" when it must not have run
    const char *args;
};

class Dispositions : public testing::TestWithParam<DispositionCase> {};

TEST_P(Dispositions, PeerTextIsNeverAnOption)
{
    const DispositionCase &c = GetParam();
    TransferPair p;
    std::string bin = p.rdir.path + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    for (const char *prog : {"mail", "lp"}) {
        p.rdir.write(std::string("bin/") + prog, std::string("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/") +
                                                   prog + ".args\"\ncat > \"$HOME/" + prog + ".body\"\n");
        ASSERT_EQ(chmod((bin + "/" + prog).c_str(), 0755), 0);
    }
    p.renv = {{"PATH", bin + ":/usr/bin:/bin"}};
    p.sdir.write("a.txt", "alpha\n");
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.run("receive", c.send)) << p.said();
    if (*c.args_file) {
        EXPECT_EQ(p.rdir.read(c.args_file), c.args) << p.said();
    } else {
        EXPECT_NE(access(p.rdir.file("mail.args").c_str(), F_OK), 0);
        EXPECT_NE(access(p.rdir.file("lp.args").c_str(), F_OK), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, Dispositions,
    testing::Values(
        DispositionCase{"MailToAnAddress", "send /mail:ann@example.org a.txt", "mail.args",
                        "-s\na.txt\n--\nann@example.org\n"},
        DispositionCase{"MailCommand", "mail a.txt ann@example.org", "mail.args",
                        "-s\na.txt\n--\nann@example.org\n"},
        DispositionCase{"PrintWithOptions", "send /print:{2up} a.txt", "lp.args", "2up\n"},
        DispositionCase{"MailToADashIsARecipient", "send /mail:{-oQ/tmp/x} a.txt", "mail.args",
                        "-s\na.txt\n--\n-oQ/tmp/x\n"},
        DispositionCase{"PrintWithADashIsRefused", "send /print:{-o evil} a.txt", "", ""}),
    [](const testing::TestParamInfo<DispositionCase> &i) { return std::string(i.param.name); });

// RESEND completes a partial file under every collision setting but the two that
// never change an existing file; a local file longer than the one sent is not its
// start and is not added to. Where the file is not completed it is left exactly as
// it was, and where that fails the transfer both sides say why.
struct RecoveryCase {
    const char *name;
    const char *collision;   // "" the default
    size_t local;            // bytes of the file the receiver has
    bool completed;
    const char *refusal;     // the receiver's reason for a failure, "" none
};

class Recovery : public testing::TestWithParam<RecoveryCase> {};

TEST_P(Recovery, CompletesAPartialFileOrSaysWhyNot)
{
    const RecoveryCase &c = GetParam();
    TransferPair p;
    std::string data = random_bytes(40000, 8);
    std::string local = c.local <= data.size() ? data.substr(0, c.local) : data + std::string(c.local - data.size(), 'x');
    p.sdir.write("data.bin", data);
    p.rdir.write("data.bin", local);
    ASSERT_TRUE(p.start());
    if (*c.collision) {
        ASSERT_TRUE(give(*p.rcv, std::string("set file collision ") + c.collision));
    }
    ASSERT_TRUE(p.both("log transactions t.log"));
    ASSERT_TRUE(p.run("receive", "resend data.bin")) << p.said();
    ASSERT_TRUE(p.both("close transaction-log"));
    std::string rlog = p.rdir.read("t.log"), slog = p.sdir.read("t.log");
    SCOPED_TRACE(p.said() + "\nreceiver's log:\n" + rlog + "\nsender's log:\n" + slog);
    EXPECT_EQ(rlog.find(" backup:"), std::string::npos) << "no backup is made";
    EXPECT_EQ(rlog.find("overwriting"), std::string::npos) << "nothing is overwritten";
    EXPECT_EQ(files_in(p.rdir.path), (std::set<std::string>{"data.bin", "t.log"}));
    // What \v(xferstatus) and \v(xfermsg) say on one side.
    auto status = [](Pty &t, const std::string &want) {
        t.mark();
        t.send("echo [\\v(xferstatus)|\\v(xfermsg)]\r");
        EXPECT_TRUE(t.expect("\n[" + want + "]")) << t.since_mark();
        EXPECT_TRUE(t.expect(kPrompt));
    };
    EXPECT_TRUE(p.rdir.read("data.bin") == (c.completed ? data : local));
    if (!*c.refusal) {
        status(*p.snd, "0|");
        status(*p.rcv, "0|");
        return;
    }
    std::string why = std::string("Refused: ") + c.refusal;
    EXPECT_NE(rlog.find(std::string(" refused: ") + c.refusal), std::string::npos);
    EXPECT_NE(rlog.find(" failed: " + why), std::string::npos);
    EXPECT_NE(slog.find(" failed: Refused by receiver: recovery"), std::string::npos);
    status(*p.rcv, "1|" + why);
    status(*p.snd, "1|Refused by receiver: recovery");
}

INSTANTIATE_TEST_SUITE_P(Transfer, Recovery,
                         testing::Values(RecoveryCase{"Default", "", 15000, true, ""},
                                         RecoveryCase{"Backup", "backup", 15000, true, ""},
                                         RecoveryCase{"Overwrite", "overwrite", 15000, true, ""},
                                         RecoveryCase{"Append", "append", 15000, true, ""},
                                         // Refused by its name, as any file onto an existing one.
                                         RecoveryCase{"Discard", "discard", 15000, false, ""},
                                         RecoveryCase{"Rename", "rename", 15000, false, "recovery not permitted"},
                                         RecoveryCase{"LocalFileLonger", "", 40001, false,
                                                      "recovery: local file is longer"}),
                         [](const testing::TestParamInfo<RecoveryCase> &i) { return std::string(i.param.name); });

// A file received by appending to an existing one is never deleted when the
// transfer breaks off, whatever SET FILE INCOMPLETE says: the part before was not
// the transfer's to lose.
TEST(Transfer, AnInterruptedAppendKeepsWhatWasThere)
{
    TransferPair p;
    ASSERT_TRUE(p.start());
    for (const char *s : {"set streaming off", "set window 1", "set retry-limit 2", "set send timeout 1",
                          "set receive timeout 1"})
        ASSERT_TRUE(p.both(s));
    ASSERT_TRUE(give(*p.rcv, "set file incomplete discard;set file collision append"));
    std::string text;
    for (int i = 0; i < 20000; i++)
        text += "line " + std::to_string(i) + "\n";
    p.sdir.write("t.txt", text);
    p.rdir.write("t.txt", "kept before\n");
    Fault cut;
    cut.cut_after = 60000;
    ASSERT_TRUE(p.run("receive", "send /text t.txt", cut, {}, 90000));
    std::string got = p.rdir.read("t.txt");
    EXPECT_EQ(got.substr(0, 12), "kept before\n");
    EXPECT_LT(got.size(), text.size() + 12);
}

}  // namespace

namespace {

// The path part of a name from the peer: in the automatic and relative path modes a
// leading "/" and "." components are dropped and a leading "~" is a character of the
// name, so the file stays below the receiver's directory; a ".." is refused.
struct PeerPathCase {
    const char *name;
    const char *pathmode;
    const char *asname;
    const char *stored;   // where it lands, "" refused
};

class PeerPaths : public testing::TestWithParam<PeerPathCase> {};

TEST_P(PeerPaths, StayBelowTheDirectory)
{
    const PeerPathCase &c = GetParam();
    TransferPair p;
    p.sdir.write("a.txt", "alpha\n");
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(give(*p.rcv, std::string("set receive pathnames ") + c.pathmode));
    ASSERT_TRUE(p.run("receive", std::string("send /as-name:{") + c.asname + "} a.txt")) << p.said();
    std::set<std::string> got;
    walk(p.rdir.path, "", got);
    if (*c.stored) {
        EXPECT_EQ(got, std::set<std::string>{c.stored}) << p.said();
    } else {
        EXPECT_EQ(got, std::set<std::string>{}) << p.said();
        EXPECT_NE(p.said().find("Access denied"), std::string::npos) << p.said();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, PeerPaths,
    testing::Values(PeerPathCase{"AutoAbsolute", "auto", "/tmp/qz-abs/x.txt", "tmp/qz-abs/x.txt"},
                    PeerPathCase{"RelativeAbsolute", "relative", "/tmp/qz-abs/x.txt", "tmp/qz-abs/x.txt"},
                    PeerPathCase{"OffKeepsOnlyTheName", "off", "/tmp/qz-abs/x.txt", "x.txt"},
                    PeerPathCase{"AutoTilde", "auto", "~/x.txt", "~/x.txt"},
                    PeerPathCase{"AutoDots", "auto", "./d/./x.txt", "d/x.txt"},
                    PeerPathCase{"AutoClimb", "auto", "d/../../x.txt", ""},
                    PeerPathCase{"OffClimb", "off", "../x.txt", ""}),
    [](const testing::TestParamInfo<PeerPathCase> &i) { return std::string(i.param.name); });

}  // namespace

namespace {

// After a transfer both sides tell what moved, in their variables and in the
// transaction log.
TEST(Transfer, VariablesAndTheTransactionLogAfterATransfer)
{
    TransferPair p;
    p.sdir.write("data.bin", random_bytes(30000, 9));
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.both("log transactions t.log"));
    for (Pty *t : {p.snd.get(), p.rcv.get()}) {
        t->mark();
        t->send("echo [\\v(xferstatus)]\r");
        EXPECT_TRUE(t->expect("[-1]")) << t->since_mark();
        ASSERT_TRUE(t->expect(kPrompt));
    }
    ASSERT_TRUE(p.run("receive", "send data.bin")) << p.said();
    ASSERT_TRUE(p.both("close transaction-log"));
    for (Pty *t : {p.snd.get(), p.rcv.get()}) {
        TempDir &d = t == p.snd.get() ? p.sdir : p.rdir;
        t->mark();
        t->send("echo [\\v(xferstatus)|\\v(filespec)|\\v(filenumber)|\\v(tfsize)|\\v(xfermsg)]\r");
        EXPECT_TRUE(t->expect("[0|" + d.path + "/data.bin|1|30000|]")) << t->since_mark();
        ASSERT_TRUE(t->expect(kPrompt));
        t->mark();
        t->send("echo CPS:\\v(cps)\r");
        ASSERT_TRUE(t->expect(kPrompt));
        size_t at = t->text().rfind("\nCPS:");
        ASSERT_NE(at, std::string::npos) << t->since_mark();
        EXPECT_GT(strtol(t->text().c_str() + at + 5, nullptr, 10), 0) << t->since_mark();
        std::string log = d.read("t.log");
        EXPECT_NE(log.find("data.bin"), std::string::npos) << log;
        EXPECT_NE(log.find("30000"), std::string::npos) << log;
    }
}

}  // namespace

namespace {

// SET FILE COLLISION UPDATE replaces only a file older than the one coming.
struct UpdateCase {
    const char *name;
    time_t existing;   // date of the receiver's file; the sender's is kNew - 3600
    const char *kept;
};

class UpdateCollision : public testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateCollision, OnlyAnOlderFileIsReplaced)
{
    TransferPair p;
    p.rdir.write("a.txt", "old\n");
    p.sdir.write("a.txt", "new\n");
    set_mtime(p.rdir.file("a.txt"), GetParam().existing);
    set_mtime(p.sdir.file("a.txt"), kNew - 3600);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.both("set file collision update"));
    ASSERT_TRUE(p.run("receive", "send /text a.txt")) << p.said();
    EXPECT_EQ(p.rdir.read("a.txt"), GetParam().kept) << p.said();
}

INSTANTIATE_TEST_SUITE_P(Transfer, UpdateCollision,
                         testing::Values(UpdateCase{"OlderIsReplaced", kOld, "new\n"},
                                         UpdateCase{"NewerIsKept", kNew, "old\n"}),
                         [](const testing::TestParamInfo<UpdateCase> &i) { return std::string(i.param.name); });

}  // namespace

namespace {

// SEND /RECURSIVE sends the matching files of a whole tree, each under its relative
// path; a directory named alone sends everything under it.
TEST(Transfer, RecursiveSendKeepsTheTree)
{
    for (const char *cmd : {"send /recursive *.txt", "send /recursive top", "send /recursive top/"}) {
        SCOPED_TRACE(cmd);
        TransferPair p;
        ASSERT_EQ(mkdir(p.sdir.file("top").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(p.sdir.file("top/sub").c_str(), 0755), 0);
        p.sdir.write("top/one.txt", "one\n");
        p.sdir.write("top/sub/two.txt", "two\n");
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.run("receive", cmd)) << p.said();
        std::set<std::string> got;
        walk(p.rdir.path, "", got);
        EXPECT_EQ(got, (std::set<std::string>{"top/one.txt", "top/sub/two.txt"})) << p.said();
        EXPECT_EQ(p.rdir.read("top/sub/two.txt"), "two\n");
    }
}

// SEND /RECURSIVE * in a tree with links out of it, a directory named "~" and a file
// ~qznouser9: every file the walk finds arrives under its own name, none from above
// the tree, and the receiver's own qznouser9 is neither replaced nor backed up.
TEST(Transfer, RecursiveSendTakesTheTreeAsItStands)
{
    TransferPair p;
    make_link_tree(p.sdir);
    p.rdir.write("qznouser9", "mine\n");
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(give(*p.snd, "cd tree"));
    ASSERT_TRUE(give(*p.rcv, "set receive pathnames relative"));
    ASSERT_TRUE(p.run("receive", "send /recursive *")) << p.said();
    std::set<std::string> got;
    walk(p.rdir.path, "", got);
    EXPECT_EQ(got, (std::set<std::string>{"f1.txt", "qznouser9", "sub/f2.txt", "~/inner.txt", "~qznouser9"}))
        << p.said();
    EXPECT_EQ(p.rdir.read("~/inner.txt"), "tree/~/inner.txt\n");
    EXPECT_EQ(p.rdir.read("~qznouser9"), "tree/~qznouser9\n");
    EXPECT_EQ(p.rdir.read("qznouser9"), "mine\n");
}

}  // namespace

namespace {

// With SET FILE EOF CTRL-Z a received text file ends with its Ctrl-Z.
TEST(Transfer, ATextFileEndedByCtrlZGetsIt)
{
    TransferPair p;
    p.sdir.write("t.txt", "one\ntwo\n");
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(give(*p.rcv, "set file eof ctrl-z"));
    ASSERT_TRUE(p.run("receive", "send /text t.txt")) << p.said();
    EXPECT_EQ(p.rdir.read("t.txt"), "one\ntwo\n\x1a");
    ASSERT_TRUE(p.run("receive", "send /binary t.txt")) << p.said();
    EXPECT_EQ(p.rdir.read("t.txt"), "one\ntwo\n");
}

}  // namespace
