// DIAL, REDIAL, PDIAL, ANSWER, LOOKUP and HANGUP against a fake Hayes-type modem on a
// pseudo-terminal that the program opens as its line.
#include "tests/support/fake_modem.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <tuple>
#include <unistd.h>

using namespace qztest;

namespace {

// One run against the fake modem. The directories and the modem live as long as the test's
// DialRun, so dialed(), received() and the files the program wrote can still be examined after the
// program has exited. out is r.out split into lines with the escapes stripped, while has()
// searches the raw r.out and suits text that is only part of a line.
struct DialRun {
    TempDir dir, locks;
    FakeModem modem;
    RunResult r;
    std::vector<std::string> out;
    bool has(const std::string &s) const { return r.out.find(s) != std::string::npos; }
};

// Runs the commands with the modem's line set up: the usual modem, no carrier watch (a
// pty has no carrier), no pre-dial hang-up unless the commands ask for it.
void dialrun(DialRun &d, const std::string &cmds, FakeModemScript s = {}, int timeout_ms = 30000)
{
    // A failed ASSERT leaves only this function, not the test that called it: the test then goes
    // on with an untouched r and out.
    ASSERT_TRUE(d.modem.start(s));
    RunOptions o;
    // Working directory and home are the same temporary directory, so relative names in the
    // scripts, such as dir.txt or cx.log, are found through d.dir.
    o.cwd = d.dir.path;
    o.home = d.dir.path;
    o.env = {{"QZ_LOCKDIR", d.locks.path}};
    o.timeout_ms = timeout_ms;
    // The set-up comes before cmds, so a test can override any of it: "set dial retries 3" in cmds
    // wins over the 1 here. The hang-up method is set after cmds for the opposite reason: a HANGUP
    // in the test must still use the modem command, and only the end of the run goes by signal.
    std::string text = "set line " + d.modem.line() +
                       "\nset background off\nset speed 9600\nset carrier-watch off\nset modem type hayes-2400\n"
                       "set dial hangup off\nset dial connect off\nset dial retries 1\n"
                       "set dial interval 1\nset hints off\nset exit warning off\n" +
                       cmds + "\nset modem hangup-method rs232-signal\nexit\n";
    d.r = run_script(text, o);
    d.out = lines(strip_escapes(d.r.out));   // without the bell of a failed dial
}

// The variables are read by an ECHO after the DIAL, so this checks what the call leaves behind and
// not just what it prints. The brackets show where each value begins and ends.
TEST(Dial, CompletesWithItsMessageAndStatusZero)
{
    DialRun d;
    dialrun(d, "dial 5551234\necho status=\\v(dialstatus) [\\v(dialmessage)] [\\v(dialresult)]");
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(d.has(" Call complete: \"CONNECT 9600\".")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, "status=0 [DIAL succeeded] [CONNECT 9600]")) << d.r.out;
    auto dials = d.modem.dialed();
    // Must stop the test here when it fails, since dials[0] is read next.
    ASSERT_EQ(dials.size(), 1u) << d.modem.received();
    EXPECT_EQ(dials[0], "5551234");
}

// Each failing result of the modem: the failure message and the status it leaves.
struct FailCase {
    const char *name;
    const char *setup;     // commands before the DIAL
    // It becomes the only entry of dial_results, and the set-up allows one attempt, so one answer
    // settles the case.
    const char *result;    // what the modem answers the dial command
    const char *message;   // a line of the output
    int status;
    const char *text;      // the status's description
};
// GoogleTest finds this by the type's namespace, so it must stay beside FailCase. Without it a
// failing case is printed as the raw bytes of the struct.
void PrintTo(const FailCase &c, std::ostream *os) { *os << c.name; }
class DialFails : public ::testing::TestWithParam<FailCase> {};

// The case's setup runs after dialrun's own settings and before the DIAL, which is how a case can
// change the modem type or the time-out. Message and status are checked separately, because
// several cases share a message and differ only in status.
TEST_P(DialFails, MessageAndStatus)
{
    const FailCase &c = GetParam();
    DialRun d;
    FakeModemScript s;
    s.dial_results = {c.result};
    dialrun(d, std::string(c.setup) + "\ndial 5551234\necho status=\\v(dialstatus) [\\v(dialmessage)]", s);
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, c.message)) << d.r.out;
    EXPECT_TRUE(has_line(d.out, "status=" + std::to_string(c.status) + " [" + c.text + "]")) << d.r.out;
}

