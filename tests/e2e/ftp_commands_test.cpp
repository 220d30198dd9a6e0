// The FTP command language as a user meets it: SET FTP and what SHOW FTP says after it,
// the HELP SET FTP and HELP FTP texts, and FTP subcommands given with no connection.
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace qztest;

struct Case {
    const char *name;
    const char *script;
    const char *out;      // standard output must contain this
    const char *absent;   // and must not contain this ("" nothing checked)
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class FtpNoServer : public ::testing::TestWithParam<Case> {};

TEST_P(FtpNoServer, Output)
{
    const Case &c = GetParam();
    RunResult r = run_script(std::string(c.script) + "exit\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out << r.err;
    if (*c.absent) {
        EXPECT_EQ(r.out.find(c.absent), std::string::npos) << r.out;
    }
}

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

}  // namespace
