// drev, the protocol table generator, run as built: the module it writes, the
// table it fills, its errors and limits, and a generated module compiled and driven.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

const std::string fixtures = std::string(QZ_SOURCE_DIR) + "/tests/drev/";

std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

qztest::RunResult drev(const std::vector<std::string> &args, const std::string &input = "")
{
    qztest::RunOptions o;
    o.program = QZ_DREV;
    o.args = args;
    o.input = input;
    return qztest::run(o);
}

// The values of the table tbl in a generated module.
std::vector<int> table(const std::string &module)
{
    std::vector<int> v;
    const std::string open = "signed char tbl[] = {\n";
    size_t p = module.find(open);
    if (p == std::string::npos)
        return v;
    std::istringstream in(module.substr(p + open.size(), module.find("};", p) - p - open.size()));
    std::string item;
    while (std::getline(in, item, ','))
        v.push_back(std::stoi(item));
    return v;
}

// What the declarations section became: the text between the header and the module head.
std::string declarations(const std::string &module)
{
    const std::string info = "const char *drevv = \"Drev Version 1.0, 31 Dec 2026\";\n\n";
    size_t b = module.find(info);
    size_t e = module.find("#define BEGIN state =\n");
    if (b == std::string::npos || e == std::string::npos)
        return "(no module)";
    b += info.size();
    return module.substr(b, e - b);
}