// In word mode the message quotes the modem's answer. In the numeric cases there is no word to
// quote and the message is the same for all, so only the status tells busy (22) from no carrier
// (23). "\\13" in the source reaches the program as \13, the carriage return that ends the
// command. The time-out case sets its own short limit, well inside the 30 seconds dialrun allows
// the whole run.
const FailCase fail_cases[] = {
    {"Busy", "", "BUSY", "DIAL Failure:  \"BUSY\"", 22, "Phone busy"},
    {"NoCarrier", "", "NO CARRIER", "DIAL Failure:  \"NO CARRIER\"", 23, "No carrier"},
    {"NoDialtone", "", "NO DIALTONE", "DIAL Failure:  \"NO DIALTONE\"", 24, "No dialtone"},
    {"NoAnswer", "", "NO ANSWER", "DIAL Failure:  \"NO ANSWER\"", 26, "No answer"},
    {"CommandError", "", "ERROR", "DIAL Failure:  \"ERROR\"", 20, "Modem command error"},
    {"Voice", "", "VOICE", "DIAL Failure:  \"VOICE\"", 28, "Answered by voice"},
    {"RingFailsADial", "", "RING", "DIAL Failure:  \"RING\"", 25, "Incoming call"},
    // With ATV0 in the init string the modem answers in numbers.
    {"NumericBusy", "set modem command init-string ATQ0V0\\13", "BUSY", "DIAL Failure:  Call not completed.", 22, "Phone busy"},
    {"NumericNoCarrier", "set modem command init-string ATQ0V0\\13", "NO CARRIER", "DIAL Failure:  Call not completed.", 23, "No carrier"},
    // The same code means different things to different modems.
    {"NumericTwelveIsVoiceOnUsr", "set modem type usrobotics\nset modem command init-string ATQ0V0\\13",
     "CONNECT 9600", "DIAL Failure:  Call not completed.", 28, "Answered by voice"},
    {"Timeout", "set dial timeout 2 0", "", "DIAL Failure: DIAL TIMEOUT interval expired.", 8, "DIAL TIMEOUT expired"},
};
// The case name becomes the end of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DialFails, ::testing::ValuesIn(fail_cases),
                         [](const auto &i) { return std::string(i.param.name); });

// The counterpart of NumericTwelveIsVoiceOnUsr: the fake modem gives its default answer in numeric
// form, and with the hayes-2400 type it completes the call instead of failing it with 28. The
// completion line has no quoted text here, unlike the word form.
TEST(Dial, NumericConnectCompletes)
{
    DialRun d;
    dialrun(d, "set modem command init-string ATQ0V0\\13\ndial 5551234\necho status=\\v(dialstatus)");
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, "status=0")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, " Call complete.")) << d.r.out;
}

// The dial time-out and the differential are added up for the alarm: the largest of
// each still dials under a time limit rather than a wrapped one.
TEST(Dial, LargestTimeoutAndDifferentialDoNotWrap)
{
    // In 32 bits the first pair would add up to 2147483657, which wraps to -2147483639. Both
    // settings must instead report the largest int as the limit and still complete the call.
    for (const char *set : {"set dial timeout 2147483647 10", "set dial timeout 0 2147483647"}) {
        DialRun d;
        dialrun(d, std::string(set) + "\ndial 5551234\necho status=\\v(dialstatus)");
        ASSERT_EQ(problems(d.r), "") << set << "\n" << d.r.err;
        EXPECT_TRUE(has_line(d.out, "status=0")) << set << "\n" << d.r.out;
        EXPECT_TRUE(d.has(" Dial timeout: 2147483647 seconds")) << set << "\n" << d.r.out;
    }
}

// Speed matching: the interface follows the connection speed the modem reports. A
// speed too large to set is not cut to 32 bits, which for the second one would set the
// line to 2400 while recording the speed reported.
TEST(Dial, ConnectSpeedChangesTheInterfaceSpeed)
{
    // 42949675360 is 10 * 4294967296 + 2400, so its low 32 bits are exactly 2400, a speed that
    // could be set. The expected 9600 is the speed dialrun set, left alone. The call itself
    // succeeds either way, hence status=0 for both.
    for (auto [result, line, speed] :
         {std::tuple{"CONNECT 2400", " Speed changed to 2400", "2400"},
          std::tuple{"CONNECT 42949675360", " Can't change speed to 42949675360", "9600"}}) {
        // Names the modem's answer in any failure below, which otherwise would not tell which pass
        // of the loop it came from.
        SCOPED_TRACE(result);
        DialRun d;
        FakeModemScript s;
        s.dial_results = {result};
        dialrun(d, "dial 5551234\necho status=\\v(dialstatus) speed=\\v(speed)", s);
        ASSERT_EQ(problems(d.r), "") << d.r.err;
        EXPECT_TRUE(has_line(d.out, line)) << d.r.out;
        EXPECT_TRUE(has_line(d.out, std::string("status=0 speed=") + speed)) << d.r.out;
    }
}

