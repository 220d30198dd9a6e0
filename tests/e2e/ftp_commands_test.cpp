// The FTP command language as a user meets it: SET FTP and what SHOW FTP says after it,
// the HELP SET FTP and HELP FTP texts, and FTP subcommands given with no connection.
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace qztest;

// One script and what to look for in its output. The settings table and the table of commands
// given without a connection share this type, and both run through the same test body.
struct Case {
    const char *name;
    // Must end in a newline, because "exit" is appended to it as a line of its own.
    const char *script;
    // An empty string is found at position 0 of any output, so a row with "" here checks nothing
    // through it and relies on the next field.
    const char *out;      // standard output must contain this
    const char *absent;   // and must not contain this ("" nothing checked)
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Instantiated twice below, once per table. The instantiation's prefix, Settings or Unconnected,
// keeps the two sets of test names apart.
class FtpNoServer : public ::testing::TestWithParam<Case> {};

TEST_P(FtpNoServer, Output)
{
    const Case &c = GetParam();
    RunResult r = run_script(std::string(c.script) + "exit\n");
    // Ends the test at once, since output from a run that went wrong would only add misleading
    // failures.
    ASSERT_EQ(problems(r), "");
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out << r.err;
    // The guard is needed: searching for an empty string succeeds at position 0, so the check
    // inside would fail for every row that leaves this field empty.
    if (*c.absent) {
        EXPECT_EQ(r.out.find(c.absent), std::string::npos) << r.out;
    }
}

// Many rows set a value and read it back from SHOW FTP, with the column spacing taken as part of
// the expected text. Where several lines are given as one string their order is fixed too, so a
// new line in that display can break rows that have nothing to do with it.
// TimeOffsetKeptThenCleared looks only for the offset shown the first time; the cleared display is
// checked by the row after it. The password row names the typed password as the text that must be
// absent.
const Case settings[] = {
    {"ShowFtpUnconnected", "show ftp\n",
     "\nFTP connection:                 (none)\nNot logged in\n\nSET FTP values:\n\n"
     " ftp anonymous-password:        (default)\n ftp auto-login:                on\n",
     "FTP server type"},
    {"ShowFtpAfterSet",
     "set ftp type binary\nset ftp verbose-mode on\nset ftp collision discard\n"
     "set ftp error-action quit\nset ftp filenames literal\nset ftp permissions auto\n"
     "set ftp timeout 30\nshow ftp\n",
     " ftp timeout:                   30\n ftp type:                      binary\n"
     " ftp get-filetype-switching:    on\n ftp dates:                     on\n"
     " ftp error-action:              quit\n ftp filenames:                 literal\n"
     " ftp debug                      off\n ftp passive-mode:              on\n"
     " ftp permissions:               automatic\n ftp verbose-mode:              on\n",
     ""},
    {"CollisionFollowsSetFile", "set file collision overwrite\nshow ftp\n",
     " ftp collision:                 overwrite\n", ""},
    {"ServerSetTurnsTranslationOn", "set ftp server-character-set latin1-iso\nshow ftp\n",
     " ftp character-set-translation: on\n ftp server-character-set:      latin1-iso\n", ""},
    {"TimeOffsetKeptThenCleared",
     "set ftp server-time-offset -05:30\nshow ftp\nset ftp server-time-offset +0\nshow ftp\n",
     " ftp server-time-offset:        -05:30\n", ""},
    {"TimeOffsetCleared", "set ftp server-time-offset +0\nshow ftp\n",
     " ftp server-time-offset:        (none)\n", ""},
    {"TimeOffsetInvalid", "set ftp server-time-offset 4x\nshow status\n",
     "?Invalid time offset\n", " SUCCESS"},
    {"AnonymousPasswordNotShown", "set ftp anonymous-password joe@example.net\nshow ftp\n",
     " ftp anonymous-password:        ********\n", "joe@example.net"},
    {"PassiveOff", "set ftp passive-mode off\nshow ftp\n",
     " ftp passive-mode:              off\n", ""},
    {"FeaturesAllInUse", "show ftp\n", " enabled:                       AUTH FEAT MDTM MLST SIZE\n",
     " disabled:"},
    {"FtpDisplayStyle", "set ftp display brief\nshow ftp\n", " ftp display:                   brief\n",
     ""},
    {"GetPutRemote", "set get-put-remote ftp\nshow ftp\n",
     " get-put-remote:                ftp\n\nAvailable security methods:     (none)\n\n", ""},
    {"BugIsInvalid", "set ftp bug use-ssl-v2\nshow status\n", " FAILURE\n", ""},
    {"HelpSetFtp", "help set ftp\n", "\nSyntax: SET FTP parameter value\n", ""},
    {"HelpSetFtpType", "help set ftp type\n", "Syntax: SET FTP TYPE { TEXT, BINARY, TENEX }\n", ""},
    {"HelpSetFtpSrp", "help set ftp srp\n", "Sorry, help not available for \"set ftp srp\"\n", ""},
    {"HelpFtp", "help ftp\n", "Syntax: FTP subcommand [ operands ]\n", ""},
    {"HelpFtpSynonym", "help ftp mdelete\n", "Syntax: FTP DELETE [ switches ] filespec", ""},
    {"HelpFtpGetSwitches", "help ftp get\n", "  /RECOVER ", ""},
    {"HelpFtpOpen", "help ftp open\n", "Syntax: FTP OPEN [ switches ] hostname [ port ]\n", ""},
};
INSTANTIATE_TEST_SUITE_P(Settings, FtpNoServer, ::testing::ValuesIn(settings),
                         [](const auto &i) { return std::string(i.param.name); });

// Every subcommand reads all its operands first, so a fault in them is reported as such;
// only then does it need the connection.
const Case unconnected[] = {
    {"FtpAlone", "ftp\n", "?ftp what? \"help ftp\" for hints\n", ""},
    {"Cd", "ftp cd /pub\nshow status\n", " FAILURE\n", "SUCCESS"},
    {"Pwd", "ftp pwd\n", "?No FTP control connection\n", ""},
    {"Get", "ftp get /binary x.txt y.txt\n", "?No FTP control connection\n", ""},
    {"Mget", "ftp mget /except:{*.o} a b c\n", "?No FTP control connection\n", ""},
    {"Delete", "ftp mdelete /quiet a b\n", "?No FTP control connection\n", ""},
    {"Put", "ftp put script.qz\n", "?No FTP control connection\n", ""},
    {"Directory", "ftp directory *.txt\n", "?No FTP control connection\n", ""},
    {"Modtime", "ftp modtime a.txt\n", "?No FTP control connection\n", ""},
    {"IdleNumber", "ftp idle 30\n", "?No FTP control connection\n", ""},
    {"IdleNotANumber", "ftp idle x\n", "", "No FTP control connection"},
    {"TypeBadKeyword", "ftp type ebcdic\n", "", "No FTP control connection"},
    {"GetDateSwitchRefused", "ftp get /before:2020-01-01 x\n",
     "?Sorry, \"/before\" works only with [M]PUT\n", "No FTP control connection"},
    {"SwitchTakesNoValue", "ftp get /quiet:3 x\n", "?This switch does not take arguments\n", ""},
    {"SwitchNeedsValue", "ftp get /as-name x\n", "?This switch requires an argument\n", ""},
    {"FilterNeedsVariable", "ftp get /filter:cat x\n",
     "?Filter must contain a replacement variable for filename.\n", ""},
    {"MgetRenameNeedsVariable", "ftp mget /rename-to:foo a\n",
     "?/RENAME for file group must contain variables such as \\v(filename)\n", ""},
    {"GetNeedsName", "ftp get /binary\n", "?Filename required but not given\n", ""},
    {"PutMissingFile", "ftp put nothere.txt\n", "?File not found - \"nothere.txt\"\n", ""},
    {"PutNoMatch", "ftp put nothere*.txt\n", "?No files match - \"nothere*.txt\"\n", ""},
    {"MputNoMatch", "ftp mput nothere.txt nothere2.txt\n", "?No files match MPUT list\n", ""},
    {"RecoverWithFilter", "ftp reput /filter:{cat \\v(filename)} script.qz\n",
     "?Sorry, no /RECOVER or /START if SEND FILTER selected\n", ""},
    {"DeleteConflictsWithMove", "ftp put /delete /move-to:d script.qz\n",
     "?Sorry, /DELETE conflicts with /MOVE or /RENAME\n", ""},
    {"RemoteLoginOverFtp", "set get-put-remote ftp\nremote login x\n",
     "?Not usable with FTP - \"login\"\n", ""},
    {"RemoteUnknownOverFtp", "set get-put-remote ftp\nremote space\n",
     "?Not usable with FTP - \"space\"\n", ""},
    {"TopLevelSite", "site help\n", "?FTP connection is not open\n", ""},
    // No TLS in this build: a secure session is refused, never opened in the clear.
    {"OpenFtpsRefused", "ftp open 127.0.0.1 ftps /user:u /password:pw\nshow status\n",
     "?Sorry, secure FTP (ftps) connections not supported\n FAILURE\n", "Can't FTP connect"},
    {"OpenPort990Refused", "ftp open 127.0.0.1 990\n",
     "?Sorry, secure FTP (ftps) connections not supported\n", "Can't FTP connect"},
    {"DeleteNeedsName", "ftp delete\n", "?Filename required but not given\n", ""},
    {"RenameNeedsNames", "ftp rename {} b\n", "?Filename required but not given\n", ""},
    {"EnableDisableNeedNoServer", "ftp disable mlsd\nftp disable size\nshow ftp\n",
     " enabled:                       AUTH FEAT MDTM\n disabled:                      MLST SIZE\n", ""},
};
// Rows with an empty expected text, such as IdleNotANumber, pass only if the connection message is
// missing, which shows that the bad operand was caught first. The ftps rows exclude "Can't FTP
// connect" in the same way, to show that no connection was even tried. Disabling mlsd is expected
// to list MLST as disabled, so the two names stand for one feature.
INSTANTIATE_TEST_SUITE_P(Unconnected, FtpNoServer, ::testing::ValuesIn(unconnected),
                         [](const auto &i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The ftp personality's command line, where it ends before any connection.
struct ArgCase {
    const char *name;
    // Each element reaches the program as one argument, with no shell in between, so blanks and
    // pattern characters need no quoting.
    std::vector<std::string> args;
    const char *out;   // standard output and error together must contain this
    // The exit status is compared exactly: 0 for the help texts and 1 for each refused command
    // line.
    int status;
};
void PrintTo(const ArgCase &c, std::ostream *os) { *os << c.name; }

class FtpPersonality : public ::testing::TestWithParam<ArgCase> {};

// Runs the program under the name ftp with one row's arguments, then checks the message and the
// exit status together, since a script calling it would depend on the latter.
TEST_P(FtpPersonality, EndsWith)
{
    const ArgCase &c = GetParam();
    RunOptions o;
    o.personality = "ftp";
    o.args = {"-Y"};
    // The row's arguments follow -Y in their given order. That order matters, since several rows
    // test what stands directly after an option or the host.
    o.args.insert(o.args.end(), c.args.begin(), c.args.end());
    RunResult r = run(o);
    ASSERT_EQ(problems(r), "");
    // The two streams are joined before the search, so a row does not say on which of them its
    // message appears.
    EXPECT_NE((r.out + r.err).find(c.out), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.status, c.status);
}

// The rows pin how options are read. In "-un" the letter that needs a value is not the last of its
// bundle, which is refused; in "-u -b" the next option is not taken for the missing user name. A
// name of 64 characters is already too long. PutNoFiles gives names that do not exist, and the run
// must end on that before it turns to the host.
const ArgCase personality[] = {
    {"Help", {"-h"}, "C-Quenzo's FTP client command-line personality.  Usage:\n", 0},
    {"HelpLists", {"-ab", "-h"}, "  -R           = recursive (for use with -p)\n\n-p or -g", 0},
    {"BadMode", {"-m", "fast", "host.example"}, "Invalid mode", 1},
    {"ArgumentNotLast", {"-un", "name", "host.example"}, "?Invalid argument bundling", 1},
    {"ArgumentMissing", {"-u", "-b", "host.example"}, "?Required argument missing", 1},
    {"GetNoFiles", {"host.example", "-g"}, "No files to get", 1},
    {"PutNoFiles", {"host.example", "-p", "nothere1", "nothere2"}, "No files to put", 1},
    {"GetBundled", {"host.example", "-gb", "x"}, "invalid argument bundling after -g", 1},
    {"UnknownLetter", {"-x"}, "unknown command-line option, type \"ftp -h\" for help", 1},
    {"UserTooLong", {"-u", std::string(64, 'u'), "host.example"}, "username too long", 1},
    {"FtpsRefused", {"-u", "u", "-P", "pw", "127.0.0.1", "ftps"},
     "?Sorry, secure FTP (ftps) connections not supported\n", 1},
};
INSTANTIATE_TEST_SUITE_P(CommandLine, FtpPersonality, ::testing::ValuesIn(personality),
                         [](const auto &i) { return std::string(i.param.name); });

}  // namespace

namespace {

// "?" and completion work in FTP subcommands without a connection: the operands are
// parsed before the connection is asked for.
TEST(FtpAtPrompt, HelpAndCompletionWithoutAConnection)
{
    // The screen size is fixed, because the layout of the help listing depends on the width of the
    // terminal.
    Pty t{RunOptions{}, 24, 80};
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    // No Return follows: the question mark alone has to bring up the list of subcommands.
    t.send("ftp ?");
    EXPECT_TRUE(t.expect("vdirectory")) << t.since_mark();
    // The prompt must come back after the list, before more is typed.
    EXPECT_TRUE(t.expect(kPrompt)) << t.since_mark();
    // Empties the input line, so that what is left of "ftp " cannot join the command typed next.
    t.send(key::CtrlU);
    t.send("ftp get /bin");
    t.send(key::Tab);
    // Only "/bin" was typed, so the full word must come from completion. The blank at its end
    // matters as well: it separates the switch from the file name sent next.
    EXPECT_TRUE(t.expect("/binary ")) << t.since_mark();
    t.send("x.bin");
    t.send(key::Return);
    // Appears only now that the command has been entered with its operands complete; neither the
    // help nor the completion above asked for a connection.
    EXPECT_TRUE(t.expect("?No FTP control connection")) << t.since_mark();
    EXPECT_TRUE(t.expect(kPrompt));
    // Clears whatever a failed command may have left on the line, so that "exit" is read as a
    // command by itself.
    t.send(key::CtrlU);
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.text();
    // A terminal session gives no RunResult to hand to problems(), so the text of the screen is
    // searched for a report instead.
    EXPECT_EQ(sanitizer_report(t.text()), "");
}

}  // namespace
