// The floating-point functions through the built program: results, the formatting
// rules of the places argument, significance, and the failures.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <string>

using namespace qztest;

namespace {

// A row gives a test name, the script and the output expected; the doubled backslashes reach the
// script as single ones. Positive places fix the digits after the point, so 2/3 with 4 gives
// 0.6667, and negative places drop the fraction. The length rows can be checked by hand: 1+2 with
// 1000 places is "3." and 1000 zeros, 1002 characters; 1e300 has 301 digits, so with the point and
// 1000 places it is 1302, and characters 300 to 304 read "00.00". The places -2147483649 and
// -4294967296 do not fit a 32-bit int, so a narrowed value would lose its sign.
const ScriptCase cases[] = {
    {"add", "echo \\ffpadd(1.5,2.25)\n", "3.75\n"},
    {"add_binary_fraction", "echo \\ffpadd(0.1,0.2)\n", "0.3\n"},
    {"add_places", "echo \\ffpadd(1,2,2)\n", "3.00\n"},
    {"places_negative", "echo \\ffpadd(1,2,-1)\n", "3\n"},
    {"divide_significant_digits", "echo \\ffpdivide(1,3)\n", "0.333333333333333\n"},
    {"divide_places", "echo \\ffpdivide(2,3,4)\n", "0.6667\n"},
    {"round", "echo \\ffpround(3.14159,2) \\ffpround(2.5)\n", "3.14 3\n"},
    {"int", "echo \\ffpint(3.99) \\ffpint(-3.99) [\\ffpint(.5)]\n", "3 -3 []\n"},
    {"raise", "echo \\ffpraise(2,10)\n", "1024.0\n"},
    {"variable_argument", "define abc 2.5\necho \\ffpadd(abc,1)\n", "3.5\n"},
    {"empty_first_argument", "echo \\ffpmaximum(,5) \\ffpminimum(-1,)\n", "5.0 -1.0\n"},
    {"no_negative_zero", "echo \\ffpsubtract(1,1) \\ffpmultiply(-1,0)\n", "0.0 0.0\n"},
    {"unary", "echo \\ffpsqrt(2) \\ffpexp(1) \\ffpabsolute(-2.5) \\ffplog10(1000)\n",
     "1.414213562373095 2.718281828459045 2.5 3.0\n"},
    {"trigonometry", "echo \\ffpsine(0) \\ffpcosine(0) \\ffptangent(0)\n", "0.0 1.0 0.0\n"},
    {"modulus_sign_of_a", "echo \\ffpmodulus(7,3) \\ffpmodulus(-7,3)\n", "1.0 -1.0\n"},
    {"run_of_nines", "echo \\ffpadd(0.2999999999999,0)\n", "0.30\n"},
    {"constants", "echo \\v(math_pi) \\v(math_precision)\n", "3.141592653589793 16\n"},
    {"divide_by_zero", "echo \\ffpdivide(1,0)\n", "?<ERROR:DIVIDE_BY_ZERO:\\ffpdivide()>\n"},
    {"modulus_by_zero", "echo \\ffpmodulus(1,0)\n", "?<ERROR:DIVIDE_BY_ZERO:\\ffpmodulus()>\n"},
    {"sqrt_negative", "echo \\ffpsqrt(-1)\n", "?<ERROR:ARG_OUT_OF_RANGE:\\ffpsqrt()>\n"},
    {"raise_negative_fraction", "echo \\ffpraise(-8,0.5)\n",
     "?<ERROR:ARG_OUT_OF_RANGE:\\ffpraise()>\n"},
    {"raise_zero", "echo \\ffpraise(0,0)\n", "?<ERROR:ARG_OUT_OF_RANGE:\\ffpraise()>\n"},
    {"log_negative", "echo \\ffplogn(-1)\n", "?<ERROR:ARG_OUT_OF_RANGE:\\ffplogn()>\n"},
    {"not_float", "echo \\ffpadd(xyz,1)\n", "?<ERROR:ARG_NOT_FLOAT:\\ffpadd()>\n"},
    {"int_not_float", "echo \\ffpint(abc)\n", "?<ERROR:ARG_NOT_FLOAT:\\ffpint()>\n"},

    // Places far past what a result holds: the result stops at its limit.
    {"places_past_the_result_limit",
     "echo \\flength(\\ffpadd(1,2,10000000)) \\flength(\\ffpadd(1,2,9223372036854775807)) "
     "\\flength(\\ffpcosine(1,2147483647))\n",
     "32763 32763 32763\n"},
    {"places_negative_beyond_an_int", "echo [\\ffpcosine(1,-2147483649)] [\\ffpround(2.5,-4294967296)]\n",
     "[0] [2]\n"},
    {"places_more_than_are_formatted",
     "echo \\flength(\\ffpadd(1,2,1000)) \\fright(\\ffpadd(1,2,1000),3) "
     "\\fsubstring(\\ffpdivide(1,3,1000),1,20)\n",
     "1002 000 0.333333333333333000\n"},
    {"places_with_many_integer_digits",
     "echo \\flength(\\ffpmultiply(1\\frepeat(0,300),1,1000)) "
     "\\fsubstring(\\ffpmultiply(1\\frepeat(0,300),1,1000),300,5)\n",
     "1302 00.00\n"},
};

// Adds nothing to the base class: it carries the row type and gives TEST_P and the instantiation
// below a common name to meet on.
class FloatFunctions : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(FloatFunctions, Result) { expect_script(GetParam()); }

// The lambda turns a row's name into the test's suffix, as in
// Functions/FloatFunctions.Result/add_places. GoogleTest wants these suffixes unique and made of
// letters, digits and underscores, so a new row needs a fresh name of that kind.
INSTANTIATE_TEST_SUITE_P(Functions, FloatFunctions, ::testing::ValuesIn(cases),
                         [](const auto &i) { return std::string(i.param.name); });

// Lines found by generated scripts, each after SET TAKE ERROR OFF in a command file: a
// huge places argument once wrote past the formatter's ring, and the program ran on
// into the next commands and died at exit.
TEST(FloatFunctionsInTake, HugePlacesLeaveTheProgramWhole)
{
    // Adjacent literals join into one string, and only the comma after a "\n" piece ends an entry,
    // so there are three scripts here. Each must end in a newline, because "echo after" is
    // appended directly behind it.
    const char *const lines[] = {
        "( \\fn2octal(0,\\fn2octal(\\fsplit(),1024)) \\frepeat({,},1022)\n"
        "echo \\ffpmodulus(\\m(2147483648),-0.5,\\v(version))\n",
        "(= 4294967296 (log10 (|| (not 2147483647 007 1e308) (quote "
        "1000000000000000000000000000000 -0 2147483647) 0)) (. (min ) (log (++ -0))) (if "
        "-9999999999999999999999999999999999999999 (tan (+ 1024 0008 --1) (. ) (exp b 65535 "
        "18446744073709551616) -2147483649)))\n"
        ".\\%b := \\ffpsine(\\f(),\\fhex2n(\\ftod2secs(7,32764)),\\f)\n",
        "echo \\ffpadd(1,2,10000) \\ffpsine(1,2147483647)\n",
    };
    // Each script gets its own directory and its own process, so damage done by one cannot show up
    // in the result of another.
    for (const char *text : lines) {
        TempDir d;
        d.write("gen.qz", std::string("set take error off\n") + text + "echo after\n");
        RunOptions o;
        // The script takes gen.qz by its bare name, so the program has to start in the directory
        // that holds it.
        o.cwd = d.path;
        o.home = d.path;
        RunResult r = run_script("take gen.qz\necho done\nexit\n", o);
        // EXPECT rather than ASSERT lets the remaining scripts run after a failure; the script
        // text is streamed out to tell which one failed.
        EXPECT_EQ(problems(r), "") << text;
        EXPECT_EQ(r.status, 0) << text;
        // The two words must be adjacent: "after" shows that the command file got to its last
        // line, "done" that the script which took it went on from there. Only 300 characters of
        // output are shown, since a huge places argument can print very long lines.
        EXPECT_NE(r.out.find("after\ndone\n"), std::string::npos) << text << r.out.substr(0, 300);
    }
}

}  // namespace