// A V.25bis modem: its indications decide the call, a CFI reason shows as its text.
TEST(Dial, V25bisIndications)
{
    for (auto [result, line, status] : {std::tuple{"CFI ET", "DIAL Failure:  \"ET: Busy\"", 22},
                                        std::tuple{"CNX", " Call complete: \"CNX\".", 0}}) {
        DialRun d;
        FakeModemScript s;
        // The fake modem's dialect and the program's modem type must be switched together; the
        // type in the commands replaces the hayes-2400 of the set-up.
        s.v25bis = true;
        s.dial_results = {result};
        dialrun(d, "set modem type itu-t-v25bis\nset dial pacing 0\ndial 5551234\necho status=\\v(dialstatus)", s);
        ASSERT_EQ(problems(d.r), "") << d.r.err;
        EXPECT_TRUE(has_line(d.out, line)) << d.r.out;
        EXPECT_TRUE(has_line(d.out, "status=" + std::to_string(status))) << d.r.out;
        // dialed() holds the bare number for this dialect too, so the check is the same as for an
        // AT modem.
        EXPECT_EQ(d.modem.dialed(), (std::vector<std::string>{"5551234"})) << visible(d.modem.received());
    }
}

// The init string, the dial command and the tone prefix as the user set them reach the modem.
TEST(Dial, UserOverridesAreWhatIsSent)
{
    // Two dials in one run. The first uses the record's dial command, to which the tone method
    // adds its T: ATDT5551234. Then the user's own dial command takes over and %s is replaced by
    // the number alone: ATDP7654321, with no T although the method is still tone.
    DialRun d;
    dialrun(d, "set modem command init-string ATZ&F\\13\nset modem command predial-init AT&C1\\13\n"
               "set modem command dial-mode-string ATX1\\13\nset modem command dial-mode-prompt OK\n"
               "set dial method tone\ndial 5551234\nset modem dial-command ATDP%s\\13\ndial 7654321\n"
               "echo status=\\v(dialstatus)");
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, "status=0")) << d.r.out;
    auto cmds = d.modem.commands();
    // Compares whole commands, so "ATZ&F" is not satisfied by a longer command that merely
    // contains it.
    auto sent = [&](const std::string &c) { return std::find(cmds.begin(), cmds.end(), c) != cmds.end(); };
    EXPECT_TRUE(sent("ATZ&F")) << d.modem.received();
    EXPECT_TRUE(sent("AT&C1")) << d.modem.received();
    EXPECT_TRUE(sent("ATX1")) << d.modem.received();
    EXPECT_TRUE(sent("ATDT5551234")) << d.modem.received();   // tone prefix added
    EXPECT_TRUE(sent("ATDP7654321")) << d.modem.received();   // the user's command, no prefix
    // One probe per dial; the record's init string (also "ATQ0") is replaced, not sent as well.
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "ATQ0"), 2) << d.modem.received();
}

// SET DIAL MACRO: the macro's return value is what is dialed.
TEST(Dial, MacroRewritesTheNumber)
{
    DialRun d;
    // \%1 is the macro's first argument, the number given to DIAL: 5551234 comes back as 95551234.
    dialrun(d, "define addnine return 9\\%1\nset dial macro addnine\ndial 5551234\necho status=\\v(dialstatus)");
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, "status=0")) << d.r.out;
    EXPECT_EQ(d.modem.dialed(), (std::vector<std::string>{"95551234"}));
}

// A refusal before the number is sent has a status of its own, 21, where an ERROR in answer to the
// dial command gives 20. The empty dialed() shows that the program stopped at the init string and
// did not go on to dial.
TEST(Dial, InitStringRefusedFailsInitialization)
{
    DialRun d;
    FakeModemScript s;
    s.refuse = "ATZ";
    dialrun(d, "set modem command init-string ATZ\\13\ndial 5551234\necho status=\\v(dialstatus)", s);
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, "DIAL Failure: Error initializing modem.")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, "status=21")) << d.r.out;
    EXPECT_TRUE(d.modem.dialed().empty());
}

TEST(Dial, RedialRepeatsTheLastNumber)
{
    DialRun d;
    FakeModemScript s;
    // Used in order, one for each dial command: BUSY answers the DIAL and CONNECT the second
    // REDIAL. The first REDIAL has no number to repeat and sends nothing, as the two entries in
    // dialed() confirm.
    s.dial_results = {"BUSY", "CONNECT 9600"};
    dialrun(d, "redial\necho first=\\v(dialstatus)\ndial 5551234\nredial\necho status=\\v(dialstatus) "
               "number=\\v(dialnumber)", s);
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, "?No DIAL command given yet")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, "status=0 number=5551234")) << d.r.out;
    EXPECT_EQ(d.modem.dialed(), (std::vector<std::string>{"5551234", "5551234"}));
}

