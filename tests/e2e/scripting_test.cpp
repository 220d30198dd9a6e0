// The scripting language through the built program: references of every form in
// command files and on standard input, the variable commands, macro arguments and
// SHIFT, LOCAL, the nesting limit and results too long for their buffer.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <string>

using namespace qztest;

namespace {

// Feeds short scripts to the built program and judges them by what it prints. Two tables drive the
// parameterized suites: accepted scripts must match standard output exactly, both as a command
// file and on standard input, while refused ones must show their message and let the next command
// run. The single tests after them cover top-level arguments, arithmetic errors and the choice of
// initialization file. Every script ends in "exit", added by the suites for table rows and written
// out in the single tests.
struct Script {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    // Must end in a newline, because "exit" is appended directly to it.
    const char *text;
    const char *out;   // the whole standard output
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Script;
// without it a failure would show the parameter's raw bytes.
void PrintTo(const Script &s, std::ostream *os) { *os << s.name; }

// Expected values can be worked out by hand. In "segments", x is abcdef: [2] runs from the second
// character to the end, [2:3] takes three characters from there (bcd), [2_4] takes positions 2 to
// 4 (bcd again), and [4_2] is empty because it ends before it starts. In "increment_decrement",
// the unset n counts as 0, so 0 + 1 + 10 - 2*3 gives 5. In "dotted_forms", the power binds before
// the product: 3 * 3^2 is 27.
const Script scripts[] = {
    {"variables_nested",
     "define \\%a x\\%b\ndefine \\%b y\necho [\\%a] [\\%A] [\\%z]\n", "[xy] [xy] []\n"},
    {"macro_definition_literal",
     "define \\%a 1\ndefine m \\%a\necho \\m(m) \\m(nosuch)<\n", "\\%a <\n"},
    {"segments",
     "define x abcdef\necho \\s(x[2]) \\s(x[2:3]) \\s(x[2_4]) <\\s(x[4_2])> \\:(hello[2:3])\n",
     "bcdef bcd bcd <> ell\n"},
    {"numeric_and_quoting",
     "echo \\d065\\x41\\o101\\{65} a\\\\b \\Q \\v \\m\n", "AAAA a\\b q \\v \\m\n"},
    {"environment", "echo \\$(QZ_SCRIPT_VAR)\n", "from-env\n"},
    {"dotted_forms",
     "define \\%b yy\n.x = \\%b\n.y := \\%b\n.z ::= 3*(2+1)^2\necho \\m(x) \\m(y) \\m(z)\n",
     "\\%b yy 27\n"},
    {"assign_expands_define_does_not",
     "define \\%c 1\ndefine d \\%c\nassign a \\%c\ndefine \\%c 2\necho \\m(d) \\m(a)\n", "\\%c 1\n"},
    {"define_empty_removes", "define m text\ndefine m\necho <\\m(m)>\n", "<>\n"},
    {"increment_decrement",
     "increment n\nincrement n 10\ndecrement n 2*3\ndefine \\%i 5\nincrement \\%i\necho \\m(n) \\%i\n",
     "5 6\n"},
    {"macro_arguments",
     "define mymac echo [\\%0] [\\%1] [\\%2] [\\%3] [\\&_[2]] [\\%*]\nmymac one {two words} three\n",
     "[mymac] [one] [two words] [three] [two words] [one \"two words\" three]\n"},
    {"shift",
     "define mymac shift 2, echo [\\%1] [\\%2] [\\%3]\nmymac a b c d\n", "[c] [d] []\n"},
    {"local_restores",
     "define v outer\ndefine mymac local v, define v inner, echo \\m(v)\nmymac\necho \\m(v)\n",
     "inner\nouter\n"},
    // A name made LOCAL again at the same level, in either spelling or on every pass of
    // a loop, still gets its outer value back when the level ends.
    {"local_twice_restores_outer",
     "define v outer\ndefine \\%a outa\n"
     "define zl local v \\%a, define v a, local V \\%A, define v b, echo in \\m(v)\n"
     "zl\necho [\\m(v)] [\\%a]\n",
     "in b\n[outer] [outa]\n"},
    {"local_in_a_loop_restores_outer",
     "define v outer\n"
     "define zw { define \\%n 0, while < \\%n 3 { local v, incr \\%n, define v x\\%n }, "
     "echo w [\\m(v)] }\nzw\necho [\\m(v)]\n",
     "w [outer]\n[outer]\n"},
    {"undefine_matching",
     "define ab 1\ndefine ac 2\ndefine b 3\nundefine /matching /list a*\necho <\\m(ab)\\m(ac)> "
     "\\m(b)\n",
     " ab (OK)\n ac (OK)\nundefined: 2, errors: 0\n<> 3\n"},
    {"undefine_simulate",
     "define ab 1\nundefine /simulate a*\nundefine /simulate /matching a*\necho \\m(ab)\n",
     " a* (SELECTED)\nundefined: 0, errors: 0\n ab (SELECTED)\nundefined: 0, errors: 0\n1\n"},
    {"undefine_unset_variable", "undefine \\%q\necho ok\n", "ok\n"},
    // A macro whose text changes: a running one goes on with the text it started
    // with, the next call runs the new one.
    {"macro_redefines_itself",
     "define self echo a, define self echo b, echo c\nself\nself\n", "a\nc\nb\n"},
    {"macro_redefined_by_a_macro_it_runs",
     "define inner define outer echo new, echo done\ndefine outer echo o1, inner, echo o2\n"
     "outer\nouter\n",
     "o1\ndone\no2\nnew\n"},
    {"macro_redefined_between_calls_of_a_loop",
     "define body echo one\ndefine \\%i 0\n"
     "while < \\%i 3 { increment \\%i, body, define body echo two }\n",
     "one\ntwo\ntwo\n"},
};

class Scripts : public ::testing::TestWithParam<Script> {};

TEST_P(Scripts, InACommandFile)
{
    RunOptions opt;
    // Only the "environment" row reads this variable; it is set for every row because they share
    // this body.
    opt.env = {{"QZ_SCRIPT_VAR", "from-env"}};
    RunResult r = run_script(std::string(GetParam().text) + "exit\n", opt);
    EXPECT_EQ(problems(r), "");
    // The whole output is compared, so a stray banner or prompt would fail the test too; standard
    // error is only shown to explain a failure.
    EXPECT_EQ(r.out, GetParam().out) << r.err;
}

// The expected text is the same as for a command file, so reading commands from standard input
// must add nothing to the output.
TEST_P(Scripts, OnStandardInput)
{
    RunOptions opt;
    opt.env = {{"QZ_SCRIPT_VAR", "from-env"}};
    opt.input = std::string(GetParam().text) + "exit\n";
    RunResult r = run(opt);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, GetParam().out) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Language, Scripts, ::testing::ValuesIn(scripts),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(Scripting, TopLevelArguments)
{
    // The script's arguments after "=" are \%1.. and \&_[]; \&@[] is the program's own.
    RunOptions opt;
    opt.args = {"=", "first", "second"};
    // The echo comes first because its line is looked for at v[0]. The refused DEFINE must not
    // stop the script from reaching its exit.
    RunResult r = run_script("echo [\\%1] [\\&_[1]] [\\&_[2]] [\\%0]\n"
                             "define \\&@[0] x\n"
                             "exit\n",
                             opt);
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    // ASSERT rather than EXPECT, since v[0] below must not be read from an empty list.
    ASSERT_FALSE(v.empty()) << r.out;
    // The match stops at the last opening bracket, which leaves the value of \%0 open.
    EXPECT_NE(v[0].find("[first] [first] [second] ["), std::string::npos) << v[0];
    EXPECT_TRUE(has_line(v, "?Argument vector array is read-only")) << r.out;
}

// A failing command says so and the file goes on.
struct Refusal {
    const char *name;
    // Owns its text, unlike the pointers in Script, because doubling() returns a temporary string
    // that a pointer would outlive.
    std::string text;
    const char *line;
};

void PrintTo(const Refusal &s, std::ostream *os) { *os << s.name; }

std::string doubling()
{
    // Doubling a definition by ASSIGN outgrows the work buffer: refused, never cut.
    std::string s = "define \\%a xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n";
    // Twelve doublings would make the value 4096 times its first length if none were refused.
    for (int i = 0; i < 12; i++)
        s += "assign \\%a \\%a\\%a\n";
    return s;
}

const Refusal refusals[] = {
    {"circular", "define \\%a <\\%a>\necho \\%a\n", "?definition is circular or too deep"},
    {"too_long", doubling(), "?ASSIGN failed"},
    {"increment_word", "define w abc\nincrement w\n", "?Variable w not defined or not numeric"},
    {"no_name", "define\n", "?Variable name required"},
    {"unclosed_element", "echo \\&a[1\n", "?No closing bracket on array dimension - \\&a[1"},
    {"switch_with_value", "undefine /list:x foo\n", "?This switch does not take an argument"},
    {"match_on_arrays", "undefine /matching \\&a[1]\n", "?UNDEFINE /MATCH can't be used with arrays."},
    {"dotted_bad_variable", ".\\%ab = 1\n", "?Only one character after '%' in variable name, please"},
};

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, MessageAndTheFileGoesOn)
{
    // The "after" line shows that the refusal did not end the file. The row's text needs its final
    // newline, or this echo would join the failing command.
    RunResult r = run_script(GetParam().text + "echo after\nexit\n");
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    EXPECT_TRUE(has_line(v, GetParam().line)) << r.out;
    EXPECT_TRUE(has_line(v, "after")) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Language, Refusals, ::testing::ValuesIn(refusals),
                         [](const auto &i) { return std::string(i.param.name); });

// The same commands run both ways because the reports differ: division by zero is announced in
// both, the misplaced operator only at the keyboard.
TEST(Scripting, ArithmeticErrorsAtTheKeyboardAndInAFile)
{
    const char *cmds = ".a ::= 1/0\n.b ::= 1+*2\necho <\\m(a)> <\\m(b)>\nexit\n";
    RunResult kb = run_input(cmds);
    EXPECT_EQ(problems(kb), "");
    auto k = all_lines(kb);
    EXPECT_TRUE(has_line(k, "?Divide by zero")) << kb.out;
    EXPECT_TRUE(has_line(k, "?Operator unexpected")) << kb.out;
    // Neither failed assignment leaves a value behind, so both macros expand to nothing.
    EXPECT_TRUE(has_line(k, "<> <>")) << kb.out;
    RunResult f = run_script(cmds);
    EXPECT_EQ(problems(f), "");
    auto v = all_lines(f);
    EXPECT_TRUE(has_line(v, "?Divide by zero")) << f.out;
    EXPECT_FALSE(has_line(v, "?Operator unexpected")) << f.out;
    EXPECT_TRUE(has_line(v, "<> <>")) << f.out;
}

}  // namespace

