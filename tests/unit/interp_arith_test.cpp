// The arithmetic evaluator: one table of expressions and results (precedence,
// associativity, unary operators, 64-bit wrap, factorial, shifts, bit operators and
// errors), the messages it prints, and the numeric value of variables.
#include "tests/unit/interp_fixture.h"
#include "interp/eval.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// One row: the expression text and the decimal text evala should return. An empty out asks for two
// things at once: an empty result and a nonzero xerror.
struct Expr {
    const char *name, *in, *out;   // out "" : an error
};

// GoogleTest finds this overload by argument type and prints the expression in failure reports,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const Expr &e, std::ostream *os) { *os << e.in; }

// The results pin the rules by number: 2^3^2 is 2^9 = 512, where grouping from the left would give
// 64, and -2^2 is 4 because the sign is applied before the power. A shift count is taken modulo
// 64, so 1<64 is 1<0 = 1. 100! contains 97 factors of two, so its low 64 bits are all zero. The
// largest 64-bit value plus 2 wraps to the smallest plus 1.
const Expr exprs[] = {
    {"add", "1+2", "3"},
    {"precedence", "2+3*4", "14"},
    {"parentheses", "(2+3)*4", "20"},
    {"left_assoc", "10-4-3", "3"},
    {"same_level_ops", "1+2|4", "7"},
    {"divide_truncates", "7/2", "3"},
    {"divide_negative", "-7/2", "-3"},
    {"modulus_sign", "-7%2", "-1"},
    {"power_right_assoc", "2^3^2", "512"},
    {"unary_before_power", "-2^2", "4"},
    {"negative_exponent", "2^-1", "0"},
    {"negative_base_odd", "-2^3", "-8"},
    {"factorial", "5!", "120"},
    {"factorial_zero", "0!", "1"},
    {"factorial_one", "1!", "1"},
    {"factorial_wraps", "100!", "0"},
    {"shift_left", "1<3", "8"},
    {"shift_modulo", "1<64", "1"},
    {"shift_right_sign", "-16>2", "-4"},
    {"gcd", "12@18", "6"},
    {"gcd_zero", "0@-5", "5"},
    {"and", "12&10", "8"},
    {"or", "12|3", "15"},
    {"xor", "12#10", "6"},
    {"complement", "~0", "-1"},
    {"not", "!0", "1"},
    {"not_nonzero", "!7", "0"},
    {"unary_plus", "+5", "5"},
    {"blanks", "  3 *  ( 1 + 1 ) ", "6"},
    {"wraps", "9223372036854775807+2", "-9223372036854775807"},
    {"mult_wraps", "4294967296*4294967296", "0"},
    {"fraction_truncated", "7.9+1", "8"},
    {"macro_name", "ten*2", "20"},
    {"macro_expression_value_is_not_a_number", "sum+1", ""},
    {"undefined_name", "nosuch+1", ""},
    {"two_operators", "1+*2", ""},
    {"two_unary", "--2", ""},
    {"extra_number", "1 2", ""},
    {"missing_paren", "(1+2", ""},
    {"divide_by_zero", "1/0", ""},
    {"modulus_by_zero", "5%0", ""},
    {"empty", "", ""},
};

class Expressions : public InterpStack, public ::testing::WithParamInterface<Expr> {
protected:
    void SetUp() override
    {
        InterpStack::SetUp();
        // A name counts as an operand when its value is a plain number, so ten*2 is 20. The value
        // of sum is itself an expression, and sum+1 is an error here, not 3.
        ASSERT_GE(addmac("ten", "10"), 0);
        ASSERT_GE(addmac("sum", "1+1"), 0);
    }
};

TEST_P(Expressions, Value)
{
    // Rows that fail may print a message; it is captured and dropped here because ArithMessages
    // checks the wording.
    testing::internal::CaptureStdout();
    std::string got = evala(GetParam().in);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, GetParam().out);
    // The error flag must agree with the row in both directions: set for a row with empty out,
    // clear for a row with a result.
    EXPECT_EQ(xerror != 0, *GetParam().out == '\0');
}

// The row name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Expressions, ::testing::ValuesIn(exprs),
                         [](const auto &i) { return std::string(i.param.name); });

