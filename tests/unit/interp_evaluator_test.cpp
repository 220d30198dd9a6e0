// The backslash evaluator: every escape form, segments, the room of the destination,
// the nesting limit and associative-element names.
#include "tests/unit/interp_fixture.h"
#include "interp/eval.h"
#include "core/strings.h"
#include "proto/protocol.h"
#include "sys/files.h"
#include <cctype>
#include <cstdio>
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

// Every test here starts from the same small set of definitions, built again for each test, so a
// case can redefine or add variables without affecting the next one.
class Evaluator : public InterpStack {
protected:
    void SetUp() override
    {
        // The base set-up must come first, because it empties the macro table that the definitions
        // below are entered into.
        InterpStack::SetUp();
        // The segment cases count positions in these six letters, with a as position 1; changing
        // the text changes most of their expected results.
        ASSERT_GE(addmac("x", "abcdef"), 0);
        // The value is itself a variable reference. It shows that \m() inserts a definition as it
        // stands, while \%a, two lines of set-up further on, is expanded again: x\%b becomes xy.
        ASSERT_GE(addmac("lit", "\\%a"), 0);
        ASSERT_EQ(addmac("\\%a", "x\\%b"), 0);
        ASSERT_EQ(addmac("\\%b", "y"), 0);
        ASSERT_EQ(addmac("\\%n", "x"), 0);
        ASSERT_GE(addmac("color<Red>", "crimson"), 0);
        // The highest index is 2. Element 1 is filled below and element 2 stays empty, which lets
        // the cases tell an empty element from one past the end, such as 3.
        ASSERT_GE(dclarray('c', 2), 0);
        ASSERT_EQ(addmac("\\&c[1]", "one\\%b"), 0);
        setenv("QZ_EVAL_TEST", "env-value", 1);
    }
    // The expansion, or "(fail)".
    static std::string eval(const char *s, int room = 1000)
    {
        // One byte more than the room is allocated, since room does not count the closing NUL. The
        // filler is not NUL, so a missing terminator would not go unnoticed by accident.
        std::string buf((size_t)room + 1, '\x7f');
        char *p = buf.data();
        int r = room;
        if (zzstring(s, &p, &r) < 0)
            return "(fail)";
        // Room must shrink by exactly the distance the write position moved; callers that append
        // several pieces depend on the two staying in step.
        EXPECT_EQ(r, room - (p - buf.data()));
        return std::string(buf.data(), (size_t)(p - buf.data()));
    }
};

struct Case {
    const char *name, *in, *out;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.in; }

// Each row is a test name, the text to evaluate and its expansion. In a segment, a colon gives
// start and count and an underscore gives start and end: with abcdef, [2:3] takes three letters
// from position 2 and [2_4] takes positions 2 to 4, both bcd. A count past the end is cut short,
// and a start of 0 acts as 1. An undefined name or an index beyond the array expands to nothing,
// but a negative index or an unclosed bracket fails the whole evaluation.
const Case cases[] = {
    {"plain", "abc", "abc"},
    {"empty", "", ""},
    {"trailing_backslash", "ab\\", "ab\\"},
    {"double_backslash", "a\\\\b", "a\\b"},
    {"escaped_comma", "a\\,b", "a,b"},
    {"escaped_brace", "\\{x", "{x"},
    {"lowercased_letter", "\\Q\\q", "qq"},
    {"numeric_codes", "\\d065\\x41\\o101\\{65}\\65", "AAAAA"},
    {"variable_nested", "[\\%a]", "[xy]"},
    {"variable_upper", "\\%A", "xy"},
    {"variable_undefined", "<\\%z>", "<>"},
    {"variable_at_end", "a\\%", "a"},
    {"variable_alone", "\\%b", "y"},
    {"variable_alone_upper", "\\%B", "y"},
    {"variable_alone_undefined", "\\%z", ""},
    {"variable_alone_evaluated", "\\%a", "xy"},
    {"macro_literal", "\\m(lit)", "\\%a"},
    {"macro_name_expanded", "\\m(\\%n)", "abcdef"},
    {"macro_missing", "<\\m(nosuch)>", "<>"},
    {"macro_upper_escape", "\\M(x)", "abcdef"},
    {"associative", "\\m(color<Red>)", "crimson"},
    {"associative_case", "<\\m(color<red>)>", "<>"},
    {"env", "\\$(QZ_EVAL_TEST)", "env-value"},
    {"env_missing", "<\\$(QZ_EVAL_NONE)>", "<>"},
    {"not_escapes", "\\v \\$ \\m \\s \\:", "\\v \\$ \\m \\s \\:"},
    {"seg_from", "\\s(x[2])", "bcdef"},
    {"seg_count", "\\s(x[2:3])", "bcd"},
    {"seg_count_long", "\\s(x[2:9])", "bcdef"},
    {"seg_through", "\\s(x[2_4])", "bcd"},
    {"seg_through_reversed", "<\\s(x[4_2])>", "<>"},
    {"seg_beyond", "<\\s(x[8])>", "<>"},
    {"seg_zero_start", "\\s(x[0:2])", "ab"},
    {"seg_zero_count", "<\\s(x[3:0])>", "<>"},
    {"seg_no_start", "\\s(x[:3])", "abc"},
    {"seg_expression", "\\s(x[1+1:1+1])", "bc"},
    {"seg_two_separators", "<\\s(x[1:2:3])>", "<>"},
    {"literal_segment", "\\:(hello[2:3])", "ell"},
    {"literal_one", "\\:(a[1])", "a"},
    {"literal_whole", "\\:(a (b) c)", "a (b) c"},
    {"element", "\\&c[1]", "oney"},
    {"element_upper", "\\&C[1]", "oney"},
    {"element_expression", "\\&c[3-2]!", "oney!"},
    {"element_empty", "<\\&c[2]>", "<>"},
    {"element_beyond", "<\\&c[3]>", "<>"},
    {"element_undeclared", "<\\&d[1]>", "<>"},
    {"element_unclosed", "\\&c[1", "(fail)"},
    {"element_negative", "\\&c[-1]", "(fail)"},
};