// Retries counts all attempts, the first included: 3 gives three dial commands, not four. The
// interval of 1 from the set-up keeps the waits between them short.
TEST(Dial, RetriesAfterTheInterval)
{
    DialRun d;
    FakeModemScript s;
    // One entry serves all three attempts; the fake modem goes on giving its last result once the
    // list is used up.
    s.dial_results = {"BUSY"};
    dialrun(d, "set dial retries 3\ndial 5551234\necho status=\\v(dialstatus) count=\\v(dialcount)", s);
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, "Dial attempt 2 of 3...")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, "Dial attempt 3 of 3...")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, "status=22 count=3")) << d.r.out;
    EXPECT_EQ(d.modem.dialed().size(), 3u);
}

// Unlike BUSY, this result ends the DIAL at once: three attempts are allowed and one is made.
TEST(Dial, NoDialtoneIsNotRetried)
{
    DialRun d;
    FakeModemScript s;
    s.dial_results = {"NO DIALTONE"};
    dialrun(d, "set dial retries 3\ndial 5551234\necho status=\\v(dialstatus)", s);
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, "status=24")) << d.r.out;
    EXPECT_EQ(d.modem.dialed().size(), 1u);
}

// The ";" that PDIAL adds keeps the modem in command state, so it answers OK rather than
// connecting. That counts as status 11, neither failure nor completed call, and the following DIAL
// sends just the rest of the number.
TEST(Dial, PartialDialLeavesStatusElevenThenCompletes)
{
    DialRun d;
    FakeModemScript s;
    s.dial_results = {"OK", "CONNECT 9600"};
    dialrun(d, "pdial 555\necho partial=\\v(dialstatus)\ndial 1234\necho status=\\v(dialstatus)", s);
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, " Partial call complete: \"OK\".")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, "partial=11")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, "status=0")) << d.r.out;
    EXPECT_EQ(d.modem.dialed(), (std::vector<std::string>{"555;", "1234"}));
}

// RING fails a DIAL with status 25, but ANSWER must read past it and past the caller ID lines
// until the CONNECT. ATS0=1 tells the modem to pick up by itself at the first ring.
TEST(Answer, WaitsThroughRingAndCallerIdThenConnects)
{
    DialRun d;
    FakeModemScript s;
    s.ring = true;
    s.callerid = {"DATE = 0101", "NMBR = 5551234", "NAME = A CALLER"};
    dialrun(d, "answer 20\necho status=\\v(dialstatus) [\\v(dialresult)]", s);
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, " Waiting for phone call...")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, "status=0 [CONNECT 9600]")) << d.r.out;
    auto cmds = d.modem.commands();
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), "ATS0=1"), cmds.end()) << d.modem.received();
}

// HANGUP succeeds (status 0) and also clears the outcome of the call: dialstatus goes from 0 to
// -1.
TEST(Hangup, ByModemCommand)
{
    DialRun d;
    dialrun(d, "dial 5551234\nhangup\necho hangup=\\v(status) status=\\v(dialstatus)");
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, "hangup=0 status=-1")) << d.r.out;
    std::string got = d.modem.received();
    // The hang-up is searched for from the dial command onwards, so one sent earlier could not
    // pass for it. "+++" takes the modem from the connection back to command state, where H0 puts
    // the phone on hook.
    size_t dial = got.find("ATD5551234\r");
    ASSERT_NE(dial, std::string::npos) << visible(got);
    EXPECT_NE(got.find("+++ATQ0H0\r", dial), std::string::npos) << visible(got);
}

TEST(Hangup, BeforeDialingWithTheRecordsCommand)
{
    DialRun d;
    dialrun(d, "set dial hangup on\nset dial display on\ndial 5551234\necho status=\\v(dialstatus)");
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, " Modem hangup OK")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, "status=0")) << d.r.out;
    // rfind with position 0 is a test for a prefix: the hang-up must be the very first thing the
    // modem receives, ahead of the init string and the dial command.
    EXPECT_EQ(d.modem.received().rfind("+++ATQ0H0\r", 0), 0u) << visible(d.modem.received());
}

