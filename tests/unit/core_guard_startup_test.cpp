// Start-up pieces that need no terminal: the version text, the pre-scan's flags, the
// URL record, the small utilities and the privilege switches.
#include "settings/show.h"
#include "sys/line.h"
#include "xfercmd/display.h"
#include "proto/protocol.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>

#include "core/options.h"
#include "settings/set.h"
#include "core/startup.h"
#include "conn/connections.h"
#include "cmd/parser.h"
#include "interp/loop.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/sysinit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <grp.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(Startup, VersionText)
{
    makever();
    EXPECT_STREQ(versio, "C-Quenzo 1.0.100 Dev.01, 31 Dec 2026");
    EXPECT_EQ(vernum, 100100);
}

TEST(Startup, AbsoluteNames)
{
    EXPECT_EQ(isabsolute("/etc/x"), 1);
    EXPECT_EQ(isabsolute("~/x"), 1);
    EXPECT_EQ(isabsolute("x/y"), 0);
    EXPECT_EQ(isabsolute(""), 0);
    EXPECT_EQ(isabsolute(nullptr), 0);
}

TEST(Startup, FlowDefaultsByConnectionType)
{
    cxtype = 0;
    initflow();
    EXPECT_EQ(flow, 0);
    const int expect[CXT_MAX] = {0, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0};
    for (int i = 0; i < CXT_MAX; i++)
        EXPECT_EQ(cxflow[i], expect[i]) << i;
}

// The pre-scan over a given argument vector, its flags reset first.
struct Prescan : ::testing::Test {
    qztest::ArgVector av;
    static void reset()
    {
        x_prescan = rcflag = noinit = inserver = srvcdmsg = sstelnet = quiet = 0;
        remonly = stayflg = arg_x = haveurl = 0;
        bgset = -1;
        backgrd = 0;
        howcalled = I_AM_QUENZO;
    }
    void TearDown() override
    {
        reset();           // later tests expect no service mode and no quiet
        xargv = nullptr;   // the vector goes with the test
        xargc = xargs = 0;
    }
    void scan(std::vector<std::string> args)
    {
        reset();
        xargv = av.set(std::move(args));
        xargc = av.count();
        prescan();
    }
};

TEST_F(Prescan, LettersSetTheirFlags)
{
    scan({"-qSx", "-7", "-R"});
    EXPECT_EQ(quiet, 1);
    EXPECT_EQ(stayflg, 1);
    EXPECT_EQ(arg_x, 1);
    EXPECT_EQ(sstelnet, 1);
    EXPECT_EQ(remonly, 1);
    EXPECT_EQ(inserver, 0);
    scan({"-A"});
    EXPECT_EQ(inserver, 1);
    EXPECT_EQ(srvcdmsg, 2);
    scan({"-B"});
    EXPECT_EQ(bgset, 1);
    EXPECT_EQ(backgrd, 1);
    scan({"-Bz"});
    EXPECT_EQ(bgset, 0);
    EXPECT_EQ(backgrd, 0);
}

TEST_F(Prescan, InitFileNameThenDisabled)
{
    scan({"-y", "my.ini", "-Y"});
    EXPECT_STREQ(quezrc, "my.ini");
    EXPECT_EQ(rcflag, 1);
    EXPECT_EQ(noinit, 1);
    scan({"-Y", "-y", "my.ini"});
    EXPECT_EQ(noinit, 0);
    scan({"-qy", "a.ini"});   // letters after y in the same word still count
    EXPECT_EQ(quiet, 1);
    EXPECT_STREQ(quezrc, "a.ini");
    scan({});
    EXPECT_STREQ(quezrc, ".quezrc");
    EXPECT_EQ(rcflag, 0);
}

TEST_F(Prescan, StopsAtScriptArguments)
{
    scan({"=", "-q"});
    EXPECT_EQ(quiet, 0);
    scan({"--", "-q"});
    EXPECT_EQ(quiet, 0);
    scan({"-h"});
    EXPECT_EQ(noinit, 1);
}