class EvalEscapes : public Evaluator, public ::testing::WithParamInterface<Case> {};

TEST_P(EvalEscapes, Expand) { EXPECT_EQ(eval(GetParam().in), GetParam().out); }

// The name field becomes part of the test name, so it must be unique within the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Forms, EvalEscapes, ::testing::ValuesIn(cases),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(Evaluator, RoomIsCountedExactly)
{
    EXPECT_EQ(eval("abc", 3), "abc");
    EXPECT_EQ(eval("abc", 2), "(fail)");
    // What counts is the length of the expansion, not of the source: \%a is three characters long
    // but needs room for the two of xy.
    EXPECT_EQ(eval("\\%a", 2), "xy");
    EXPECT_EQ(eval("\\%a", 1), "(fail)");
    EXPECT_EQ(eval("\\m(x)", 5), "(fail)");
    // The caller's position and room are untouched by a failure.
    char buf[3];
    char *p = buf;
    int room = 2;
    EXPECT_EQ(zzstring("abc", &p, &room), -1);
    EXPECT_EQ(p, buf);
    EXPECT_EQ(room, 2);
}

// A string that is nothing but one variable must obey the same limit as mixed text. With room 0 an
// undefined variable still succeeds, because its empty value takes no room.
TEST_F(Evaluator, LoneVariableNeedsRoomForItsValue)
{
    EXPECT_EQ(eval("\\%b", 1), "y");
    EXPECT_EQ(eval("\\%b", 0), "(fail)");
    EXPECT_EQ(eval("\\%z", 0), "");
    ASSERT_GE(addmac("\\%l", "0123456789"), 0);
    EXPECT_EQ(eval("\\%l", 10), "0123456789");
    EXPECT_EQ(eval("\\%l", 9), "(fail)");
}

TEST_F(Evaluator, AppendsAtTheWritePosition)
{
    char buf[32];
    char *p = buf;
    int room = 31;
    ASSERT_EQ(zzstring("ab", &p, &room), 0);
    // The second call starts where the first left p and overwrites its NUL. Two characters and
    // then one leave 31 - 3 = 28.
    ASSERT_EQ(zzstring("\\%b", &p, &room), 0);
    EXPECT_STREQ(buf, "aby");
    EXPECT_EQ(room, 28);
    EXPECT_EQ(zzstring(nullptr, &p, &room), -1);
}