// A name, blanks, then the number, with ";" opening a comment. "work" is there twice with the
// farther number first, so that sorting shows. The last entry holds a function call and printf
// conversions, which would give themselves away if the text were evaluated or used as a format.
const char kDirectory[] =
    "; name      number\n"
    "work        +1 (617) 555-1111\n"
    "work        +1 (212) 555-2222   ; the local office\n"
    "home        555-3333\n"
    "evil        555\\fexec(echo PWNED)%s%n1234\n";
// Where the calls are made from. Seen from country 1, area 212, +1 (212) 555-2222 is local and
// becomes 555-2222, while +1 (617) 555-1111 needs the long-distance prefix and becomes
// 1617555-1111. The file name is relative, so dir.txt must be written to the run's directory
// before dialrun.
const char kWhere[] = "set dial country-code 1\nset dial area-code 212\nset dial directory dir.txt\n";

// The order of the list is the reverse of the file's. "hom" is accepted because just one name
// begins with it, and a name that is not found does not stop the script.
TEST(DialDirectory, LookupListsEveryNumberCheapestFirst)
{
    DialRun d;
    d.dir.write("dir.txt", kDirectory);
    dialrun(d, std::string(kWhere) + "lookup work\necho status=\\v(status)\nlookup hom\nlookup nobody");
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, " 2 telephone numbers found for \"work\":")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, "  1. work          +1 (212) 555-2222    =>  555-2222              (2)")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, "  2. work          +1 (617) 555-1111    =>  1617555-1111          (4)")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, "status=0")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, " Lookup: \"hom\" - uniquely matches \"home\"")) << d.r.out;
    EXPECT_TRUE(has_line(d.out, " Lookup: \"nobody\" - not found")) << d.r.out;
}

// The 1 set for retries does not limit how many numbers are tried: after BUSY from the local
// number the program goes on to the next one. The numbers are sent in converted form, in the order
// LOOKUP lists them.
TEST(DialDirectory, DialByNameTriesEachNumber)
{
    DialRun d;
    d.dir.write("dir.txt", kDirectory);
    FakeModemScript s;
    s.dial_results = {"BUSY", "CONNECT 9600"};
    dialrun(d, std::string(kWhere) + "dial work\necho status=\\v(dialstatus)", s);
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    EXPECT_TRUE(has_line(d.out, "status=0")) << d.r.out;
    EXPECT_EQ(d.modem.dialed(), (std::vector<std::string>{"555-2222", "1617555-1111"}));
}

// No modem is needed, as LOOKUP only reads the directory.
TEST(DialDirectory, OldLayoutConvertedOnRequest)
{
    TempDir dir;
    dir.write("old.txt", "work 5551234 2400 none office\nhome 5553333 9600 even\n");
    RunOptions o;
    o.cwd = o.home = dir.path;
    RunResult r = run_script("set dial convert-directory on\nset dial directory old.txt\nlookup home\nexit\n", o);
    ASSERT_EQ(problems(r), "") << r.err;
    EXPECT_TRUE(has_line(lines(r.out), "home  => 5553333") ||
                r.out.find("=>  5553333") != std::string::npos) << r.out;
    // The conversion is written back under the same name, so old.txt itself now has the new
    // layout: a heading with its full path, then each name and number, with the old speed and
    // parity fields kept behind a ";".
    std::string conv = dir.read("old.txt");
    EXPECT_EQ(conv.rfind("; " + dir.file("old.txt") + " - Quenzo dialing directory\n", 0), 0u) << conv;
    EXPECT_NE(conv.find("home             5553333              ;  9600 even   \n"), std::string::npos) << conv;
}

// The first line has the new layout and the second the old one, with speed and parity. The file is
// refused as a whole: the lookup of "home" fails although a line for it exists.
TEST(DialDirectory, MixedLayoutsRefused)
{
    TempDir dir;
    dir.write("mixed.txt", "work +1 (212) 555-2222\nhome 5553333 9600 even\n");
    RunOptions o;
    o.cwd = o.home = dir.path;
    RunResult r = run_script("set dial directory mixed.txt\nlookup home\necho status=\\v(status)\nexit\n", o);
    ASSERT_EQ(problems(r), "") << r.err;
    auto out = lines(r.out);
    EXPECT_TRUE(has_line(out, "ERROR: You seem to have old- and new-format entries mixed in your")) << r.out;
    EXPECT_TRUE(has_line(out, "status=1")) << r.out;
}

