// Conditions and flow control through the built program: every test of IF that needs
// no connection, NOT/AND/OR and groups, IF/ELSE/XIF, WHILE, FOR, SWITCH, GOTO and
// FORWARD, BREAK/CONTINUE, RETURN, ASSERT, and the refusals with their messages.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace qztest;

namespace {

// One test of a condition, written once true and once false.
struct Cond {
    // Becomes the test's suffix, so it holds no hyphens even where the keyword does, as in cquenzo
    // for c-quenzo.
    const char *name;
    // Pasted between "if " and " echo T1", so it must be a complete condition that leaves the rest
    // of the line to be the command.
    const char *yes;
    // Used in the same way with T2 and F2. It need not be the plain negation of the true form;
    // "lt" swaps its operands instead.
    const char *no;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing row would be shown as the raw bytes of three pointers.
void PrintTo(const Cond &c, std::ostream *os) { *os << c.name; }

// The script's directory holds "file" (older) and "newer", a link "lnk" and "dir".
const Cond conds[] = {
    {"not", "not false", "not true"},
    {"bang", "! false", "! true"},
    {"ne", "!= 1 2", "!= 2 2"},
    {"lt", "< 1 2", "< 2 1"},
    {"le", "<= 2 2", "<= 3 2"},
    {"eq", "= 7 7", "= 7 8"},
    {"eqeq", "== 7 7", "== 7 8"},
    {"gt", "> 3 2", "> 2 3"},
    {"ge", ">= 2 2", ">= 1 2"},
    {"eq_float", "= 3 3.0", "= 3 3.5"},
    {"eq_count_argc", "= argc 1", "= count 5"},
    {"eq_expression", "= 2*3 6", "= 2*3 7"},
    {"absolute", "absolute /tmp", "absolute tmp"},
    {"alarm", "not alarm", "alarm"},
    {"asktimeout", "not asktimeout", "asktimeout"},
    {"available", "not available ssl", "available ssl"},
    {"foreground_background", "background", "foreground"},
    {"cquenzo", "c-quenzo", "not c-quenzo"},
    {"command", "command echo", "command nosuchcommand"},
    {"command_ambiguous", "command co", "command zzz"},
    {"declared", "declared \\&a", "declared \\&b"},
    {"declared_range", "declared \\&a[2:3]", "declared \\&a[4]"},
    {"dcl", "dcl \\&a", "dcl \\&c"},
    {"defined_macro", "defined mac", "defined nomac"},
    {"defined_var", "defined \\%v", "defined \\%w"},
    {"defined_function", "defined \\flength", "defined \\fnosuchfn"},
    {"defined_builtin", "defined \\v(version)", "defined \\v(nosuchvar)"},
    {"directory", "directory dir", "directory file"},
    {"emulation", "not emulation", "emulation"},
    {"equal", "equal abc ABC", "equal abc abd"},
    {"error_failure", "not error", "failure"},
    {"exist", "exist file", "exist nofile"},
    {"false_true", "true", "false"},
    {"flag", "not flag", "flag"},
    {"float", "float 1.5", "float x1.5"},
    {"gui", "not gui", "gui"},
    {"integer", "integer 12", "integer 1.2"},
    {"numeric", "numeric \\%n", "numeric abc"},
    {"iqsd", "not iqsd", "iqsd"},
    {"kbhit", "not kbhit", "kbhit"},
    {"lgt", "lgt b a", "lgt a b"},
    {"llt", "llt a b", "llt b a"},
    {"link", "link lnk", "link file"},
    {"local", "not local", "local"},
    {"match", "match hello h*o", "match hello x*"},
    {"msquenzo", "not ms-quenzo", "ms-quenzo"},
    {"newer", "newer newer file", "newer file newer"},
    {"open", "not open read-file", "open write-file"},
    {"q32", "not q-32", "q-32"},
    {"quebang_script_file", "quebang", "not quebang"},
    {"quiet", "not quiet", "quiet"},
    {"readable", "readable file", "readable nofile"},
    {"remote_only", "not remote-only", "remote-only"},
    {"started_from_dialer", "not started-from-dialer", "started-from-dialer"},
    {"success_ok", "success", "not ok"},
    {"tapi", "not tapi", "tapi"},
    {"terminal_macro", "not terminal-macro", "terminal-macro"},
    {"version", "version 1", "version 99999999"},
    {"wild", "wild *.txt", "wild file"},
    {"writeable", "writeable file", "writeable dir"},
    {"dates_in_order", "llt {\\fcvtdate(yesterday)} {\\fcvtdate(today)}",
     "lgt {\\fcvtdate(-1day)} {\\fcvtdate(+1day)}"},
    {"numbers", "-1.5", "0"},
    {"fraction", "0.5", "0.0"},
    {"negative_fraction", "-0.25", "-0.0"},
    {"fraction_in_variable", "\\%h", "\\%z"},
    {"and_binds_tighter", "( false and false or true )", "( true and false or false )"},
    {"or_and_groups", "( ( false or true ) && true )", "( false || ( true and false ) )"},
    {"not_not", "not not success", "not not not success"},
    {"not_inside_group", "( not false )", "( not true )"},
    {"adjacent_tests", "( true false )", "( false false )"},
    {"not_of_group_inside_group", "( not ( not true ) )", "( ( not ( true ) ) )"},
    {"digits_with_leading_zeros", "= 007 7", "< 0010 9"},
    {"long_digit_runs", "= 1234567890123456789 1234567890123456789", "> 999999999999999 1000000000000000"},
};

class Conditions : public ::testing::TestWithParam<Cond> {};

// Both forms of a condition run in one script. The true one must take its IF branch and print T1,
// the false one must take its ELSE branch and print F2.
TEST_P(Conditions, TrueAndFalse)
{
    TempDir d;
    d.write("file", "x\n");
    d.write("newer", "y\n");
    // One fixed time for both access and modification. It puts "file" well behind "newer", which
    // keeps the time of its creation, so the newer row needs no sleep and does not depend on the
    // clock's resolution.
    struct timeval old[2] = {{1577836800, 0}, {1577836800, 0}};
    // The setup steps use ASSERT, because with a file, link or directory missing the conditions
    // would be tested against the wrong premises.
    ASSERT_EQ(utimes(d.file("file").c_str(), old), 0);
    // The target is relative and is resolved from the link's own directory, so it leads to the
    // "file" written above.
    ASSERT_EQ(symlink("file", d.file("lnk").c_str()), 0);
    // Besides the directory row this serves the writeable row, which expects false for a directory
    // even though mode 0755 lets its owner write to it.
    ASSERT_EQ(mkdir(d.file("dir").c_str(), 0755), 0);
    // Sets up what the rows refer to. An array declared with 3 makes \&a[2:3] declared and \&a[4]
    // not; \%h and \%z hold a fraction that counts as true and a zero that counts as false. The
    // names \&b, \&c, \%w and nomac are left undefined on purpose, for the false forms. "succeed"
    // comes last so that the success and failure rows start from a known status.
    const std::string pre = "cd " + d.path +
                            "\ndeclare \\&a[3]\ndefine mac x\ndefine \\%v 1\ndefine \\%n 42\n"
                            "define \\%h 0.25\ndefine \\%z 0.00\nsucceed\n";
    // "succeed" is repeated before the second IF, so that its condition does not depend on the
    // status the first half left behind. Each ELSE has to stay on the line right after its IF, or
    // it would be refused.
    const std::string text = pre + "if " + GetParam().yes + " echo T1\nelse echo F1\n" +
                             "succeed\nif " + GetParam().no + " echo T2\nelse echo F2\nexit\n";
    RunResult r = run_script(text);
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    // Looks for the lines that must appear, not for the absence of F1 and T2: a condition that was
    // refused and printed neither would otherwise pass.
    EXPECT_TRUE(has_line(v, "T1")) << r.out << r.err;
    EXPECT_TRUE(has_line(v, "F2")) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Keywords, Conditions, ::testing::ValuesIn(conds),
                         [](const auto &i) { return std::string(i.param.name); });

// The expected text pins the order of the output as well as its content. FOR includes its limit
// but need not land on it: from 1 to 6 by 2 gives 1, 3, 5. SWITCH runs on into the next label
// until a break, so "b" prints B and then C, while "cat" matches :c* and prints C alone. Testing
// "count" in a WHILE also counts it down, so a count of 3 gives three turns. In
// while_break_continue the turns with 1 and 2 go back by continue, hence the single "at3".
const ScriptCase scripts[] = {
    {"if_else_next_line", "if false echo a\nelse echo b\nif true echo c\nelse echo d\n", "b\nc\n"},
    {"nested_xif_in_macro",
     "define mym { xif = \\%1 1 { xif = \\%2 1 { echo 11 } else { echo 10 } } else { echo 0x } }\n"
     "mym 1 1\nmym 1 0\nmym 0 1\n",
     "11\n10\n0x\n"},
    {"xif_keeps_unmatched_paren", "xif true { echo a) b }\n", "a) b\n"},
    {"xif_while_fraction",
     "xif 0.5 { echo T } else { echo F }\nxif -0.0 { echo T } else { echo F }\n"
     "define \\%x 0.5\nwhile \\%x { echo w\\%x, define \\%x 0.0 }\n",
     "T\nF\nw0.5\n"},
    {"while_break_continue",
     "define \\%i 0\nwhile true { incr \\%i, if < \\%i 3 continue, echo at\\%i, break }\n"
     "echo out\\%i\n",
     "at3\nout3\n"},
    {"while_count", "set count 3\nwhile count { echo c }\n", "c\nc\nc\n"},
    {"for_up_down_step",
     "for \\%i 1 3 1 { echo u\\%i }\nfor \\%i 3 1 -1 echo d\\%i\nfor k 1 6 2 { echo s\\m(k) }\n"
     "define \\%a 2\ndefine \\%b 4\nfor \\%i \\%a \\%b 1 echo v\\%i\n",
     "u1\nu2\nu3\nd3\nd2\nd1\ns1\ns3\ns5\nv2\nv3\nv4\n"},
    {"for_parenthesized", "for ( \\%i 1 2 1 ) { echo p\\%i }\n", "p1\np2\n"},
    {"nested_loops",
     "for \\%i 1 2 1 { for \\%j 1 2 1 { echo \\%i\\%j } }\n", "11\n12\n21\n22\n"},
    {"switch_fallthrough_default",
     "define mysw { switch \\%1 { :a, echo A, break, :b, echo B, :c*, echo C, break, "
     ":default, echo D } }\nmysw a\nmysw b\nmysw cat\nmysw z\n",
     "A\nB\nC\nC\nD\n"},
    {"return_through_for",
     "define mym { for \\%k 1 10 1 { if = \\%k 3 return got\\%k }, return none }\nmym\n"
     "echo \\v(return)\n",
     "got3\n"},
    {"return_value_whole",
     "define mym { return \\frepeat(x,32000) }\nmym\necho \\flength(\\v(return))\n", "32000\n"},
    {"goto_in_file_and_macro",
     "goto skip\necho no\n:skip\ndefine mym { echo in, goto l2, echo no, :l2, echo l2 }\nmym\n"
     "forward end\necho no\n:end\necho done\n",
     "in\nl2\ndone\n"},
    {"goto_leaves_macro_for_file_label",
     "define mym { echo in, goto out, echo no }\nmym\necho no\n:out\necho out\n", "in\nout\n"},
    {"arguments_shared_with_loop_body",
     "define mym { for \\%i 1 2 1 { echo \\%1\\%i }, define \\%2 set }\nmym x\n",
     "x1\nx2\n"},
    // The alarm keeps whole seconds: one second ahead is reached at the next turn of the
    // clock, which may come at once; two ahead cannot come before one whole second.
    {"alarm_reached", "set alarm 2\nif alarm echo early\npause 3\nif alarm echo reached\n",
     "reached\n"},
    {"assert", "assert = 1 2\nif failure echo f\nassert = 1 1\nif success echo s\n",
     "f\ns\n"},
};

// A class of its own, though it looks like other fixtures, because the class name is part of the
// test name and decides which table feeds which TEST_P.
class FlowScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(FlowScripts, Output)
{
    expect_script(GetParam());
}

// A row can be run alone by its full name, for example Language/FlowScripts.Output/nested_loops.
INSTANTIATE_TEST_SUITE_P(Language, FlowScripts, ::testing::ValuesIn(scripts),
                         [](const auto &i) { return std::string(i.param.name); });

// A refused command prints its message and the file goes on.
struct Refusal {
    const char *name;
    // A std::string, unlike its neighbours, because one row builds its text with 240 repeated
    // letters. It must end in a newline, since "echo after" is appended to it.
    std::string text;
    // Searched for as a part of the output, so a row may give only the beginning of a message.
    const char *line;
};

void PrintTo(const Refusal &s, std::ostream *os) { *os << s.name; }

// The rows cover messages that quote the whole refused command, those that quote only the
// offending word, and those that quote nothing. The rows with a number in place of the loop
// variable use limits both equal to it and below it: 5 against 5 and 5 against 3.
const Refusal refusals[] = {
    {"else_alone", "echo x\nelse echo y\n", "?ELSE doesn't follow IF"},
    {"else_too_late", "if false echo a\necho 1\necho 2\nelse echo b\n",
     "?ELSE doesn't follow IF"},
    {"and_outside_group", "if and true echo x\n", "?Invalid: if and true echo x"},
    {"not_before_group", "if not ( true ) echo x\n", "?Invalid: if not ( true ) echo x"},
    {"not_numeric", "if = abc 1 echo x\n", "?Value not numeric - abc"},
    {"bad_label", "goto .x\n", "?Bad label syntax - ':.x'"},
    {"goto_no_label", "goto\n", "?GOTO: Label name required: \"\" \"goto\""},
    {"while_condition_too_long",
     "while equal " + std::string(240, 'a') + " b { echo x }\n", "?WHILE condition too long"},
    {"for_no_variable", "for\n", "?Variable name required"},
    {"for_unclosed", "for ( \\%i 1 2 1 echo x\n", "?Closing parenthesis required"},
    // A loop variable that is no variable: the loop would test a number that never
    // changes, for ever or not at all.
    {"for_number_as_variable", "for 5 1 5 1 { echo X }\n", "?Variable name required"},
    {"for_number_as_variable_below", "for 5 1 3 1 { echo X }\n", "?Variable name required"},
    {"for_decimal_as_variable", "for 1.5 1 3 1 { echo X }\n", "?Variable name required"},
    {"for_backslash_not_a_variable", "for \\5 1 3 1 { echo X }\n", "?Variable name required"},
    {"for_number_in_parentheses", "for ( 7 1 2 1 ) { echo X }\n", "?Variable name required"},
    {"exist_no_file", "if exist\n", "?File or directory name required"},
    {"equal_no_text", "if equal a\n", "?Text required"},
};

class FlowRefusals : public ::testing::TestWithParam<Refusal> {};

// Two things are required of every row: the message is printed, and the next command in the same
// file still runs.
TEST_P(FlowRefusals, MessageAndTheFileGoesOn)
{
    RunResult r = run_script(GetParam().text + "echo after\nexit\n");
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    // Only standard output is searched for the message; standard error is shown just to help with
    // a failure.
    EXPECT_NE(r.out.find(GetParam().line), std::string::npos) << r.out << r.err;
    // For the rows with an unclosed parenthesis or a missing operand this also shows that the
    // refused command did not swallow the following line.
    EXPECT_TRUE(has_line(v, "after")) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Messages, FlowRefusals, ::testing::ValuesIn(refusals),
                         [](const auto &i) { return std::string(i.param.name); });

// Uses run_input instead of run_script, because GOTO is legal in a command file and this refusal
// could not be seen there.
TEST(FlowControl, GotoAtThePrompt)
{
    RunResult r = run_input("goto x\necho after\nexit\n");
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    bool found = false;
    // The message is looked for inside each line and not compared with the whole of it, so other
    // text on the same line, such as a prompt, does no harm.
    for (auto &l : v)
        found = found || l.find("?Sorry, GOTO only works in a command file or macro") !=
                             std::string::npos;
    EXPECT_TRUE(found) << r.out << r.err;
}

// The label is missing from the loop body, from the macro and from the file, so the search has to
// give up each of them in turn.
TEST(FlowControl, LabelNotFoundUnwindsEveryLevel)
{
    RunResult r = run_script("define mym { while true { goto nowhere } }\nmym\necho no\n");
    EXPECT_EQ(problems(r), "");
    // Comparing the whole output proves three things at once: the message comes once and not once
    // per level, the WHILE does not start another turn, and "echo no" after the macro call is not
    // run.
    EXPECT_EQ(r.out, "?Label ':nowhere' not found\n") << r.err;
}

TEST(FlowControl, LoopsNestedDeep)
{
    // A loop and an IF block take two macro levels each: twenty such rounds fit the limits.
    std::string s = "define mym { if > \\%1 0 { for \\%i 1 1 1 { mym \\feval(\\%1-1) } }, "
                    "if = \\%1 0 echo bottom }\nmym 20\necho back\nexit\n";
    // The macro calls itself through a one-turn FOR inside an IF block, passing its argument less
    // one. From 20 it gets down to 0 in twenty rounds, and only the call with 0 prints "bottom".
    RunResult r = run_script(s);
    EXPECT_EQ(problems(r), "");
    // Equality, not a search: "bottom" must come exactly once, and "back" shows that every level
    // returned to the file.
    EXPECT_EQ(r.out, "bottom\nback\n") << r.err;
    // Past the limit the innermost call is refused and the levels unwind.
    std::string deeper = s;
    // The 6 is the length of "mym 20", whose first occurrence is the call and not the definition.
    // Should that text change in the script above, find would return npos and replace would throw.
    deeper.replace(deeper.find("mym 20"), 6, "mym 70");
    r = run_script(deeper);
    EXPECT_EQ(problems(r), "");
    // The refusal is printed once for the innermost call; the levels above it end without a
    // message of their own and without reaching "bottom".
    EXPECT_EQ(r.out, "Macros nested too deeply\nback\n") << r.err;
}

}  // namespace

namespace {

// The second of the five commands is over 40000 characters long. It must fail as a unit, and the
// commands around it must behave as if it were any other failed command.
TEST(MacroReader, CommandLongerThanTheBufferFailsWhole)
{
    // Cut, its tail would run as a command of its own ("yyyy" here).
    std::string cmds = "echo start, echo " + std::string(40000, 'x') +
                       " yyyy, if failure echo failed, echo after, exit";
    RunOptions o;
    // The commands travel as a single argument after -C, which is why commas separate them and not
    // newlines.
    o.args = {"-Y", "-C", cmds};
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    // An ASSERT, because the four lines below index the vector and would read past its end if it
    // were shorter.
    ASSERT_GE(v.size(), 4u) << r.out;
    EXPECT_EQ(v[0], "start");
    // rfind with position 0 tests for a prefix. The line may go on with a good part of the long
    // command, so a failure shows only its first 80 characters.
    EXPECT_EQ(v[1].rfind("?Macro command too long - ", 0), 0u) << v[1].substr(0, 80);
    // The refusal must also set the failure status, which the very next command tests.
    EXPECT_EQ(v[2], "failed");
    EXPECT_EQ(v[3], "after");
    // The tail may appear nowhere, neither echoed nor in a complaint about an unknown command.
    EXPECT_EQ(r.out.find("yyyy"), std::string::npos);
}

}  // namespace

namespace {

TEST(FlowInterrupt, CtrlCInALoopInsideNestedTakeUnwindsEveryLevel)
{
    TempDir d;
    // The line after the inner TAKE would run if the interrupt ended only the innermost file.
    d.write("outer.qz", "take inner.qz\necho outer-not-reached\n");
    // The loop prints on its 50th turn and at no other, so the word proves that the loop is
    // running without flooding the terminal.
    d.write("inner.qz", "define \\%i 0\nwhile true { incr \\%i, if = \\%i 50 echo looping }\n"
                        "echo inner-not-reached\n");
    RunOptions o;
    o.cwd = d.path;
    o.home = d.path;
    Pty t(o);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    // Both commands are typed ahead in one go. The word waited for next, "looping", is not in
    // them, so it can only come from the loop and not from the echo of the typing.
    t.send("define on_ctrlc echo ctrlc-ran\rtake outer.qz\r");
    ASSERT_TRUE(t.expect("looping")) << t.text();
    // Sent only after the loop has shown itself; any earlier, the interrupt could arrive while the
    // files were still being opened.
    t.send(key::CtrlC);
    EXPECT_TRUE(t.expect("ctrlc-ran")) << t.text();
    EXPECT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("echo level=\\v(cmdlevel) macro=\\v(maclevel)\r");
    // At the prompt no command file and no macro is active, which these variables report as 0 and
    // -1. The typed line holds the variable names and not the values, so its echo cannot satisfy
    // this.
    EXPECT_TRUE(t.expect("level=0 macro=-1")) << t.text();
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
    // Both marker texts exist only in the files on disk and were not typed, so a single occurrence
    // means that a level went on after the interrupt.
    EXPECT_EQ(t.text().find("not-reached"), std::string::npos) << t.text();
    // Once: the text after the interrupt holds the macro's output a single time.
    const std::string &all = t.text();
    // The search starts at "^C..." because the typed DEFINE has already put the same word on the
    // screen. If the word were not found after it, first + 1 would wrap around to 0 and the next
    // search would begin at the start of the text.
    size_t first = all.find("ctrlc-ran", all.find("^C..."));
    EXPECT_EQ(all.find("ctrlc-ran", first + 1), std::string::npos) << all;
}

}  // namespace