TEST(Drev, ModuleTextInEachCommandLineForm)
{
    const std::string golden = slurp(fixtures + "golden.out");
    const std::string summary = "3 states, 4 actions\n";
    ASSERT_GT(golden.size(), summary.size());
    ASSERT_EQ(golden.substr(golden.size() - summary.size()), summary);
    const std::string module = golden.substr(0, golden.size() - summary.size());

    // One argument: the module and then the summary line on standard output.
    auto r = drev({fixtures + "golden.w"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, golden);
    EXPECT_EQ(r.err, "");

    // No argument: the description comes from standard input.
    r = drev({}, slurp(fixtures + "golden.w"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, golden);

    // Two files (a third argument is ignored): the module alone in the file,
    // the summary alone on standard output; an old file is truncated.
    qztest::TempDir t;
    t.write("out.cpp", std::string(20000, 'x'));
    r = drev({fixtures + "golden.w", t.file("out.cpp"), "ignored"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, summary);
    EXPECT_EQ(t.read("out.cpp"), module);
}

TEST(Drev, DeclarationsAreCopiedWithStatesDefined)
{
    struct Case {
        const char *input;
        const char *decls;
    } cases[] = {
        {"a %%abc b\n%%\n", "a %%abc b\n"},   // "%%" before a word character does not end the section
        {"x % y %\n%%\n", "x % y %\n"},       // a "%" before no word character is copied as it is
        {"%other %statesx\n%%\n", "%other %statesx\n"},
        {"%states\ta\fb  c\nint n;\n%states d\n%%\n",
         "#define a 1\n#define b 2\n#define c 3\nint n;\n#define d 4\n"},
        {"int only;\n", "int only;\n"},        // no "%%": declarations only, no rules
    };
    for (const Case &c : cases) {
        auto r = drev({}, c.input);
        EXPECT_EQ(r.status, 0) << c.input << r.err;
        EXPECT_EQ(declarations(r.out), c.decls) << c.input;
    }
}

TEST(Drev, TableTakesTheFirstRuleThatApplies)
{
    auto r = drev({}, "%states a b\n%%\n"
                      "<a> x {1}\n"
                      "x {2}\n"
                      "<b> . {3}\n"
                      "y {4}\n"
                      ". {5}\n"
                      "%%\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> tbl = table(r.out);
    ASSERT_EQ(tbl.size(), 3u * 96);
    for (int s = 0; s <= 2; s++) {
        for (int c = 0; c < 96; c++) {
            int want;
            if (c == 0)
                want = -1;   // a blank and every input outside 32-127: never an action
            else if (s == 1 && c == 'x' - 32)
                want = 1;
            else if (c == 'x' - 32)
                want = 2;    // rule 2 comes before b's catch-all
            else if (s == 2)
                want = 3;    // b's catch-all comes before rule 4
            else if (c == 'y' - 32)
                want = 4;
            else
                want = 5;    // "." is every character, "." itself included
            EXPECT_EQ(tbl[s * 96 + c], want) << "state " << s << " input " << (char)(c + 32);
        }
    }
    EXPECT_EQ(r.out.substr(r.out.size() - 20), "2 states, 5 actions\n");

    // No rules: a switch without cases and no action anywhere.
    r = drev({}, "%states a\n%%\n%%\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("case "), std::string::npos);
    tbl = table(r.out);
    EXPECT_EQ(tbl, std::vector<int>(2 * 96, -1));
}

struct ErrorCase {
    const char *name;
    std::string input;
    std::string err;
};

void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class DrevError : public testing::TestWithParam<ErrorCase> {};

// Every error exits 1 and leaves no output file behind that the build could take for a module.
TEST_P(DrevError, MessageLineAndNoModule)
{
    const ErrorCase &c = GetParam();
    qztest::TempDir t;
    t.write("in.w", c.input);
    auto r = drev({t.file("in.w"), t.file("out.cpp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(t.file("out.cpp")));
}

const std::string word49(49, 'w');

INSTANTIATE_TEST_SUITE_P(
    Drev, DrevError,
    testing::Values(
        ErrorCase{"CommentAtEnd", "%%\n/* one\ntwo\n", "error in line 4: Unterminated comment\n"},
        ErrorCase{"SeparatorInComment", "%%\n\n/* a %% b */\nx {}\n", "error in line 3: Unterminated comment\n"},
        ErrorCase{"InvalidCharacter", "%%\nx {\n}\n#\n", "error in line 4: Invalid character in input\n"},
        ErrorCase{"SlashWithoutStar", "%%\n/ x {}\n", "error in line 2: Invalid character in input\n"},
        ErrorCase{"LineActionEnds", "%%\nx puts(1);\n\n!\n", "error in line 4: Invalid character in input\n"},
        ErrorCase{"BraceInQuotesEndsAction", "%%\nx { puts(\"}\"); }\n",
                  "error in line 2: Invalid character in input\n"},
        ErrorCase{"EmptyStateList", "%states a\n%%\n<>x {}\n", "error in line 3: missing state name\n"},
        ErrorCase{"CommaWithoutName", "%states a\n%%\n<a,>x {}\n", "error in line 3: missing state name\n"},
        ErrorCase{"UndefinedState", "%states a\n%%\n<a,b> x {}\n",
                  "state b undefined\nerror in line 3: undefined state\n"},
        ErrorCase{"StartStateUnnamed", "%%\n<0> x {}\n", "state 0 undefined\nerror in line 2: undefined state\n"},
        ErrorCase{"MissingComma", "%states a b\n%%\n<a b> x {}\n", "error in line 3: missing comma\n"},
        ErrorCase{"DuplicateStateList", "%states a b\n%%\n<a>\n<b> x {}\n",
                  "error in line 4: duplicate state list\n"},
        ErrorCase{"MultipleChars", "%%\nxy {}\n", "error in line 2: multiple chars in state\n"},
        ErrorCase{"CloseWhereRuleBegins", "%%\nx {}\n> y {}\n", "error in line 3: bad input format\n"},
        ErrorCase{"CommaWhereRuleBegins", "%%\n, y {}\n", "error in line 2: bad input format\n"},
        ErrorCase{"ActionDoesNotEnd", "%%\nx {\n{ }\n", "error in line 4: action doesn't end\n"},
        ErrorCase{"StateTwice", "%states a b\n%states a\n%%\n", "state \"a\" appears twice...\n"},
        ErrorCase{"OddCharacterInStateLine", "%states a + b\n%%\n", "state \"\" appears twice...\n"},
        ErrorCase{"StateNameTooLong", "%states " + word49 + "x\n%%\n", "error in line 1: word too long\n"},
        ErrorCase{"RuleWordTooLong", "%%\n<" + word49 + "x> y {}\n", "error in line 2: word too long\n"}),
    [](const testing::TestParamInfo<ErrorCase> &i) { return std::string(i.param.name); });

TEST(Drev, FilesThatCannotBeOpened)
{
    qztest::TempDir t;
    t.write("ok.w", "%%\nx {}\n");

    auto r = drev({t.file("none.w"), t.file("out.cpp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Can't open " + t.file("none.w") + "\nerror in line 0: unreadable input file\n");
    EXPECT_FALSE(std::filesystem::exists(t.file("out.cpp")));

    r = drev({t.file("ok.w"), t.file("nodir/out.cpp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Can't write to " + t.file("nodir/out.cpp") + "\nerror in line 0: bad output file\n");

    // A directory opens but cannot be read: that is no empty description.
    r = drev({t.path, t.file("out.cpp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error in line 1: unreadable input file\n");
    EXPECT_FALSE(std::filesystem::exists(t.file("out.cpp")));
}

// A description with n states (the last one named with a word of 49 characters)
// and m rules: rule i applies in state (i-1) mod n + 1 to "a", the last rule to "b" everywhere.
std::string sized(int n, int m)
{
    std::string d = "%states";
    for (int s = 1; s <= n; s++) {
        d += " " + (s == n ? word49 : "s" + std::to_string(s));
        if (s % 10 == 0)
            d += "\n%states";
    }
    d += "\n%%\n";
    for (int i = 1; i < m; i++) {
        int s = (i - 1) % n + 1;
        d += "<" + (s == n ? word49 : "s" + std::to_string(s)) + "> a {}\n";
    }
    d += "b {}\n";
    return d;
}

TEST(Drev, LimitsOfTheTable)
{
    qztest::TempDir t;
    t.write("full.w", sized(49, 127));
    auto r = drev({t.file("full.w"), t.file("full.cpp")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "49 states, 127 actions\n");
    std::vector<int> tbl = table(t.read("full.cpp"));
    ASSERT_EQ(tbl.size(), 50u * 96);
    EXPECT_EQ(tbl['a' - 32], -1);
    for (int s = 1; s <= 49; s++)
        EXPECT_EQ(tbl[s * 96 + 'a' - 32], s) << "state " << s;
    for (int s = 0; s <= 49; s++)
        EXPECT_EQ(tbl[s * 96 + 'b' - 32], 127) << "state " << s;

    // One state more: refused on the state line that declares it (line 5).
    t.write("states.w", sized(50, 2));
    r = drev({t.file("states.w"), t.file("states.cpp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error in line 5: too many states\n");
    EXPECT_FALSE(std::filesystem::exists(t.file("states.cpp")));

    // One rule more: refused at the 128th rule, on line 6 + 128.
    t.write("rules.w", sized(49, 128));
    r = drev({t.file("rules.w"), t.file("rules.cpp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error in line 134: too many actions\n");
    EXPECT_FALSE(std::filesystem::exists(t.file("rules.cpp")));
}

// The generated module compiles cleanly with the program's own headers, and run
// against a scripted input() it takes each action in the state its rule names.
TEST(Drev, GeneratedModuleRunsTheActionsOfEachState)
{
    qztest::TempDir t;
    auto r = drev({fixtures + "machine.w", t.file("machine.cpp")});
    ASSERT_EQ(r.status, 0) << r.err;

    qztest::RunOptions cc;
    cc.program = "/usr/bin/g++";
    cc.args = {"-std=c++20", "-Wall", "-Wextra", "-Werror", "-I" + std::string(QZ_SOURCE_DIR),
               t.file("machine.cpp"), fixtures + "driver.cpp", "-o", t.file("machine")};
    cc.timeout_ms = 120000;
    r = qztest::run(cc);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    // d in the start state, start, data, a blank, a newline and byte 200 (no action,
    // state kept), end; then a second run: stray data in idle, another letter, quit.
    qztest::RunOptions m;
    m.program = t.file("machine");
    m.args = {"dsd \\x0a\\xc8edz"};
    r = qztest::run(m);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "[0 PROTO input 0 100]\nother\n"
              "[0 PROTO input 0 115]\nstart\n"
              "[0 PROTO input 2 100]\ndata\n"
              "[0 PROTO input 2 32]\n"
              "[0 PROTO input 2 10]\n"
              "[0 PROTO input 2 200]\n"
              "[0 PROTO input 2 101]\nend\n"
              "drev returned 7 in state 1\n"
              "[0 PROTO input 1 100]\nstray data\n"
              "[0 PROTO input 1 122]\nother\n"
              "[0 PROTO input 1 113]\nquit\n"
              "drev returned -1 in state 1\n");
}

}  // namespace