// An abbreviation of two names looks for an exact name; a missing file is reported and
// the others are still read.
TEST(DialDirectory, AmbiguousNamesAndAMissingFile)
{
    // "w" begins all three names in a.txt but is also a name itself, so it is an exact match. "wo"
    // is unique while only b.txt is read (wolf), and becomes ambiguous once a.txt adds work; that
    // last lookup fails and leaves status 1.
    TempDir dir;
    dir.write("a.txt", "work 555-1111\nwife 555-2222\nw 555-0000\n");
    dir.write("b.txt", "wolf 555-3333\n");
    RunOptions o;
    o.cwd = o.home = dir.path;
    RunResult r = run_script("set background off\nset dial directory nosuch.txt b.txt\nlookup wo\n"
                             "set dial directory a.txt\nlookup wi\nlookup w\n"
                             "set dial directory b.txt a.txt\nlookup wo\necho status=\\v(status)\nexit\n", o);
    ASSERT_EQ(problems(r), "") << r.err;
    auto out = all_lines(r);
    // Only the file's name is looked for, wherever it stands in a line, so the wording of the
    // message can change.
    EXPECT_TRUE(std::any_of(out.begin(), out.end(),
                            [](const std::string &l) { return l.find("nosuch.txt") != std::string::npos; }))
        << r.out << r.err;
    EXPECT_TRUE(has_line(out, " Lookup: \"wo\" - uniquely matches \"wolf\"")) << r.out;
    EXPECT_TRUE(has_line(out, " Lookup: \"wi\" - uniquely matches \"wife\"")) << r.out;
    EXPECT_TRUE(has_line(out, " Lookup: \"w\" - exact match")) << r.out;
    EXPECT_TRUE(has_line(out, " Lookup: \"wo\" - ambiguous")) << r.out;
    EXPECT_TRUE(has_line(out, "status=1")) << r.out;
}

// A directory entry is data: what it holds is dialed as it stands, never evaluated or run.
TEST(DialDirectory, EntryTextIsNeverEvaluated)
{
    DialRun d;
    d.dir.write("dir.txt", kDirectory);
    // The macro returns its argument unchanged, which sends the number through one more place
    // where it could be evaluated on the way to the modem.
    dialrun(d, std::string(kWhere) + "lookup evil\ndefine same return \\%1\nset dial macro same\n"
                                     "dial evil\necho status=\\v(dialstatus)");
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    // The newline matters: LOOKUP may show the entry itself, where PWNED is followed by ")". Only
    // an ECHO that really ran would print it at the end of a line.
    EXPECT_EQ(d.r.out.find("PWNED\n"), std::string::npos) << d.r.out;
    EXPECT_EQ(d.modem.dialed(), (std::vector<std::string>{"555\\fexec(echo PWNED)%s%n1234"}))
        << visible(d.modem.received());
}

// The modem type is checked before the line: with no type the status is 1, and with a type but no
// line it is 2. A refused DIAL does not end the script, so both can be seen in one run.
TEST(DialChecks, NoModemNoLineNoSpeed)
{
    RunResult r = run_script("set modem type none\ndial 5551234\necho \\v(dialstatus)\n"
                             "set modem type hayes-2400\ndial 5551234\necho \\v(dialstatus)\nexit\n");
    ASSERT_EQ(problems(r), "") << r.err;
    auto out = lines(r.out);
    EXPECT_TRUE(has_line(out, "Sorry, you must SET MODEM TYPE first")) << r.out;
    EXPECT_TRUE(has_line(out, "1")) << r.out;
    EXPECT_TRUE(has_line(out, "Sorry, you must SET LINE or SET HOST first")) << r.out;
    EXPECT_TRUE(has_line(out, "2")) << r.out;
}

// Works without a modem type or line, both of which a real DIAL insists on. The nested braces give
// a list of two numbers, and each is shown. The status is 22, the same as for a busy phone. A
// leading "=" means the rest is the number itself and not a name to look up.
TEST(DialChecks, TestModeShowsNumbersWithoutDialing)
{
    RunResult r = run_script("set modem type none\nset dial test on\ndial {{123}{456}}\n"
                             "echo \\v(dialstatus)\nlookup =12345\nexit\n");
    ASSERT_EQ(problems(r), "") << r.err;
    auto out = lines(r.out);
    EXPECT_TRUE(has_line(out, "TESTING...")) << r.out;
    EXPECT_TRUE(has_line(out, " Number: \"123\"")) << r.out;
    EXPECT_TRUE(has_line(out, " Number: \"456\"")) << r.out;
    EXPECT_TRUE(has_line(out, "22")) << r.out;
    EXPECT_TRUE(has_line(out, "=12345  => 12345")) << r.out;
}