TEST_F(Prescan, UrlChoosesPersonality)
{
    struct Case {
        const char *url;
        int who;
    } cases[] = {
        {"ftp://host/pub/x", I_AM_FTP},   {"FTPS://host", I_AM_FTP},
        {"telnet://host", I_AM_TELNET},   {"http://host/", I_AM_HTTP},
        {"https://host/", I_AM_HTTP},     {"iqsd://host", I_AM_QUENZO},
        {"ssh://host", I_AM_SSH},
    };
    for (const Case &c : cases) {
        scan({c.url, "-q"});
        EXPECT_EQ(haveurl, 1) << c.url;
        EXPECT_EQ(howcalled, c.who) << c.url;
        EXPECT_EQ(quiet, 1) << c.url;   // the short scan still takes -q
    }
}

TEST_F(Prescan, ServicePersonalityTakesNoUrl)
{
    x_prescan = 0;
    scan({});
    howcalled = I_AM_IQSD;
    x_prescan = 0;
    std::string a = "ftp://host", q = "-q";
    char *v[] = {av.words[0].data(), a.data(), q.data(), nullptr};
    xargv = v;
    xargc = 3;
    prescan();
    EXPECT_EQ(inserver, 1);
    EXPECT_EQ(haveurl, 0);
    EXPECT_EQ(howcalled, I_AM_IQSD);
    EXPECT_EQ(quiet, 1);
}

