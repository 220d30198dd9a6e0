// The transfer front ends read from a command line already in the buffer: REMOTE
// requests with their redirections, and the file-name pattern lists.
#include <gtest/gtest.h>
#include <string>
#include "cmd/parser.h"
#include "conn/connections.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "xfercmd/xfer.h"

namespace {

void buffered(const char *text)
{
    ASSERT_EQ(cmsetup(), 0);
    cmini(0);
    qzstrncpy(cmdbuf, text, CMDBL + 1);
    cmres();
}

struct RemoteCase {
    const char *name;
    int verb;
    const char *line;      // the fields after the verb
    std::string request;   // the generic command built
    int file, pipe, append;
    const char *dest;
};
void PrintTo(const RemoteCase &c, std::ostream *os) { *os << c.name; }

std::string fld(const std::string &s) { return std::string(1, static_cast<char>(32 + s.size())) + s; }

const RemoteCase remote_cases[] = {
    {"DirectoryToFile", RM_DIR, "*.c > list.txt\r", "D" + fld("*.c"), 1, 0, 0, "list.txt"},
    {"DirectoryAppends", RM_DIR, "*.c >>list.txt\r", "D" + fld("*.c"), 1, 0, 1, "list.txt"},
    {"BracesHideTheSign", RM_DIR, "{a>b}\r", "D" + fld("a>b"), 0, 0, 0, nullptr},
    {"TypeToPipe", RM_TYP, "x | more\r", "T" + fld("x"), 1, 1, 0, "more"},
    {"PipeBeforeFileIsAPipe", RM_HLP, "| sort > out\r", "H", 1, 1, 0, "sort > out"},
    {"AssignStripsBraces", RM_ASG, "x {some value}\r", "V" + fld("S") + fld("x") + fld("some value"), 0, 0, 0,
     nullptr},
    {"QueryKind", RM_QUE, "system HOME\r", "V" + fld("Q") + fld("S") + fld("HOME"), 0, 0, 0, nullptr},
    {"CopyTwoNames", RM_CPY, "a b\r", "K" + fld("a") + fld("b"), 0, 0, 0, nullptr},
    {"WhoEmpty", RM_WHO, "\r", "W", 0, 0, 0, nullptr},
};

class RemoteRequest : public ::testing::TestWithParam<RemoteCase> {
protected:
    void TearDown() override
    {
        sstate = 0;
        local = 0;
        query = 0;
    }
};

TEST_P(RemoteRequest, FieldsAndRedirection)
{
    const RemoteCase &c = GetParam();
    buffered(c.line);
    local = 1;
    quiet = 1;   // no cancel hint
    testing::internal::CaptureStdout();
    int rc = dormt(c.verb);
    quiet = 0;
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    EXPECT_EQ(rc, c.verb == RM_HLP ? 0 : 'g');   // verbs without fields set the state only
    EXPECT_EQ(sstate, 'g');
    ASSERT_NE(cmarg, nullptr);
    EXPECT_EQ(std::string(cmarg), c.request);
    EXPECT_EQ(remfile, c.file);
    EXPECT_EQ(rempipe, c.pipe);
    EXPECT_EQ(remappd, c.append);
    EXPECT_EQ(remdest ? std::string(remdest) : "", c.dest ? c.dest : "");
}

INSTANTIATE_TEST_SUITE_P(Remote, RemoteRequest, ::testing::ValuesIn(remote_cases),
                         [](const ::testing::TestParamInfo<RemoteCase> &i) { return std::string(i.param.name); });

// The pattern lists: ADD skips what is there, REMOVE takes the first equal entry.
class Patterns : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (int i = 0; i <= FTPATTERNS; i++)
            makestr(&txtpatterns[i], nullptr);
        filecase = 1;
    }
    static int run(int cx, const char *line)
    {
        buffered(line);
        return docmd_add(cx);
    }
    static std::string list()
    {
        std::string s;
        for (int i = 0; i < FTPATTERNS && txtpatterns[i] && *txtpatterns[i]; i++)
            s += std::string(txtpatterns[i]) + " ";
        return s;
    }
};

TEST_F(Patterns, AddRemoveAndCase)
{
    for (int i = 0; i <= FTPATTERNS; i++)
        makestr(&txtpatterns[i], nullptr);
    EXPECT_EQ(run(XXADD, "text-patterns *.zz *.zz *.yy\r"), 1);
    EXPECT_EQ(list(), "*.zz *.yy ");
    EXPECT_EQ(run(XXADD, "text-patterns *.yy *.xx\r"), 1);
    EXPECT_EQ(list(), "*.zz *.yy *.xx ");
    filecase = 0;
    EXPECT_EQ(run(XXREMV, "text-patterns *.YY\r"), 1);
    EXPECT_EQ(list(), "*.zz *.xx ");
}

TEST_F(Patterns, FullListChangesNothing)
{
    for (int i = 0; i < FTPATTERNS; i++)
        makestr(&txtpatterns[i], ("*." + std::to_string(i)).c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(XXADD, "text-patterns *.new\r"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?Too many patterns - 256 is the maximum\n");
    EXPECT_EQ(txtpatterns[FTPATTERNS], nullptr);
}

}  // namespace
