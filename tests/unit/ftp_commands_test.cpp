// The keyword tables of the FTP commands: the order lookup relies on, no duplicate rows,
// abbreviations that stand for a full keyword, and the words users type most.
#include "ftp/ftp.h"
#include "cmd/parser.h"
#include <cctype>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// n counts the rows before the end row, so t[n] itself must be readable: Walk looks for an empty
// keyword there.
struct Table {
    const char *name;
    const kwentry *t;
    int n;
};
// GoogleTest finds this by argument-dependent lookup and prints the table's name in place of the
// struct's raw bytes.
void PrintTo(const Table &c, std::ostream *os) { *os << c.name; }

class FtpTables : public ::testing::TestWithParam<Table> {};

TEST_P(FtpTables, Walk)
{
    const Table &c = GetParam();
    ASSERT_EQ(c.t[c.n].kwd[0], 0) << "the count does not reach the end row";
    for (int i = 0; i < c.n; i++) {
        ASSERT_NE(c.t[i].kwd[0], 0) << "empty row inside the count at " << i;
        if (i > 0) {
            // Just the first letters are compared, without case: "delete" before "dale" passes,
            // "mget" before "login" fails. The cast keeps tolower defined for characters above
            // 127.
            EXPECT_LE(std::tolower((unsigned char)c.t[i - 1].kwd[0]),
                      std::tolower((unsigned char)c.t[i].kwd[0]))
                << c.t[i].kwd;
        }
        for (int j = 0; j < i; j++)
            EXPECT_STRNE(c.t[i].kwd, c.t[j].kwd);
        // An abbreviation "ab" with value 7 passes if another, unabbreviated row such as "abc"
        // also has value 7; a shared prefix with a different value does not count.
        if (c.t[i].flgs & KW_ABBREV) {
            bool found = false;
            for (int j = 0; j < c.n && !found; j++)
                found = j != i && c.t[j].kwval == c.t[i].kwval && !(c.t[j].flgs & KW_ABBREV) &&
                        !std::strncmp(c.t[j].kwd, c.t[i].kwd, std::strlen(c.t[i].kwd));
            EXPECT_TRUE(found) << c.t[i].kwd;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, FtpTables,
                         ::testing::Values(Table{"subcommands", ftpcmdtab, nftpcmd},
                                           Table{"types", ftptyp, nftptyp},
                                           Table{"collisions", ftpcolxtab, nftpcolx},
                                           Table{"filenames", ftpfntab, nftpfn},
                                           Table{"erroractions", qorp, nqorp}),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(FtpSubcommands, SynonymsAndAbbreviations)
{
    // "op" has to give -2 and not a keyword's value, while "opt" and "opts" both give 34.
    struct {
        const char *word;
        int value;
    } words[] = {{"mdelete", 10}, {"delete", 10}, {"quit", 5}, {"bye", 5}, {"cwd", 3},
                 {"opt", 34},     {"opts", 34},   {"up", 29},  {"resend", 39}, {"send", 17},
                 {"op", -2},      {"dir", 7},     {"login", 30}};
    for (const auto &w : words) {
        int idx = 0;
        EXPECT_EQ(lookup(ftpcmdtab, w.word, nftpcmd, &idx), w.value) << w.word;
    }
}

}  // namespace
