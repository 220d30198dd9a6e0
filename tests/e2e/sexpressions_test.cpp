// S-expressions through the built program: the operators and their integer and
// floating results, variables, macros as functions, the result variables and
// \fsexpression, multi-line expressions, every error message and the limits.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <string>

using namespace qztest;

namespace {

// Results are echoed from the command file; error locations are left out.
const std::string prefix = "set command error 0\nset sexpression echo-result on\n";

const ScriptCase cases[] = {
    // Integer arithmetic stays exact; a fraction or an overflow goes floating.
    {"sum", "(+ 1 2 3)\n", " 6\n"},
    {"negation_and_difference", "(- 5)\n(- 10 3 2)\n", " -5\n 5\n"},
    {"quotient_exact_or_fraction", "(/ 6 2)\n(/ 7 2)\n", " 3\n 3.5\n"},
    {"fraction_operand_makes_float", "(* 2 0.5)\n", " 1.0\n"},
    {"overflow_goes_float", "(> (* 4611686018427387904 4) 9223372036854775807)\n", " 1\n"},
    {"power", "(^ 2 10)\n(** 3 3)\n(^ 2 -1)\n(^ 2.5 0)\n", " 1024\n 27\n 0.5\n 1.0\n"},
    {"remainder", "(mod 7 3)\n(% 7.5 2)\n", " 1\n 1.5\n"},
    {"max_min", "(max 1 5 3)\n(min 4 2.5)\n", " 5\n 2.5\n"},
    {"comparisons",
     "(< 1 2 3)\n(< 1 3 2)\n(= 2 2 3)\n(== 2 2)\n(!= 1 2 3)\n(>= 3 3 1)\n(<= 1 1 0)\n(> 2.5 2)\n",
     " 1\n 0\n 0\n 1\n 1\n 1\n 0\n 1\n"},
    {"logic", "(or 0 0 1)\n(and 1 0 (undefined-name))\n(xor 1 0)\n(not 0)\n(! 5)\n",
     " 1\n 0\n 1\n 1\n 0\n"},
    {"bitwise", "(& 12 10)\n(| 12 10)\n(# 12 10)\n(~ 0)\n", " 8\n 14\n 6\n -1\n"},
    {"rounding",
     "(round -2.5)\n(round 2.4)\n(floor -2.5)\n(ceiling 2.1)\n(truncate -2.7)\n(floor 3)\n",
     " -3\n 2\n -3\n 3\n -2\n 3\n"},
    {"functions", "(sqrt 16)\n(float 3)\n(abs -4)\n(abs -2.5)\n(exp 0)\n(log10 1000)\n(sin 0)\n",
     " 4.0\n 3.0\n 4\n 2.5\n 1.0\n 3.0\n 0.0\n"},
    {"operators_alone", "(+)\n(and)\n(or)\n(*)\n(setq)\n", " 0\n 1\n 0\n 0\n \n"},
    {"constants", "(+ t 1)\n(nil)\n(pi)\n", " 2\n \n 3.1415926535897932384626433832795\n"},
    {"doubly_parenthesized", "((+ 1 2))\n", " 3\n"},
    {"head_evaluated", "((if 1 '+ '-) 5 3)\n", " 8\n"},
    {"if", "(if (< 1 2) 10 20)\n(if 0 10 20)\n(if 0 1)\n", " 10\n 20\n \n"},
    {"number_forms",
     "(+ +5 -3)\n(- -0)\n(+ 123456789012345 1)\n(+ 1234567890123456 1)\n"
     "(+ 99999999999999999999 0)\n(* 1. 2)\n(+ .5 -.5)\n(+ 1- 2)\n",
     " 2\n 0\n 123456789012346\n 1234567890123457\n 100000000000000000000.0\n 2.0\n 0.0\n"
     "?Not defined - \"1-\"\n"},
    {"truncate_all_results", "set sexpression truncate-all-results on\n(/ 7 2)\n(sqrt 2)\n",
     " 3\n 1\n"},

    // Variables.
    {"setq_sets_pairs", "(setq a 1 b 2)\necho \\m(a) \\m(b)\n(+ a b)\n", " 2\n1 2\n 3\n"},
    {"setq_alone_deletes", "(setq a 1)\n(setq a)\necho [\\m(a)]\n", " 1\n \n[]\n"},
    {"setq_evaluated_target", "(setq (if 1 'x 'y) 7)\necho \\m(x)\n", " 7\n7\n"},
    {"let_is_local_to_its_level", "define lx { (let x 5), echo \\m(x) }\nlx\necho [\\m(x)]\n",
     " 5\n5\n[]\n"},
    {"increment_decrement", "(setq n 5)\n(++ n)\n(++ n 10)\n(-- n 0.5)\necho \\m(n)\n",
     " 5\n 6\n 16\n 15.5\n15.5\n"},
    // Names found again after others come and go around them, or the name itself goes.
    {"variables_as_the_table_changes",
     "(setq m 1)\n(+ m 0)\n(setq a 2 b 3 c 4 l 9)\n(+ m l)\n(setq l)\n(+ m 0)\n(setq m)\n"
     "(+ m 0)\n(setq M 5)\n(+ m 0)\n",
     " 1\n 1\n 9\n 10\n \n 1\n \n?Not defined - \"m\"\n 5\n 5\n"},
    {"variable_holding_expression", "define e (* 6 7)\n(+ e 0)\n", " 42\n"},
    {"quote_stays_unevaluated", "(quote (a b))\n(setq l (quote (a b)))\n(. l)\n",
     " '((a b))\n '((a b))\n (a b)\n"},
    {"string", "(setq n 5)\n(string n)\n(+ (string n) 1)\n", " 5\n '(5)\n 6\n"},

    // Macros as functions: the arguments are evaluated, the return value is the value.
    {"macro_running_sexpressions_as_a_function",
     "define tw (setq u (* \\%1 2)), return \\m(u)\n(+ (tw 3) (tw (+ 1 (tw 2))) 100)\n"
     "echo \\m(u)\n",
     " 6\n 4\n 10\n 116\n10\n"},
    {"macro_as_function",
     "set sexpression echo-result off\ndefine sq (* \\%1 \\%1)\n(+ 1 (sq 3))\necho \\v(svalue)\n",
     "10\n"},
    // A macro that ends with a failed expression returns nothing, not what an earlier
    // expression (its own or one of a function it called) left.
    {"macro_ending_in_failure_returns_nothing",
     "set sexpression echo-result off\ndefine good (+ 2 3)\n"
     "define bad { (* 6 7), (+ 1 (good) (nosuch)) }\n"
     "bad\necho [\\v(return)] [\\fexecute(bad)]\n(+ 1 (bad))\n",
     "?Not defined - \"nosuch\"\n?Not defined - \"nosuch\"\n[] []\n"
     "?Not defined - \"nosuch\"\n?Not Numeric - \"(bad)\"\n"},
    {"macro_arguments_braced",
     "define show echo [\\%1] [\\%2] [\\%3], return 1\n(show 'x (if 0 1) '(a b))\n",
     "[x] [] [a b]\n 1\n"},

    // What the command keeps and what it tells the script.
    {"result_variables", "(+ 1 2)\necho \\v(sexpression)=\\v(svalue) \\v(sdepth)\n",
     " 3\n(+ 1 2)=3 0\n"},
    {"truth_is_success", "(< 2 1)\nif fail echo failed\n(+ 5 (< 2 1))\nif success echo ok\n",
     " 0\nfailed\n 5\nok\n"},
    {"multi_line", "(+ 1\n (* 2\n    3))\n", " 7\n"},
    {"token_filling_the_line", "define abc 5\n(abc)\necho next\n{echo}\necho end\n",
     " 5\nnext\n\nend\n"},
    {"function_form", "echo \\fsexpression(+ 1 2) \\fsexpression(/ 1 0) \\fsexpression(* 2 3)\n",
     "?Divide by zero - \"/ 1 0\"\n3  6\n"},
    {"echo_automatic_is_quiet_in_files", "set sexpression echo-result automatic\n(+ 1 2)\n", ""},

    // Errors: one message each, and nothing evaluated after it.
    {"divide_by_zero", "(/ 1 0)\n(mod 7 0)\n(^ 0 -1)\n",
     "?Divide by zero - \"(/ 1 0)\"\n?Divide by zero - \"(mod 7 0)\"\n"
     "?Divide by zero - \"(^ 0 -1)\"\n"},
    {"domain_error", "(^ -8 0.5)\n", "?Domain error - \"(^ -8 0.5)\"\n"},
    {"argument_out_of_range", "(sqrt -1)\n(log 0)\n",
     "?Argument out of range - \"(sqrt -1)\"\n?Argument out of range - \"(log 0)\"\n"},
    {"operand_counts", "(abs)\n(/ 5)\n(not 1 2)\n(xor 1 0 1)\n(if 1 2 3 4)\n",
     "?Too few operands - \"abs\"\n?Too few operands - \"(/ 5)\"\n"
     "?Too many operands - \"(not 1 2)\"\n?Too many operands - \"(xor 1 0 1)\"\n"
     "?Too many operands: IF - \"(if 1 2 3 4)\"\n"},
    {"not_defined", "(+ x 1)\n(++ zz)\n", "?Not defined - \"x\"\n?Not defined - \"zz\"\n"},
    {"invalid_operand", "(foo 1)\n(1 2)\n",
     "?Invalid operand - \"foo\"\n?Invalid operand - \"1\"\n"},
    {"not_numeric", "(+ 'abc 1)\n(+ (if 0 1) 1)\ndefine w abc\n(++ w)\n",
     "?Not Numeric - \"'abc\"\n?Not Numeric - \"(if 0 1)\"\n?Not numeric - \"w\"\n"},
    {"invalid_assignment", "(setq 1a 2)\n(setq pi 3)\n",
     "?Invalid assignment - \"1a\"\n?Assignment to constant - \"pi\"\n"},
    {"one_error_stops_the_rest", "(+ (/ 1 0) (setq q 1))\necho [\\m(q)]\n",
     "?Divide by zero - \"(/ 1 0)\"\n[]\n"},
    {"unbalanced", "(+ 1 2))\n", "?Unbalanced S-Expression: \"(+ 1 2))\"\n"},
    {"unbalanced_at_end_of_file", "(+ 1\n", "?Unbalanced S-Expression: \"(+ 1 exit\"\n"},
    {"two_expressions", "(+ 1 2) (+ 3 4)\n", "?Invalid S-Expression: \"(+ 1 2) (+ 3 4)\"\n"},

    // Limits.
    {"depth_limit",
     "set sexpression depth-limit 5\n(+ 1 (+ 1 (+ 1 (+ 1 (+ 1 1)))))\n"
     "set sexpression depth-limit 4\n(+ 1 (+ 1 (+ 1 (+ 1 (+ 1 1)))))\n",
     " 6\n?S-Expression depth limit exceeded: 4\n"},
    {"endless_recursion_stops_at_the_limit", "define a (a)\n(a)\necho \\v(sdepth)\n",
     "?S-Expression depth limit exceeded: 1000\n0\n"},
};

class Sexpressions : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(Sexpressions, Result) { expect_script(GetParam(), prefix); }

INSTANTIATE_TEST_SUITE_P(Cases, Sexpressions, ::testing::ValuesIn(cases),
                         [](const auto &i) { return std::string(i.param.name); });

std::string sum_of_ones(int n)
{
    std::string s = "(+";
    for (int i = 0; i < n; i++)
        s += " 1";
    return s + ")\n";
}

TEST(SexpressionLimits, OperandCount)
{
    expect_script({"most_operands", sum_of_ones(1023).c_str(), " 1023\n"}, prefix);
    expect_script({"too_many_operands", sum_of_ones(1024).c_str(),
                   "?Too many operands: max = 1024\n"},
                  prefix);
}

// A setting far past what the stack holds ends with the depth message, not a crash.
TEST(SexpressionLimits, DepthSettingBeyondTheStack)
{
    RunResult r = run_script(prefix + "set sexpression depth-limit 1000000\ndefine a (a)\n(a)\n"
                                      "echo after\nexit\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out.rfind("?S-Expression depth limit exceeded: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nafter\n"), std::string::npos) << r.out;
}

// Continuation lines collected past the buffer are refused whole.
TEST(SexpressionLimits, TooLong)
{
    std::string ones;
    for (int i = 0; i < 4500; i++)
        ones += " 1";
    std::string text = "(+\n" + ones + "\n" + ones + "\n" + ones + "\n" + ones + "\n)\n";
    RunResult r = run_script(prefix + text + "echo after\nexit\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out.rfind("?SEXP too long - 32773 max\n", 0), 0u) << r.out.substr(0, 200);
}

// At the prompt the result is echoed by default, and an open expression asks for more.
TEST(SexpressionPrompt, EchoAndContinuation)
{
    RunResult r = run_input("(+ 1 2)\n(* 2\n 3)\nexit\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_NE(r.out.find(" 3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 6\n"), std::string::npos) << r.out;
}

}  // namespace