namespace {

// The initialization file is found through CQUENZO.INI before CQUENZO_INI and the home
// directory, and what it defines serves the commands that follow.
TEST(ScriptingInitFile, EnvironmentNamesComeFirst)
{
    TempDir d;
    // The definition of greet keeps \m(where) unexpanded, so where may be defined after it. When
    // greet runs, \%0 is its own name, which gives "hello from greet dot".
    d.write("dot.ini", "define greet echo hello from \\%0 \\m(where)\ndefine where dot\n");
    d.write("under.ini", "echo under should not run\n");
    d.write(".quezrc", "echo home should not run\n");
    RunOptions o;
    // Home is the directory holding .quezrc, so that file is a real candidate which has to lose.
    o.cwd = o.home = d.path;
    // Both names are set, to different files, so the output shows which one was taken.
    o.env = {{"CQUENZO.INI", d.file("dot.ini")}, {"CQUENZO_INI", d.file("under.ini")}};
    o.input = "greet\nexit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    EXPECT_FALSE(has_line(v, "under should not run")) << r.out;
    EXPECT_FALSE(has_line(v, "home should not run")) << r.out;
    bool greeted = false;
    // Searches inside each line, so other text on the same line as the greeting does no harm.
    for (const auto &l : v)
        greeted = greeted || l.find("hello from greet dot") != std::string::npos;
    EXPECT_TRUE(greeted) << r.out;
}

}  // namespace