TEST(Url, Fields)
{
    urlrec u{};
    ASSERT_EQ(urlparse("ftp://olga:secret@files.example:21/pub/a.txt", &u), 1);
    EXPECT_STREQ(u.url_scheme, "ftp");
    EXPECT_STREQ(u.url_user, "olga");
    EXPECT_STREQ(u.url_password, "secret");
    EXPECT_STREQ(u.url_host, "files.example");
    EXPECT_STREQ(u.url_port, "21");
    EXPECT_STREQ(u.url_path, "/pub/a.txt");
    EXPECT_STREQ(u.url_text, "ftp://olga:secret@files.example:21/pub/a.txt");

    // A second parse empties what the first left, also when it is no URL.
    EXPECT_EQ(urlparse("no-colon-here", &u), 0);
    EXPECT_EQ(u.url_scheme, nullptr);
    EXPECT_EQ(u.url_host, nullptr);

    ASSERT_EQ(urlparse("host:23", &u), 1);   // a scheme no personality knows
    EXPECT_STREQ(u.url_scheme, "host");

    ASSERT_EQ(urlparse("iqsd://anon@svc", &u), 1);
    EXPECT_STREQ(u.url_user, "anon");
    EXPECT_EQ(u.url_password, nullptr);
    EXPECT_STREQ(u.url_host, "svc");
    EXPECT_EQ(u.url_path, nullptr);

    // Escapes in the user and password are decoded (but never into a control
    // character); the user information ends at the last "@" before the path; the
    // path stays as typed.
    struct {
        const char *text, *user, *password, *host, *path;
    } const cases[] = {
        {"ftp://us%65r:p%40ss@h/d/a%20b.txt", "user", "p@ss", "h", "/d/a%20b.txt"},
        {"http://us%40r:p%3Aw@h:80/x", "us@r", "p:w", "h", "/x"},
        {"ftp://u:p@ss@host/f", "u", "p@ss", "host", "/f"},
        {"ftp://u@host/mail@box", "u", nullptr, "host", "/mail@box"},
        {"ftp://host/a@b", nullptr, nullptr, "host", "/a@b"},
        {"ftp://u%0D%0AQUIT:%0a%zz%4@h", "u%0D%0AQUIT", "%0a%zz%4", "h", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(urlparse(c.text, &u), 1);
        auto same = [](const char *got, const char *want) {
            return want ? got && std::string(got) == want : !got;
        };
        EXPECT_TRUE(same(u.url_user, c.user)) << (u.url_user ? u.url_user : "(none)");
        EXPECT_TRUE(same(u.url_password, c.password)) << (u.url_password ? u.url_password : "(none)");
        EXPECT_TRUE(same(u.url_host, c.host)) << (u.url_host ? u.url_host : "(none)");
        EXPECT_TRUE(same(u.url_path, c.path)) << (u.url_path ? u.url_path : "(none)");
    }

    EXPECT_EQ(urlparse(":x", &u), 0);
    EXPECT_EQ(urlparse("", &u), 0);
    EXPECT_EQ(urlparse(nullptr, &u), 0);
}

TEST(Util, ServerFileList)
{
    char text[] = "\tone   two\\qx  ";
    ASSERT_EQ(fnparse(text), 2);
    EXPECT_STREQ(msfiles[0], "one");
    EXPECT_STREQ(msfiles[1], "twoqx");   // a failed escape drops only the backslash
    EXPECT_STREQ(msfiles[2], "");
    EXPECT_EQ(cmlist, msfiles);
    char decoded[] = "a\\65b";
    ASSERT_EQ(fnparse(decoded), 1);
    EXPECT_STREQ(msfiles[0], "aAb");
    char empty[] = "   ";
    EXPECT_EQ(fnparse(empty), 0);
}

TEST(Util, TriggerStrings)
{
    char abc[] = "abc", aab[] = "aab";
    tt_trigger[0] = abc;
    tt_trigger[1] = aab;
    tt_trigger[2] = nullptr;
    tt_trmatch[0] = tt_trmatch[1] = nullptr;
    int got = -1;
    for (char c : std::string("xab"))
        EXPECT_EQ(autoexitchk(c), -1);
    got = autoexitchk('c');
    EXPECT_EQ(got, 0);
    // A mismatch keeps what already began again inside the match: "aaab" holds "aab",
    // "$$ " holds "$ ", "ababac" holds "abac".
    for (char c : std::string("aaab"))
        got = autoexitchk(c);
    EXPECT_EQ(got, 1);
    char dollar[] = "$ ", abac[] = "abac";
    tt_trigger[0] = dollar;
    tt_trigger[1] = abac;
    tt_trmatch[0] = tt_trmatch[1] = nullptr;
    for (char c : std::string("$$"))
        EXPECT_EQ(autoexitchk(c), -1);
    EXPECT_EQ(autoexitchk(' '), 0);
    for (char c : std::string("ababa"))
        EXPECT_EQ(autoexitchk(c), -1);
    EXPECT_EQ(autoexitchk('c'), 1);
    tt_trigger[0] = tt_trigger[1] = nullptr;
}

// A trigger replaced in the middle of a match starts over on the new text: the old
// match position points into the freed string and must not be followed.
TEST(Util, TriggerReplacedMidMatchRestarts)
{
    char *old = strdup("abc");
    tt_trigger[0] = old;
    tt_trigger[1] = nullptr;
    tt_trmatch[0] = nullptr;
    EXPECT_EQ(autoexitchk('a'), -1);
    EXPECT_EQ(autoexitchk('b'), -1);
    char *now = strdup("xyz");
    tt_trigger[0] = now;
    free(old);
    EXPECT_EQ(autoexitchk('x'), -1);
    EXPECT_EQ(autoexitchk('y'), -1);
    EXPECT_EQ(autoexitchk('z'), 0);
    tt_trigger[0] = nullptr;
    tt_trmatch[0] = nullptr;
    free(now);
}

TEST(Util, SkipReasons)
{
    EXPECT_STREQ(gskreason(1), "Remote file not older");
    EXPECT_STREQ(gskreason(6), "Exception List");
    EXPECT_STREQ(gskreason(14), "Simulated - No remote file");
    EXPECT_STREQ(gskreason(0), "");
    EXPECT_STREQ(gskreason(15), "");
    EXPECT_STREQ(ttgtpn(), "/dev/ttyS0");
}

TEST(Util, PromptAndMessageSwitches)
{
    struct Case {
        int bgset, backgrd, src, quiet, pflag, msgflg;
    } cases[] = {
        {-1, 0, 0, 0, 1, 1}, {-1, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 1, 1},
        {1, 0, 0, 0, 0, 0},  {0, 0, 1, 0, 1, 0},  {0, 0, 0, 1, 1, 0},
    };
    for (const Case &c : cases) {
        bgset = c.bgset;
        backgrd = c.backgrd;
        xcmdsrc = c.src;
        quiet = c.quiet;
        bgchk();
        EXPECT_EQ(pflag, c.pflag) << c.bgset << c.backgrd << c.src << c.quiet;
        EXPECT_EQ(msgflg, c.msgflg) << c.bgset << c.backgrd << c.src << c.quiet;
    }
    bgset = -1;
    backgrd = xcmdsrc = quiet = 0;
    bgchk();
}

TEST(Util, HostName)
{
    struct utsname u {};
    ASSERT_EQ(uname(&u), 0);
    char buf[MYHOSTL];
    qzhost(buf, sizeof buf);
    if (std::strchr(u.nodename, '.'))
        EXPECT_STREQ(buf, u.nodename);   // already dotted: taken as it is
    else
        EXPECT_NE(buf[0], '\0');
    char tiny[4];
    qzhost(tiny, sizeof tiny);
    EXPECT_LT(std::strlen(tiny), sizeof tiny);   // always ended within the buffer
}

TEST(Util, EscapeCharacterLine)
{
    struct Case {
        int c, enabled;
        const char *line;
    } cases[] = {
        {28, 1, " Escape character: Ctrl-\\ (ASCII 28, FS): enabled\r\n"},
        {127, 0, " Escape character: Ctrl-? (ASCII 127, DEL): disabled\r\n"},
        {200, 1, " Escape character: Code 200 (\xc8): enabled\r\n"},
        {65, 1, " Escape character: Code 65: enabled\r\n"},
    };
    for (const Case &c : cases) {
        tt_escape = c.enabled;
        testing::internal::CaptureStdout();
        EXPECT_EQ(shoesc(c.c), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.c;
    }
    tt_escape = 1;
}

TEST(Util, TimeOfDayAndPagerOff)
{
    std::string t = qz_time();
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[2], ':');
    EXPECT_EQ(t[5], ':');
    int saved = xaskmore;
    xaskmore = 0;
    EXPECT_EQ(askmore(), 1);   // paging off: go on without asking
    xaskmore = saved;
}

TEST(Startup, SpeedKeywordsInByteOrder)
{
    cmdini();
    ASSERT_NE(spdtab, nullptr);
    ASSERT_EQ(nspd, 20);
    std::vector<std::string> kw;
    for (int i = 0; i < nspd; i++)
        kw.push_back(spdtab[i].kwd);
    for (int i = 1; i < nspd; i++)
        EXPECT_LT(kw[i - 1], kw[i]);
    auto at = [&](const char *k) { return std::find(kw.begin(), kw.end(), k) - kw.begin(); };
    EXPECT_LT(at("110"), at("1200"));
    EXPECT_LT(at("1200"), at("134.5"));
    EXPECT_LT(at("134.5"), at("150"));
    EXPECT_EQ(spdtab[at("9600")].kwval, 960);
}

// The keywords are the speeds the line can be set to: one each, its text the speed
// (134 shown as 134.5), its value the speed in characters per second.
TEST(Startup, SpeedKeywordsAreTheLineSpeeds)
{
    const int *list = ttspdlist();
    ASSERT_EQ(nspd, list[0]);
    for (int i = 1; i <= list[0]; i++) {
        std::string txt = list[i] == 134 ? "134.5" : std::to_string(list[i]);
        int found = 0;
        for (int k = 0; k < nspd; k++)
            if (txt == spdtab[k].kwd) {
                found++;
                EXPECT_EQ(spdtab[k].kwval, list[i] / 10) << txt;
                EXPECT_EQ(spdtab[k].flgs, 0) << txt;
            }
        EXPECT_EQ(found, 1) << txt;
    }
}

// Extended options: phase, value rules, abbreviations and their effects.
TEST(ExtendedOptions, PhaseAndValueRules)
{
    struct Case {
        const char *arg;
        int pre, result;
    } cases[] = {
        {"--nopush", 1, 0},        {"--nopush:x", 1, -1},      {"--bannerfile", 0, -1},
        {"--bannerfile", 1, 0},    {"--xferl:on", 1, 0},       {"--anonymous:maybe", 1, -1},
        {"--timeout:12x", 1, -1},  {"--bogus", 1, -1},         {"--unbuffered", 1, 0},
        {"--unbuffered", 0, 0},    {"--timeout:45", 0, 0},     {"-+unbuffered", 0, 0},
        {"--abcdefghijklmnopqrstuvwxyzabcdefg", 1, -1},
    };
    for (const Case &c : cases) {
        std::string a = c.arg;
        EXPECT_EQ(doxarg(a.data(), c.pre), c.result) << c.arg << " pre " << c.pre;
    }
}

TEST(ExtendedOptions, Effects)
{
    nopush = 0;
    xferlog = 0;
    std::string a = "--nopush", b = "--xferl:on", t = "--timeout:45", u = "--user:alice",
                q = "--syslog:9", n = "-+nointerrupts";
    ASSERT_EQ(doxarg(a.data(), 1), 0);
    EXPECT_EQ(nopush, 1);
    ASSERT_EQ(doxarg(b.data(), 1), 0);
    EXPECT_EQ(xferlog, 1);
    ASSERT_EQ(doxarg(t.data(), 1), 0);
    EXPECT_EQ(logintimo, 45);
    ASSERT_EQ(doxarg(u.data(), 0), 0);
    EXPECT_STREQ(uidbuf, "alice");
    EXPECT_EQ(haveftpuid, 1);
    inserver = 0;
    ASSERT_EQ(doxarg(q.data(), 1), 0);
    EXPECT_EQ(qzxsyslog, 6);   // outside service mode at most 6
    ASSERT_EQ(doxarg(n.data(), 1), 0);   // a dash and a plus: acted on in the pre-scan
    EXPECT_EQ(cmdint, 0);
    EXPECT_EQ(xsuspend, 0);
    cmdint = xsuspend = 1;
    nopush = xferlog = 0;
    logintimo = 300;
    qzxsyslog = 6;
    uidbuf[0] = '\0';
    haveftpuid = 0;
}

TEST(ExtendedOptions, VersionAndHelpWithStay)
{
    stayflg = 1;
    makever();
    iniopthlp();
    std::string v = "--version", h = "--help";
    testing::internal::CaptureStdout();
    EXPECT_EQ(doxarg(v.data(), 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1.0.100 [1.0.100]\n\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(doxarg(h.data(), 0), 0);
    std::string help = testing::internal::GetCapturedStdout();
    EXPECT_NE(help.find("--unbuffered\n   Force unbuffered console i/o.\n\n"), std::string::npos);
    EXPECT_EQ(help.find("version"), std::string::npos);   // no help text for it
    stayflg = 0;
    EXPECT_EXIT(doxarg(v.data(), 0), testing::ExitedWithCode(0), "");
    EXPECT_STREQ(opthlp['d'], "Create debug.log file (a second -d adds timestamps)");
    EXPECT_EQ(optact['s'], 1);
    EXPECT_EQ(arghlp['q'], nullptr);
}

TEST(Privileges, NothingToSwitchWithoutSetId)
{
    // The tests run with equal real and effective ids: nothing is switched.
    ASSERT_EQ(getuid(), geteuid());
    ASSERT_EQ(getgid(), getegid());
    EXPECT_EQ(priv_ini(), 0);
    EXPECT_EQ(privuid, -1);
    EXPECT_EQ(priv_on(), 0);
    EXPECT_EQ(priv_off(), 0);
    EXPECT_EQ(priv_chk(), 0);
    EXPECT_EQ(real_uid(), (int)getuid());
}

// A set-id program that gives its privileges up for good (a child about to run another
// program) keeps no privileged id anywhere, saved ids included, and cannot take one back.
TEST(Privileges, GivingUpForGoodLeavesNoSavedId)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to stand in for an installed set-id program";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int user = 65534, privu = 51, privg = 50;
        // As a set-id program runs after its start: real and effective ids the
        // user's, the privileged ones saved.
        if (setgroups(0, nullptr) != 0 || setresgid(user, user, privg) != 0 ||
            setresuid(user, user, privu) != 0)
            _exit(10);
        realuid = realgid = user;
        privuid = privu;
        privgid = privg;
        if (priv_can() != 0)
            _exit(11);
        uid_t ru, eu, su;
        gid_t rg, eg, sg;
        if (getresuid(&ru, &eu, &su) != 0 || getresgid(&rg, &eg, &sg) != 0)
            _exit(12);
        if (ru != (uid_t)user || eu != (uid_t)user || su != (uid_t)user)
            _exit(13);
        if (rg != (gid_t)user || eg != (gid_t)user || sg != (gid_t)user)
            _exit(14);
        if (seteuid(privu) == 0 || setegid(privg) == 0)
            _exit(15);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 set-up, 11 reported failure, 13 a user id kept, "
                                         "14 a group id kept, 15 a privilege taken back";
}

}  // namespace