// The connection log records the call: the number with its blanks made "_", and where
// we call from.
TEST(Dial, ConnectionLogRecordOfTheCall)
{
    // The number 555 1234 is logged as 555_1234, and the country and area codes are put together
    // as +1(212). The log is read after the program has exited.
    DialRun d;
    dialrun(d, "log connections cx.log\nset dial country-code 1\nset dial area-code 212\n"
               "dial =555 1234\nset modem hangup-method rs232-signal\nclose connection\nclose cx-log\necho status=\\v(dialstatus)");
    ASSERT_EQ(problems(d.r), "") << d.r.err;
    std::string log = d.dir.read("cx.log");
    // The record is checked in two pieces because the value after H= depends on where the test
    // runs.
    EXPECT_NE(log.find(" T=DIAL H="), std::string::npos) << log;
    EXPECT_NE(log.find(" D=" + d.modem.line() + " N=555_1234 O=+1(212) "), std::string::npos) << log;
}

// Ctrl-C while the modem is silent ends the call through the interrupt trap, and the
// program is back at its prompt with status 9.
TEST(Dial, InterruptedFromTheKeyboard)
{
    // Does by hand what dialrun does, since the Ctrl-C has to be typed while the program is
    // running and run_script returns only when it has ended. Each line sent ends in "\r", as the
    // Enter key would send it.
    TempDir dir, locks;
    FakeModem modem;
    FakeModemScript s;
    s.dial_results = {""};
    ASSERT_TRUE(modem.start(s));
    RunOptions o;
    o.cwd = dir.path;
    o.home = dir.path;
    o.env = {{"QZ_LOCKDIR", locks.path}};
    Pty t(o);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("set line " + modem.line() + "\rset speed 9600\rset carrier-watch off\r"
           "set modem type hayes-2400\rset dial hangup off\rset dial connect off\rset hints off\r"
           "dial 5551234\r");
    ASSERT_TRUE(t.expect("To cancel", 15000)) << t.text();
    // Waits up to 10 seconds (500 times 20 ms) for the number to reach the modem. Without this the
    // Ctrl-C could arrive before the dial command was sent and interrupt another stage.
    for (int i = 0; i < 500 && modem.dialed().empty(); i++)
        usleep(20000);
    ASSERT_EQ(modem.dialed().size(), 1u) << visible(modem.received());
    t.send(key::CtrlC);
    ASSERT_TRUE(t.expect("DIAL Failure: Interrupted.", 10000)) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("echo status=\\v(dialstatus)\r");
    // The terminal also shows the command as typed, but there "status=" is followed by the
    // variable's name, so only the evaluated line can match.
    EXPECT_TRUE(t.expect("status=9")) << t.text();
    t.send("set modem hangup-method rs232-signal\rset exit warning off\rexit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

// SET DIAL, SET MODEM and the dialing environment: each case's commands and one line of
// what they show.
struct SettingCase {
    const char *name;
    const char *cmds;
    const char *line;
    const char *env = nullptr;   // "NAME=value" dialing environment variables, ";" between
};
void PrintTo(const SettingCase &c, std::ostream *os) { *os << c.name; }
class DialSettings : public ::testing::TestWithParam<SettingCase> {};

// Each case runs in an empty home directory of its own, with no modem or line, so what SHOW prints
// comes from the defaults, the case's commands and its environment.
TEST_P(DialSettings, Show)
{
    const SettingCase &c = GetParam();
    RunOptions o;
    // Takes one "NAME=value" from the front on each pass. "Q_COUNTRYCODE=1;Q_AREACODE=212" yields
    // the country code and leaves "Q_AREACODE=212"; with no ";" left, that is taken whole and e
    // becomes empty, which ends the loop. A null env skips it altogether.
    for (std::string e = c.env ? c.env : ""; !e.empty();) {
        std::string one = e.substr(0, e.find(';'));
        // Split at the first "=", so a value may contain more of them.
        o.env.push_back({one.substr(0, one.find('=')), one.substr(one.find('=') + 1)});
        e = e.find(';') == std::string::npos ? "" : e.substr(e.find(';') + 1);
    }
    TempDir home;
    o.home = o.cwd = home.path;
    RunResult r = run_script(std::string(c.cmds) + "\nexit\n", o);
    ASSERT_EQ(problems(r), "") << r.err;
    std::string want = c.line;   // "HOME" stands for the home directory
    // The directory's path is known only at run time, so the table cannot hold it. Only the first
    // HOME in the line is replaced.
    if (want.find("HOME") != std::string::npos)
        want.replace(want.find("HOME"), 4, home.path);
    EXPECT_TRUE(has_line(lines(r.out), want)) << r.out;
}

// Setting a modem type again, even the same one, drops the user's strings: the init string is ATQ0
// once more, and the "*" that an override loses is back. d0 to d32 are 33 names, one over the
// limit, and the refusal leaves the earlier list in place. In the last case nothing is shortened:
// 011, 4294967345, 089 and 1234 are simply joined, where country 49 would lose the 0 of 089.
const SettingCase setting_cases[] = {
    {"CountryOneDefaults", "set dial country-code 1\necho [\\v(d$lp)] [\\v(d$ip)] [\\v(d$cc)]", "[1] [011] [1]"},
    {"CountryOneTollFree", "set dial country-code 1\nshow dial",
     " Dial toll-free-area-code:     800 888 877 866 "},
    {"OtherCountryDefaults", "set dial country-code 44\necho [\\v(d$lp)] [\\v(d$ip)]", "[0] [00]"},
    {"CountryCodePlusRefused", "set dial country-code +1", "(please omit the plus sign)"},
    {"AreaCodeParenthesesRefused", "set dial area-code (212)", "(please omit the parentheses)"},
    {"NegativeInterval", "set dial interval -1", "?Sorry, negative dial interval not valid: -1"},
    {"DialCommandNeedsPercentS", "set dial dial-command ATD",
     "?Dial-command must contain \"%s\" for phone number."},
    {"TimeoutAndDifferential", "set dial timeout 60 5\nshow dial",
     " Dial timeout:   60 sec        Redial number: (none)"},
    {"TypeResetsOverrides",
     "set modem type hayes-2400\nset modem command init-string ATZ\\13\nset modem type hayes-2400\nshow modem",
     " * Init-string:          ATQ0\\{13}"},
    {"OverrideShownAsSet", "set modem type hayes-2400\nset modem command init-string ATZ\\13\nshow modem",
     "   Init-string:          ATZ\\{13}"},
    {"UserDefinedCopiesStrings", "set modem type user-defined usrobotics\nshow modem",
     " This space available (use SET MODEM NAME)"},
    {"MaximumSpeed75", "set modem maximum-speed 75\nshow modem", " Modem maximum-speed:    75 bps"},
    {"EscapeMinusOneHangsUpBySignal", "set modem escape-character -1\nshow modem",
     " Modem hangup-method:    rs232-signal"},
    {"NoCapabilitiesMeansTheRecords", "set modem type usrobotics\nset modem capabilities\nshow modem",
     " Modem speed-matching:   on (interface speed changes)"},
    {"TypeWithoutRecord", "set modem type hayes-ultra\nshow modem", " Modem type: none"},
    {"ModemStringVariables", "set modem type hayes-2400\necho [\\v(m_init)] [\\v(modem)] [\\v(m_hup)]",
     "[ATQ0] [hayes-2400] [ATQ0H0]"},
    {"ShortPauseOnlyForUsr", "set modem type usrobotics\necho [\\v(dm_sp)] [\\v(dm_lp)]", "[/] [,]"},
    {"NoModifiersForV25bis", "set modem type itu-t-v25bis\necho [\\v(dm_pd)] [\\v(dm_sp)]", "[] []"},
    {"TooManyDirectories", "set dial directory d0 d1 d2 d3 d4 d5 d6 d7 d8 d9 d10 d11 d12 d13 d14 d15 d16 d17 d18 d19 d20 d21 d22 d23 d24 d25 d26 d27 d28 d29 d30 d31 d32\nshow dial", "?Too many directories - 32 max"},
    {"TooManyDirectoriesKeepsTheList", "set dial directory one.txt\nset dial directory d0 d1 d2 d3 d4 d5 d6 d7 d8 d9 d10 d11 d12 d13 d14 d15 d16 d17 d18 d19 d20 d21 d22 d23 d24 d25 d26 d27 d28 d29 d30 d31 d32\nshow dial",
     " Dial directory: HOME/one.txt"},
    {"UnknownModemKeyword", "set modem frobnicate", "?No keywords match: \"frobnicate\""},
    {"EnvironmentCountryAndArea", "echo \\fdialconvert(+1 (212) 555-1234)", "555-1234",
     "Q_COUNTRYCODE=1;Q_AREACODE=212"},
    {"EnvironmentLongDistance", "echo \\fdialconvert(+1 (617) 555-1234)", "1617555-1234",
     "Q_COUNTRYCODE=1;Q_AREACODE=212"},
    // 4294967345 is 49 cut to 32 bits: its area code keeps the 0 that 49's loses.
    {"CountryCodeBeyondAnIntIsNoCountry", "echo \\fdialconvert(+4294967345 (089) 1234)",
     "01142949673450891234", "Q_COUNTRYCODE=1;Q_AREACODE=212"},
};
INSTANTIATE_TEST_SUITE_P(Cases, DialSettings, ::testing::ValuesIn(setting_cases),
                         [](const auto &i) { return std::string(i.param.name); });

}  // namespace