TEST_F(Evaluator, CircularDefinitionStopsAndRecovers)
{
    // The variable's value is a reference to itself, so expansion can end only at the nesting
    // limit.
    ASSERT_EQ(addmac("\\%c", "\\%c"), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(eval("\\%c"), "(fail)");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?definition is circular or too deep\n");
    EXPECT_EQ(eval("\\%a"), "xy");   // the count starts again from 0
}

TEST_F(Evaluator, CircularDefinitionInsideNamesEndsAtOnce)
{
    // Each level holds the next twice inside names, whose failures are passed over:
    // without stopping every holder, this would take 2^100 steps.
    ASSERT_EQ(addmac("\\%d", "\\s(\\%d)\\m(\\%d)\\:(\\%d)"), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(eval("<\\%d>"), "(fail)");
    // The message must appear once, although each level holds several references that could each
    // report the failure.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?definition is circular or too deep\n");
    EXPECT_EQ(eval("\\%a"), "xy");
}

TEST_F(Evaluator, NulFromACodeEndsTheString)
{
    // The buffer is filled with z so that the NUL found after the a must have been written by the
    // evaluator.
    std::string buf(16, 'z');
    char *p = buf.data();
    int room = 15;
    ASSERT_EQ(zzstring("a\\0bc", &p, &room), 0);
    EXPECT_EQ(p - buf.data(), 4);   // the rest is still copied behind the NUL
    EXPECT_STREQ(buf.c_str(), "a");
}

TEST_F(Evaluator, ArgumentsInsideAMacro)
{
    ASSERT_GE(addmac("m", "echo"), 0);
    char args[] = "first {two words} third";
    // Once the macro is entered, \%1 and its neighbours mean its arguments and \%0 its name.
    // Braces make two words a single argument, which \%* gives back in double quotes and \&_[2]
    // gives bare.
    ASSERT_EQ(dodo(mxlook(mactab, "m", nmac), args, 0), 1);
    EXPECT_EQ(eval("\\%1/\\%3/\\%0"), "first/third/m");
    EXPECT_EQ(eval("\\%*"), "first \"two words\" third");
    EXPECT_EQ(eval("\\&_[2]"), "two words");
}

TEST_F(Evaluator, PatternFlagLastsUntilTheNextNestedEvaluation)
{
    EXPECT_EQ(eval("\\fpattern(a*)"), "a*");
    EXPECT_EQ(itsapattern, 1);
    // Expanding \%b evaluates its value in a nested call, which clears the flag that \fpattern had
    // set; a caller must therefore read the flag right after the evaluation it cares about.
    EXPECT_EQ(eval("\\fpattern(a*)\\%b"), "a*y");
    EXPECT_EQ(itsapattern, 0);
    EXPECT_EQ(eval("\\fupper(\\%b)\\flength(\\m(x))"), "Y6");
}

TEST_F(Evaluator, DigitsAtTheTopLevelAreGlobals)
{
    // With no macro active, \%1 is looked up as an ordinary variable instead of an argument.
    ASSERT_EQ(addmac("\\%1", "top"), 0);
    EXPECT_EQ(eval("\\%1"), "top");
}

struct AaName {
    const char *name;
    int is;
};

TEST(AssociativeNames, Form)
{
    // The form is a name, one opening bracket, a key and a closing bracket as the very last
    // character. Blanks are allowed in the key; a doubled bracket or text after the end is
    // refused.
    const AaName names[] = {{"a<b>", 1},  {"x<key with blanks>", 1}, {"a", 0},   {"a<b", 0},
                            {"a<b>c", 0}, {"a<<b>", 0},              {"a<b>>", 0}, {"", 0}};
    for (const auto &n : names)
        EXPECT_EQ(isaarray(n.name), n.is) << n.name;
    EXPECT_EQ(isaarray(nullptr), 0);
}

}  // namespace

namespace {

TEST(VariableReferences, WhatChkvarAccepts)
{
    // Only complete references count: a function needs a name and its parentheses, and an array
    // element needs its closing bracket. The letter after the backslash may be in either case.
    const AaName words[] = {{"\\%a", 1},      {"\\\\x", 1},   {"\\m(x)", 1},   {"\\V(dir)", 1},
                            {"\\$(HOME)", 1}, {"\\&a[1]", 1}, {"\\fx(1)", 1},  {"\\F(", 0},
                            {"\\m", 0},       {"\\&a", 0},    {"\\&a[1", 0},   {"plain", 0},
                            {"\\q", 0},       {"\\", 0},      {"\\fname", 0}};
    for (const auto &w : words)
        EXPECT_EQ(chkvar(w.name), w.is) << w.name;
}

}  // namespace

namespace {

// A command template for the shell takes a file name as one word wherever it stands
// and by whatever route it comes (straight, through a function, a macro's return, a
// variable that holds the reference): the shell gives back the name as it is, and
// runs nothing of it. The user's own shell text in a macro stays shell text.
class ShellTemplate : public InterpStack {
protected:
    static std::string run(const char *tmpl)
    {
        char cmd[2000];
        char *p = cmd;
        int room = sizeof cmd - 1;
        // A non-fatal check is used because the fatal kind returns without a value and cannot
        // compile in a function that returns a string.
        EXPECT_EQ(zzshell(tmpl, &p, &room), 0) << tmpl;
        std::string got;
        if (FILE *f = popen(cmd, "r")) {
            char b[256];
            size_t n;
            while ((n = fread(b, 1, sizeof b, f)) > 0)
                got.append(b, n);
            pclose(f);
        }
        return got;
    }
};

// The format prints a bar after each argument, so the output shows how the shell split the words:
// a b\c taken as two would give two bars, and an empty name must still give one. A name whose echo
// ran would lose that part of its text.
TEST_F(ShellTemplate, NameIsOneWordInEveryPlace)
{
    struct Place {
        const char *tmpl, *before, *after;
    };
    // NAME stands for each route below.
    const Place places[] = {
        {"printf '%s|' NAME", "", ""},
        {"printf '%s|' a-NAME-z", "a-", "-z"},
        {"printf '%s|' 'a-NAME-z'", "a-", "-z"},
        {"printf '%s|' \"a-NAME-z\"", "a-", "-z"},
        {"printf '%s|' a-\\\\NAME", "a-\\", ""},
        {"printf '%s|' \"a\\\\NAME\"", "a\\", ""},
    };
    struct Route {
        const char *ref;
        bool upper;
    };
    const Route routes[] = {
        {"\\v(filename)", false},
        {"\\v(filespec)", false},
        {"\\fbasename(\\v(filename))", false},
        {"\\freplace(\\v(filename),@@,@)", false},
        {"\\fupper(\\v(filename))", true},
        {"\\fexecute(qzn)", false},
        {"\\%f", false},
    };
    ASSERT_GE(addmac("qzn", "return \\v(filename)"), 0);
    ASSERT_EQ(addmac("\\%f", "\\fbasename(\\v(filename))"), 0);
    const char *names[] = {"qz$(echo M1)x", "qz`echo M2`x", "qz;echo M3", "qz|echo M4", "qz&&echo M5",
                           "q\"$(echo M7)\"x", "q\necho M8", "q'z", "a b\\c", "$HOME", ""};
    char savefile[QZ_PATHBUF];
    qzstrncpy(savefile, filnam, sizeof savefile);
    for (const Place &pl : places) {
        for (const Route &rt : routes) {
            std::string tmpl = pl.tmpl;
            tmpl.replace(tmpl.find("NAME"), 4, rt.ref);
            // The full-path route reads a separate buffer, so it is left out when that buffer is
            // absent or too short for the names.
            bool spec = std::strstr(rt.ref, "filespec") != nullptr;
            if (spec && (!fspec || fspeclen < 100))
                continue;
            for (const char *name : names) {
                if (!*name && rt.ref[1] != 'v')   // a function of nothing gives its error text
                    continue;
                SCOPED_TRACE(tmpl + " with " + name);
                qzstrncpy(filnam, name, QZ_PATHBUF);
                // Both globals get the same name, so one expected text serves the routes through
                // either of them.
                if (fspec)
                    qzstrncpy(fspec, name, fspeclen + 1);
                std::string want = name;
                if (rt.upper)
                    for (char &c : want)
                        c = (char)std::toupper((unsigned char)c);
                EXPECT_EQ(run(tmpl.c_str()), pl.before + want + pl.after + "|");
            }
        }
    }
    qzstrncpy(filnam, savefile, QZ_PATHBUF);
    // Outside a command the name is text as before.
    qzstrncpy(filnam, "a;b", QZ_PATHBUF);
    // The plain evaluator must add no quoting, even after many shell expansions, and a shell
    // expansion after it must quote again.
    char buf[100];
    char *p = buf;
    int room = sizeof buf - 1;
    ASSERT_EQ(zzstring("<\\v(filename)>", &p, &room), 0);
    EXPECT_STREQ(buf, "<a;b>");
    EXPECT_EQ(run("printf '%s|' \\fbasename(\\v(filename))"), "a;b|");
    filnam[0] = '\0';
}

TEST_F(ShellTemplate, UserShellTextStaysShellText)
{
    ASSERT_GE(addmac("pf", "printf '%s|' x;printf '%s|' y"), 0);
    qzstrncpy(filnam, "n;echo M3", QZ_PATHBUF);
    EXPECT_EQ(run("\\m(pf)"), "x|y|");
    // Only the file name is protected: its semicolon stays text, while the semicolons in the macro
    // on either side of it, and in the template itself, still separate commands.
    EXPECT_EQ(run("\\m(pf);printf '%s|' \\flower(\\v(filename));\\m(pf)"), "x|y|n;echo m3|x|y|");
    filnam[0] = '\0';
}

}  // namespace