struct Said {
    const char *in;
    int level;
    const char *msg;
};

class ArithMessages : public InterpStack {};

TEST_F(ArithMessages, OnlyTheKeyboardHearsSyntaxErrors)
{
    // The same expressions appear at level 0 and level 1. Syntax errors and bad numbers are
    // printed at level 0 only, while division by zero and an overlong name are reported at level 1
    // as well.
    const Said said[] = {
        {"1+*2", 0, "?Operator unexpected\n"},
        {"1 2", 0, "?Extra characters after expression\n"},
        {"(1", 0, "?Missing right parenthesis\n"},
        {"nosuch", 0, "Bad number - \"nosuch\"\n"},
        {"1+*2", 1, ""},
        {"nosuch", 1, ""},
        {"1/0", 0, "?Divide by zero\n"},
        {"1/0", 1, "?Divide by zero\n"},
        {"1+*2+*3", 0, "?Operator unexpected\n"},   // one message per evaluation
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 1,
         "Too long - \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
         "aaaaa\"\n"},
    };
    for (const auto &s : said) {
        cmdlvl = s.level;
        testing::internal::CaptureStdout();
        std::string v = evala(s.in);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), s.msg) << s.in;
        EXPECT_EQ(v, "") << s.in;
    }
    // Level 0 is where evala does print, so the silence that follows belongs to evalx itself and
    // not to the level.
    cmdlvl = 0;
    testing::internal::CaptureStdout();
    EXPECT_STREQ(evalx("1/0"), "");
    EXPECT_STREQ(evalx("1+*2"), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The earlier 1/0 is no longer visible: the flag describes the latest evaluation, and 1+*2
    // failed for another reason.
    EXPECT_EQ(divbyzero, 0);
    (void)evalx("2/0");
    EXPECT_EQ(divbyzero, 1);
}

TEST_F(ArithMessages, VariableValues)
{
    ASSERT_GE(addmac("n", "41"), 0);
    ASSERT_GE(addmac("e", "6*7"), 0);
    ASSERT_GE(addmac("word", "abc"), 0);
    // For a \% variable addmac returns exactly 0, whereas a named macro gives some value that is
    // not negative.
    ASSERT_EQ(addmac("\\%v", "-3"), 0);
    int64_t v = 0;
    EXPECT_EQ(varval("n", &v), 0);
    EXPECT_EQ(v, 41);
    // Unlike an operand inside an expression, a variable whose value is an expression is evaluated
    // here: 6*7 gives 42.
    EXPECT_EQ(varval("e", &v), 0);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(varval("\\%v", &v), 0);
    EXPECT_EQ(v, -3);
    // An undefined name succeeds with the value 0; a defined one that is not numeric, such as
    // word, returns -1.
    EXPECT_EQ(varval("undefined", &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(varval("word", &v), -1);
}

TEST_F(ArithMessages, VariableNames)
{
    ASSERT_GE(dclarray('a', 3), 0);
    int x = 0, z = 0;
    // The return value gives the kind of name: 1 for a \% variable, 2 for an array element, -2 for
    // an ordinary macro name and -9 for a malformed one. With no subscript, z is set to -1.
    EXPECT_EQ(parsevar("\\%q", &x, &z), 1);
    EXPECT_EQ(x, 'q');
    EXPECT_EQ(z, -1);
    EXPECT_EQ(parsevar("\\&a[2]", &x, &z), 2);
    EXPECT_EQ(z, 2);
    EXPECT_EQ(parsevar("macro", &x, &z), -2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(parsevar("\\%qq", &x, &z), -9);
    // The array was declared with dimension 3, so subscript 9 is refused although the spelling is
    // correct.
    EXPECT_EQ(parsevar("\\&a[9]", &x, &z), -9);
    EXPECT_EQ(parsevar("\\&a", &x, &z), -9);
    EXPECT_EQ(parsevar("\\%", &x, &z), -9);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "?Only one character after '%' in variable name, please\n"
              "?Array not declared or subscript out of range\n"
              "?Array subscript expected - &a\n"
              "?Incomplete variable name - %\n");
}

}  // namespace
