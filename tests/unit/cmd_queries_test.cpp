// Questions asked in the middle of other work, typed at a terminal: yes/no answers and
// their tables, end of input, file names, and passwords that reach neither the screen
// nor command recall.
#include "cmd/parser.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "tests/unit/cmd_stdin.h"
#include <gtest/gtest.h>
#include <cstring>
#include <fcntl.h>
#include <string>

namespace {

// Queues keystrokes on a pseudo-terminal that takes the place of standard input, then calls a
// question function and checks its result, its buffer and what it printed. The command source is a
// global, so the fixture sets it to the keyboard and puts it back afterwards. One thread both
// types and reads, so the keys must be queued before the question is asked.
struct Queries : testing::Test {
    PtyStdin kb;
    int saved_src = 0;
    void SetUp() override
    {
        ASSERT_EQ(cmsetup(), 0);
        ASSERT_NE(kb.in, nullptr);
        saved_src = xcmdsrc;
        xcmdsrc = CMD_KB;
        cmsetp("Q> ");
    }
    void TearDown() override
    {
        xcmdsrc = saved_src;
        makestr(&lastfile, nullptr);   // the file fields keep the last name parsed
    }
    void type(const std::string &s) { ASSERT_TRUE(kb.type(s.data(), s.size())); }
};

struct YesNo {
    const char *name;
    int type;
    const char *keys;
    int result;
};

// With type 3, q gives 2 and g gives 3. In EmptyAsksAgain the first Return is an empty answer and
// is refused, then "yes" gives 1.
const YesNo yesno_cases[] = {
    {"Yes", 0, "y\r", 1},       {"No", 0, "n\r", 0},        {"Ok", 0, "o\r", 1},
    {"EmptyAsksAgain", 0, "\ryes\r", 1},  {"Quit", 3, "q\r", 2},
    {"Go", 3, "g\r", 3},        {"GoTable2", 2, "go\r", 3}, {"BadThenNo", 0, "maybe\rno\r", 0},
};

struct GetYesNo : Queries, testing::WithParamInterface<YesNo> {};

TEST_P(GetYesNo, Answers)
{
    const YesNo &c = GetParam();
    type(c.keys);
    testing::internal::CaptureStdout();
    int x = getyesno("Sure? ", c.type);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(x, c.result) << out;
    if (c.keys[0] == '\r')
        EXPECT_NE(out.find(" Please respond; type '?' to see valid answers."), std::string::npos);
    char p[64];
    cmsavp(p, sizeof p);
    EXPECT_STREQ(p, "Q> ");   // the prompt is put back
}

INSTANTIATE_TEST_SUITE_P(Cases, GetYesNo, testing::ValuesIn(yesno_cases),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(Queries, EndOfInputEndsTheQuestions)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[1]);
    // The object duplicates the read end onto descriptor 0, so the original can be closed next.
    // The write end is already closed, so reads meet end of input at once.
    StdinFrom eof(fds[0]);
    close(fds[0]);
    testing::internal::CaptureStdout();
    EXPECT_EQ(getyesno("Sure? ", 0), CM_EOF);
    // Starts non-empty, so the check below shows that readtext cleared it.
    char buf[32] = "x";
    EXPECT_EQ(readtext("Name: ", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(uq_file(nullptr, nullptr, 1, 0, nullptr, buf, sizeof buf), -1);
    testing::internal::GetCapturedStdout();
}

TEST_F(Queries, PasswordIsNotShownNorRecalled)
{
    (void)cmrini(10);
    type("s3cret\r");
    char user[32], pass[32];
    uqitem items[] = {{pass, (int)sizeof pass, "Password: ", nullptr, 2}};
    testing::internal::CaptureStdout();
    EXPECT_EQ(uq_mtxt(nullptr, 0, 1, items), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(pass, "s3cret");
    EXPECT_EQ(out.find("s3cret"), std::string::npos) << out;
    // The recall table and its entries may be null, so both are tested before strstr reads a line.
    for (int i = 0; recall && i < cm_recall; i++)
        EXPECT_TRUE(!recall[i] || !std::strstr(recall[i], "s3cret"));
    type("ann\r");
    testing::internal::CaptureStdout();
    EXPECT_EQ(uq_txt("Login", "User: ", 1, 0, user, sizeof user), 1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(user, "ann");
    // A buffer size of 0 leaves no room even for the terminating NUL; no keys are queued for this
    // call.
    EXPECT_EQ(uq_txt(nullptr, "User: ", 1, 0, user, 0), 0);
}

TEST_F(Queries, FileNameRefusesPatternForExistingFile)
{
    // Two answers are queued: the pattern is refused, the question comes again, and the second
    // name is taken. The machine must have /etc/hostname.
    type("/etc/host*\r/etc/hostname\r");
    char buf[256];
    testing::internal::CaptureStdout();
    EXPECT_EQ(uq_file("Pick", "File", 1, 0, nullptr, buf, sizeof buf), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(buf, "/etc/hostname");
    EXPECT_NE(out.find("?Wildcards not allowed"), std::string::npos) << out;
}

TEST_F(Queries, OkShowsOrAsks)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(uq_ok("Head", "Question", 1), 1);
    // Neither refused call has its output checked separately; the search below only shows that the
    // message appeared.
    EXPECT_EQ(uq_ok(nullptr, nullptr, 1), -1);
    EXPECT_EQ(uq_ok(nullptr, "Q", 2), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Head\nQuestion\n"), std::string::npos);
    EXPECT_NE(out.find("?Internal error: uq_ok()"), std::string::npos);
}

}   // namespace
