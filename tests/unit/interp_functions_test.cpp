// Built-in function calls through fneval with plain arguments: the call machinery
// (cutting, splitting, names, error texts and their console lines) and the text,
// search, integer, variable and system families.
#include "tests/unit/interp_fixture.h"
#include "interp/commands.h"
#include "interp/functions.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "settings/set.h"
#include "conn/connections.h"
#include "xfercmd/xfer.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// One call's outcome, copied into strings so that a comparison does not depend on how long the
// pointers handed out by fneval stay valid.
struct Called {
    std::string value, rest, console;
    int rc;
};

// Calls the function whose text follows "\f", capturing the console.
Called fcall(const std::string &text)
{
    // Both pointers start as null, so a call that sets neither shows up as "(null)" in the
    // comparison.
    const char *next = nullptr, *result = nullptr;
    // Google Test allows one stdout capture at a time, so fcall must not be used while a test is
    // itself capturing.
    testing::internal::CaptureStdout();
    int rc = fneval(text.c_str(), &next, &result);
    std::string out = testing::internal::GetCapturedStdout();
    // Building a std::string from a null pointer is undefined, hence the visible placeholder that
    // makes the expectation fail with a readable message.
    return {result ? result : "(null)", next ? next : "(null)", out, rc};
}

// Probes the evaluator with a sum whose answer cannot be empty; an empty result therefore means
// that no arithmetic is available. It is asked while a test runs, so the skip is reported for each
// case.
bool have_arith()
{
    return *evalx("1+1") != '\0';
}

// Puts the function switches into a known state before each test, on top of the interpreter state
// that InterpStack prepares.
class Functions : public InterpStack {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the values assigned below have the last word.
        InterpStack::SetUp();
        // With fndiags on, a failing call returns its error text and prints it; with it off, both
        // are empty.
        fndiags = 1;
        // With fnerror on, a failing call also clears fnsuccess; with it off, fnsuccess keeps its
        // value.
        fnerror = 1;
        fnsuccess = 1;
        // Zero makes searches ignore letter case, which rows such as replace(ABC,b,x) giving AxC
        // rely on.
        inpcas[0] = 0;
        savmaxchan = z_maxchan;
        // The limit separates two errors in the tables below: _getline(3) names a possible channel
        // and answers FILE_NOT_OPEN, while _getline(99) answers ARG_OUT_OF_RANGE.
        z_maxchan = 46;   // channels 0-45 may be named, none is open
    }
    void TearDown() override
    {
        fndiags = 1;
        fnsuccess = 1;
        // Restored before the base tear-down, in the reverse order of SetUp.
        z_maxchan = savmaxchan;
        InterpStack::TearDown();
    }
    int savmaxchan = 0;
};

// One table row: the test name's suffix, the call as written after "\f", and the exact text
// expected back, which may be an error text.
struct Case {
    const char *label, *call, *value;
};

// Google Test finds this by argument-dependent lookup, so it must stay in the namespace of Case. A
// failure then shows the call instead of the raw bytes of three pointers.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.call;
}

// Turns a row into the last part of the test name. Google Test accepts only letters, digits and
// underscores there, and each label must be unique within its table.
std::string label(const testing::TestParamInfo<Case> &i)
{
    return i.param.label;
}

// Joins the fixture with the row parameter. The suites derived from it inherit both, but not its
// tests: a TEST_P runs only for the suite it names.
class Plain : public Functions, public testing::WithParamInterface<Case> {};

TEST_P(Plain, Value)
{
    Called c = fcall(GetParam().call);
    EXPECT_EQ(c.value, GetParam().value) << GetParam().call << " console: " << c.console;
    // The return code is 0 even for rows that expect an error text, such as absolute(4.5). A
    // failed function is told by its text and by fnsuccess, not by this code.
    EXPECT_EQ(c.rc, 0);
}

// Calls that need no arithmetic evaluation.
const Case plain_cases[] = {
    {"length", "length(abc)", "3"},
    {"length_upper_case", "LENGTH(abc)", "3"},
    {"length_abbreviated", "len(abc)", "3"},
    {"length_empty", "length()", "0"},
    {"length_blanks_trimmed", "length( a )", "1"},
    {"braces_hold_commas", "length({a,b})", "3"},
    {"literal_raw", "literal(\\%a,b)", "\\%a,b"},
    {"literal_empty", "literal()", ""},
    {"lower", "lower(AbC)", "abc"},
    {"upper", "upper(aBc1)", "ABC1"},
    {"capitalize", "capitalize(hELLO wORLD)", "Hello world"},
    {"capitalize_digits_first", "capitalize(123abc)", "123Abc"},
    {"caps_alias", "caps(xY)", "Xy"},
    {"reverse", "reverse(abc)", "cba"},
    {"code", "code(A)", "65"},
    {"code_high_byte", "code(\xe9)", "233"},
    {"replace_all", "replace(aaaa,aa,b)", "bb"},
    {"replace_absent", "replace(abc,x,y)", "abc"},
    {"replace_delete", "replace(abcabc,b)", "acac"},
    {"replace_second", "replace(aaaa,aa,b,2)", "aba"},
    {"replace_last", "replace(abcabc,b,,-1)", "abcac"},
    {"replace_any_case", "replace(ABC,b,x)", "AxC"},
    {"trim", "trim(abc...,.)", "abc"},
    {"trim_default", "trim(abc \t)", "abc"},
    {"ltrim", "ltrim(xxabc,x)", "abc"},
    {"stripb_brackets", "stripb([x])", "x"},
    {"stripb_angle", "stripb(<x>)", "x"},
    {"stripb_none", "stripb(xyz)", "xyz"},
    {"stripb_given", "stripb(/x/,/)", "x"},
    {"stripb_mask_braces", "stripb({{x}},2)", "x"},
    {"stripb_mask_refuses_quotes", "stripb(\"x\",2)", "\"x\""},
    {"stripb_open_close", "stripb(<x],<,])", "x"},
    {"stripx", "stripx(a.b.c)", "a.b"},
    {"stripx_absent", "stripx(abc)", "abc"},
    {"lop", "lop(a.b.c)", "b.c"},
    {"lop_second", "lop(a.b.c,.,2)", "c"},
    {"lop_fraction", "lop(a.b.c,.,2.7)", "c"},
    {"lop_none", "lop(abc)", "abc"},
    {"lopx", "lopx(a.b.c)", "c"},
    {"lopx_none", "lopx(abc)", ""},
    {"substitute_range", "substitute(hello,[a-z],[A-Z])", "HELLO"},
    {"substitute_delete", "substitute(hello,l)", "heo"},
    {"substitute_nothing", "substitute(hello)", "hello"},
    {"untabify", "untabify(a\tb)", "a       b"},
    {"fpattern", "pattern(a*b)", "a*b"},
    {"span", "span(aabbc,ab)", "aabb"},
    {"span_empty_set", "span(aabbc)", ""},
    {"break", "break(abc:def,:)", "abc"},
    {"break_offset", "break(abc:def,:,1)", "bc"},
    {"word_default", "word(one two three)", "one"},
    {"split_count", "split(a b c)", "3"},
    {"split_empty", "split()", "0"},
    {"split_break", "split(a:b::c,,:)", "3"},
    {"split_empty_fields", "split(a::b,,:,,,1)", "3"},
    {"split_empty_fields_beyond_int", "split(a::b,,:,,,4294967296)", "3"},
    {"ipaddress", "ipaddress(host 10.1.2.3 up)", "10.1.2.3"},
    {"ipaddress_short", "ipaddress(1.2.3)", ""},
    {"ipaddress_fourth_digit", "ipaddress(1234.5.6.7.8)", "5.6.7.8"},
    {"kwvalue_none", "keywordvalue(=red)", "0"},
    {"kwvalue_keyword_only", "keywordvalue(color)", "1"},
    {"email_bracketed", "emailaddress(From: Ann Smith <ann@example.org>)", "ann@example.org"},
    {"email_plain", "emailaddress(ann@example.org)", "ann@example.org"},
    {"email_quoted_name", "emailaddress(\"Ann Smith\" <ann@example.org>)", "ann@example.org"},
    {"email_comment", "emailaddress(ann@example.org (Ann))", "ann@example.org"},
    {"absolute_minus", "absolute(-42)", "42"},
    {"absolute_plus", "absolute(+7)", "7"},
    {"absolute_fraction", "absolute(4.5)", "<ERROR:ARG_NOT_NUMERIC:\\fabsolute()>"},
    {"hex2n", "hex2n(ff)", "255"},
    {"hex2n_empty", "hex2n()", "0"},
    {"hex2n_bad", "hex2n(xyz)", "<ERROR:ARG_OUT_OF_RANGE:\\fhex2n()>"},
    {"oct2n", "oct2n(17)", "15"},
    {"radix", "radix(ff,16,8)", "377"},
    {"hexify", "hexify(AB)", "4142"},
    {"unhexify", "unhexify(4142)", "AB"},
    {"unhexify_odd", "unhexify(414)", ""},
    {"b64encode", "b64encode(abc)", "YWJj"},
    {"b64encode_pad", "b64encode(ab)", "YWI="},
    {"b64decode", "b64decode(YWJj)", "abc"},
    {"checksum", "checksum(AB)", "131"},
    {"checksum_empty", "checksum()", "0"},
    {"crc16_empty", "crc16()", "0"},
    {"crc16", "crc16(123456789)", "8585"},
    {"hex2ip", "hex2ip(0a000001)", "10.0.0.1"},
    {"ip2hex", "ip2hex(10.0.0.1)", "0a000001"},
    {"ip2hex_empty", "ip2hex()", "00000000"},
    {"function_name", "function(length)", "1"},
    {"function_prefix_taken", "function(files)", "0"},
    {"function_unknown", "function(nosuch)", "0"},
    {"cmdstack_prompt", "cmdstack()", "(prompt)"},
    {"definition_none", "definition(nosuch)", ""},
    {"getpidinfo_bad", "getpidinfo(x)", "-1"},
    {"zstatus_empty", "_status()", "0"},
    {"errmsg_bad_code", "_errmsg(x)", "<ERROR:ARG_NOT_NUMERIC:\\f_errmsg()>"},
    // Numbers past an int are no codes, not the codes their low 32 bits make.
    {"errmsg_code_beyond_int", "_errmsg(4294967295)", "Error number out of range"},
    {"errstring_beyond_int", "errstring(4294967298)", "Unknown error 2147483647"},
    {"cvtdate_format_beyond_int", "cvtdate(20240101,4294967297)", "20240101 00:00:00"},
};
// Some rows worth tracing: replace(aaaa,aa,b) takes matches one after another and gives bb, but
// with occurrence 2 the matches may overlap, so the second "aa" starts at position 2 and the
// result is aba. split(a:b::c,,:) counts a, b and c because empty fields are skipped, while
// split(a::b,,:,,,1) counts the empty one too. The flag 4294967296 has 32 zero low bits; cut to an
// int it would switch the flag off and give 2.
INSTANTIATE_TEST_SUITE_P(Functions, Plain, testing::ValuesIn(plain_cases), label);

// A suite of its own, so that a missing evaluator skips these rows and leaves the plain ones
// running.
class IntegerFunctions : public Plain {};

TEST_P(IntegerFunctions, Value)
{
    // GTEST_SKIP returns from the test body, so the call below is not made without an evaluator.
    if (!have_arith())
        GTEST_SKIP() << "the arithmetic evaluator is not built yet";
    Called c = fcall(GetParam().call);
    EXPECT_EQ(c.value, GetParam().value) << GetParam().call << " console: " << c.console;
}

// Calls whose numeric arguments pass through the arithmetic evaluator.
const Case arith_cases[] = {
    {"substring", "substring(abcdef,2,3)", "bcd"},
    {"substring_short_form", "sub(abcdef,2,3)", "bcd"},
    {"substring_rest", "substring(abcdef,4)", "def"},
    {"substring_beyond", "substring(abcdef,9)", ""},
    {"substring_negative", "substring(abcdef,-1)", "<ERROR:ARG_NOT_NUMERIC:\\fsubstring()>"},
    {"right", "right(abcdef,2)", "ef"},
    {"right_longer", "right(ab,5)", "ab"},
    {"left_zero", "left(abcdef,0)", ""},
    {"left", "left(abcdef,2)", "ab"},
    {"lpad_zeros", "lpad(7,3,0)", "007"},
    {"rpad_stars", "rpad(ab,5,*)", "ab***"},
    {"lpad_long_enough", "lpad(abcdef,3)", "abcdef"},
    // A length past the limit gives the empty result, however near the top of 64 bits.
    {"lpad_past_limit", "lpad(x,4294967295)", ""},
    {"lpad_largest", "lpad(x,9223372036854775807)", ""},
    {"rpad_largest", "rpad(x,9223372036854775807)", ""},
    {"rpad_near_largest", "rpad(abc,9223372036854775806)", ""},
    {"lpad_largest_fill", "lpad(abc,9223372036854775807,*)", ""},
    {"repeat", "repeat(ab,3)", "ababab"},
    {"repeat_zero", "repeat(ab,0)", ""},
    {"repeat_too_long", "repeat(x,40000)", "<ERROR:RESULT_TOO_LONG:\\frepeat()>"},
    {"repeat_huge_count", "repeat(ab,9223372036854775807)", "<ERROR:RESULT_TOO_LONG:\\frepeat()>"},
    {"word_beyond_int", "word(a b,4294967297)", ""},
    {"word_zero", "word(a b,0)", ""},
    {"character", "character(65)", "A"},
    {"character_range", "character(256)", "<ERROR:ARG_OUT_OF_RANGE:\\fcharacter()>"},
    {"stripn", "stripn(abcdef,2)", "abcd"},
    {"index", "index(b,abcb)", "2"},
    {"index_start", "index(b,abcb,3)", "4"},
    {"index_second", "index(b,abcb,1,2)", "4"},
    {"index_none", "index(x,abc)", "0"},
    {"index_largest_count", "index(ab,abab,1,9223372036854775807)", "0"},
    {"index_most_negative_count", "index(ab,abab,1,-9223372036854775807)", "1"},
    {"rindex_largest_count", "rindex(ab,abab,,9223372036854775807)", "0"},
    {"index_empty", "index(,abc)", "0"},
    {"rindex", "rindex(b,abcb)", "4"},
    {"rindex_second", "rindex(b,abcb,,2)", "2"},
    {"count_overlapping", "count(aa,aaaa)", "3"},
    {"search", "search(b*d,abcd)", "2"},
    {"search_anchor", "search(^b,abc)", "0"},
    {"rsearch", "rsearch(a,banana)", "6"},
    {"verify", "verify(0123456789,12a4)", "3"},
    {"verify_all", "verify(0123456789,1234)", "0"},
    {"verify_missing", "verify(abc)", "-1"},
    {"word", "word(one two three,2)", "two"},
    {"evaluate", "evaluate(2+3*4)", "14"},
    {"evaluate_divide_by_zero", "evaluate(1/0)", "<ERROR:DIVIDE_BY_ZERO:\\fevaluate()>"},
    {"evaluate_not_numeric", "evaluate(abc)", "<ERROR:ARG_NOT_NUMERIC:\\fevaluate()>"},
    {"maximum", "maximum(3,-5)", "3"},
    {"minimum", "minimum(3,-5)", "-5"},
    {"modulus", "modulus(-7,3)", "-1"},
    {"modulus_zero", "modulus(7,0)", "<ERROR:DIVIDE_BY_ZERO:\\fmodulus()>"},
    {"random_zero", "random(0)", "0"},
    {"n2hex", "n2hex(255)", "ff"},
    {"n2hex_even", "n2hex(4095)", "0fff"},
    {"n2hex_negative", "n2hex(-1)", "ffffffff"},
    {"n2octal", "n2octal(8)", "10"},
    {"cmdstack_kind", "cmdstack(0,1)", "0"},
    {"cmdstack_range", "cmdstack(99)", "<ERROR:ARG_OUT_OF_RANGE:\\fcmdstack()>"},
};
// Positions count from 1 at the start of the string, even when the search starts later:
// index(b,abcb,3) is 4, not 2. Zero means not found, and for verify it means that no character is
// outside the set. count(aa,aaaa) is 3 because matches may overlap. The word number 4294967297
// would become 1 if cut to 32 bits and return "a"; the empty result shows that it is kept whole.
INSTANTIATE_TEST_SUITE_P(Functions, IntegerFunctions, testing::ValuesIn(arith_cases), label);

// Failures: the error text, its console line after "?", and the command's outcome.
class Failing : public Plain {};

// Depends on fndiags and fnerror both being 1, as SetUp leaves them.
TEST_P(Failing, ErrorTextAndConsoleLine)
{
    Called c = fcall(GetParam().call);
    EXPECT_EQ(c.value, GetParam().value);
    // The console line is built from the same expected text, so the returned value and the message
    // cannot drift apart.
    EXPECT_EQ(c.console, std::string("?") + GetParam().value + "\n");
    EXPECT_EQ(fnsuccess, 0);
}

// The two switches are independent: silencing the text does not turn the failure into a success,
// so fnsuccess still drops to 0.
TEST_P(Failing, QuietWithDiagnosticsOff)
{
    fndiags = 0;
    Called c = fcall(GetParam().call);
    EXPECT_EQ(c.value, "");
    EXPECT_EQ(c.console, "");
    EXPECT_EQ(fnsuccess, 0);
}

// The opposite case: the error text is still returned, but fnsuccess keeps the 1 that SetUp gave
// it.
TEST_P(Failing, CommandUnaffectedWithFunctionErrorOff)
{
    fnerror = 0;
    Called c = fcall(GetParam().call);
    EXPECT_EQ(c.value, GetParam().value);
    EXPECT_EQ(fnsuccess, 1);
    // TearDown does not reset this switch. The checks above are EXPECT macros, which do not leave
    // the function, so this line is reached even when they fail.
    fnerror = 1;
}

// Error texts carry the function's name as it was resolved, or as typed when that failed: "di"
// begins both dimension and dialconvert, so the message can only repeat "di". Arguments of blanks
// alone count as missing, as in maximum( , ). The base 4294967312 is 2^32 + 16; its low 32 bits
// would pass for base 16, so the row demands a range check on the full number.
const Case failing_cases[] = {
    {"no_such_function", "xyz(1)", "<ERROR:NO_SUCH_FUNCTION:\\fxyz()>"},
    {"ambiguous", "di(1)", "<ERROR:NAME_AMBIGUOUS:\\fdi()>"},
    {"unclosed", "length(abc", "<ERROR:MISSING_ARG:\\flength()>"},
    {"missing_arg", "character()", "<ERROR:MISSING_ARG:\\fcharacter()>"},
    {"missing_arg_blank", "maximum( , )", "<ERROR:MISSING_ARG:\\fmaximum()>"},
    {"unhexify_bad", "unhexify(4g)", "<ERROR:ARG_OUT_OF_RANGE:\\funhexify()>"},
    {"b64_incomplete", "b64decode(YWJ)", "<ERROR:ARG_INCOMPLETE:\\fb64decode()>"},
    {"b64_bad_char", "b64decode(YW*j)", "<ERROR:ARG_OUT_OF_RANGE:\\fb64decode()>"},
    {"hex2ip_short", "hex2ip(0a00)", "<ERROR:ARG_OUT_OF_RANGE:\\fhex2ip()>"},
    {"ip2hex_dots", "ip2hex(10.0.1)", "<ERROR:ARG_OUT_OF_RANGE:\\fip2hex()>"},
    {"radix_missing", "radix(ff,16)", "<ERROR:MISSING_ARG:\\fradix()>"},
    {"radix_base", "radix(ff,x,8)", "<ERROR:ARG_NOT_NUMERIC:\\fradix()>"},
    {"radix_base_beyond_int", "radix(ff,4294967312,8)", "<ERROR:ARG_OUT_OF_RANGE:\\fradix()>"},
    {"substitute_range", "substitute(abc,[a-)", "<ERROR:BAD_RANGE:\\fsubstitute()>"},
    {"contents_empty", "contents()", "<ERROR:MISSING_ARG:\\fcontents()>"},
    {"contents_not_variable", "contents(abc)", "<ERROR:ARG_NOT_VARIABLE:\\fcontents()>"},
    {"contents_bare_percent", "contents(%)", "<ERROR:ARG_BAD_VARIABLE:\\fcontents()>"},
    {"dimension_bad", "dimension(x)", "<ERROR:ARG_BAD_ARRAY:\\fdimension()>"},
    {"split_bad_array", "split(a b,x)", "<ERROR:ARG_BAD_ARRAY:\\fsplit()>"},
    {"execute_no_macro", "execute(nosuch)", "<ERROR:NO_SUCH_MACRO:\\fexecute(nosuch)>"},
    {"email_empty", "emailaddress(x)", "<ERROR:UNKNOWN:\\femailaddress()>"},
    {"errstring_negative", "errstring(-1)", "<ERROR:ARG_NOT_NUMERIC:\\ferrstring()>"},
    {"zgetline_closed", "_getline(3)", "<ERROR:FILE_NOT_OPEN:\\f_getline()>"},
    {"zgetline_range", "_getline(99)", "<ERROR:ARG_OUT_OF_RANGE:\\f_getline()>"},
    {"zgetline_channel", "_getline(x)", "<ERROR:ARG_NOT_NUMERIC:\\f_getline()>"},
    {"dialconvert_no_country_code", "dialconvert(+12125551234)", "<ERROR:ARG_BAD_PHONENUM:\\fdialconvert()>"},
};
// Labels need to be unique only within one instantiation, which is why substitute_range can appear
// here and among the plain rows.
INSTANTIATE_TEST_SUITE_P(Functions, Failing, testing::ValuesIn(failing_cases), label);

TEST_F(Functions, CallEndsAfterItsClosingParenthesis)
{
    // Parentheses nest inside an argument: the first ")" closes "(b", so the argument is a(b)c
    // with 5 characters, and scanning resumes at the blank before "tail".
    Called c = fcall("length(a(b)c) tail");
    EXPECT_EQ(c.value, "5");
    EXPECT_EQ(c.rest, " tail");
    c = fcall("length(abc");
    // Without a closing parenthesis the whole text is used up, so nothing is left for the caller
    // to go on with.
    EXPECT_EQ(c.rest, "");
}

// A call without a name is dropped together with its argument and is not a failure: there is no
// message, and fnsuccess stays 1.
TEST_F(Functions, EmptyNameYieldsNothing)
{
    Called c = fcall("(abc)x");
    EXPECT_EQ(c.value, "");
    EXPECT_EQ(c.console, "");
    EXPECT_EQ(c.rest, "x");
    EXPECT_EQ(fnsuccess, 1);
}

TEST_F(Functions, SixthArgumentKeepsLaterCommas)
{
    // The sixth argument of \fsplit is its empty-fields flag: "1,2" is no number.
    EXPECT_EQ(fcall("split(a b,,,,0,1)").value, "2");
    // The first five commas cut "a b", three empty arguments and "0"; what remains, "1,2", is the
    // sixth argument in one piece.
    EXPECT_EQ(fcall("split(a b,,,,0,1,2)").value, "<ERROR:ARG_NOT_NUMERIC:\\fsplit()>");
    // Braces deliver the same sixth argument, so both spellings must meet the same refusal.
    EXPECT_EQ(fcall("split(a b,,,,0,{1,2})").value, "<ERROR:ARG_NOT_NUMERIC:\\fsplit()>");
    EXPECT_EQ(fcall("replace(a,a,b,,,)").value, "b");   // trailing empty ones dropped
}

TEST_F(Functions, CaseFollowsInputCase)
{
    // With 1 the comparison is exact: the lower-case b does not match B, and the text comes back
    // unchanged.
    inpcas[0] = 1;
    EXPECT_EQ(fcall("replace(ABC,b,x)").value, "ABC");
    EXPECT_EQ(fcall("span(aAb,a)").value, "a");
    // The same span call now accepts A as well, which shows that the setting is consulted at each
    // call.
    inpcas[0] = 0;
    EXPECT_EQ(fcall("span(aAb,a)").value, "aA");
}

TEST_F(Functions, KeywordValueDefinesTheVariable)
{
    // The result tells what was found: 2 for a keyword with a value, 1 for a keyword alone and 0
    // when the keyword is missing, as in the plain rows.
    EXPECT_EQ(fcall("keywordvalue(color=red)").value, "2");
    int x = mxlook(mactab, "color", nmac);
    // A failed lookup is negative, so the test must stop here before using it as an index.
    ASSERT_GE(x, 0);
    EXPECT_STREQ(mactab[x].value, "red");
    // The name of the keyword just defined is also left in lastkwval.
    EXPECT_STREQ(lastkwval, "color");
    // The second argument replaces "=" as the separator. Blanks around it belong to neither side,
    // so the name is "size" and the value "3".
    EXPECT_EQ(fcall("keywordvalue(size : 3,:)").value, "2");
    x = mxlook(mactab, "size", nmac);
    ASSERT_GE(x, 0);
    EXPECT_STREQ(mactab[x].value, "3");
}

TEST_F(Functions, DefinitionOfAPasswordIsMasked)
{
    ASSERT_GE(addmac("greeting", "hello \\%1"), 0);
    ASSERT_GE(addmac("ftp_password", "s3cret"), 0);
    // The definition comes back as stored, with \%1 not replaced by an argument.
    EXPECT_EQ(fcall("definition(greeting)").value, "hello \\%1");
    EXPECT_EQ(fcall("definition(GREETING)").value, "hello \\%1");
    // Nothing in the value marks it as secret, so the masking has to go by the macro's name.
    EXPECT_EQ(fcall("definition(ftp_password)").value, PWMASK);
}

// While host-sent commands are checked, functions that run programs or macros, write
// files or plant "on_" macros refuse quietly: no value, no message, the command fails.
TEST_F(Functions, HostCommandsAreRefusedQuietly)
{
    ASSERT_GE(addmac("m", "echo ran"), 0);
    // Saved after the only ASSERT of this test, so no early return can skip the restoring at the
    // end.
    int savactive = apcactive, savstatus = apcstatus;
    apcactive = 1;
    apcstatus = 0;
    // Macro "m" exists, so execute(m) is refused for its source and not for an unknown name.
    for (const char *call : {"command(echo hi)", "rawcommand(echo hi)", "execute(m)",
                             "_putline(3,x)", "keywordvalue(on_exit=stop)"}) {
        // A refusal leaves fnsuccess at 0; unless it is set again, the check for the next call
        // would pass whatever that call did.
        fnsuccess = 1;
        Called c = fcall(call);
        EXPECT_EQ(c.value, "") << call;
        EXPECT_EQ(c.console, "") << call;
        EXPECT_EQ(fnsuccess, 0) << call;
    }
    // Must come before the wider-rights call below, which does define on_exit.
    EXPECT_LT(mxlook(mactab, "on_exit", nmac), 0);
    fnsuccess = 1;
    EXPECT_EQ(fcall("keywordvalue(other=1)").value, "2");   // ordinary names still work
    apcstatus = 2;   // UNCHECKED keeps the wider rights
    // The call is the one refused in the loop; only apcstatus differs, so that setting alone
    // decides.
    EXPECT_EQ(fcall("keywordvalue(on_exit=stop)").value, "2");
    apcactive = savactive;
    apcstatus = savstatus;
}

TEST_F(Functions, NopushRunsNothing)
{
    ASSERT_GE(addmac("m", "echo ran"), 0);
    // The two functions refuse in different ways under nopush: command() returns an error text,
    // while execute() returns nothing and prints nothing, although the macro exists.
    nopush = 1;
    Called c = fcall("command(echo hi)");
    EXPECT_EQ(c.value, "<ERROR:RESULT_TOO_LONG:\\fcommand()>");
    c = fcall("execute(m)");
    EXPECT_EQ(c.value, "");
    EXPECT_EQ(c.console, "");
    nopush = 0;
}

TEST_F(Functions, GetpidinfoProbesProcesses)
{
    // The test's own process is the one process certain to exist while this line runs.
    EXPECT_EQ(fcall("getpidinfo(" + std::to_string(getpid()) + ")").value, "1");
    // This number lies far above the largest process id Linux gives out, so it cannot belong to a
    // running process.
    EXPECT_EQ(fcall("getpidinfo(2147483646)").value, "0");
    EXPECT_EQ(fcall("getpidinfo(0)").value, "-1");   // not a whole process group
}

TEST_F(Functions, ErrstringIsTheSystemText)
{
    // Compared with strerror itself, because the wording differs between C libraries.
    EXPECT_EQ(fcall("errstring(2)").value, std::strerror(2));
}

TEST_F(Functions, TableIsOrderedAndComplete)
{
    // The count is fixed on purpose: adding or removing a table row means changing this number
    // too.
    EXPECT_EQ(nfuncs, 167);
    // Only first letters are compared, without regard to case, so rows sharing a first letter may
    // stand in any order among themselves.
    for (int i = 1; i < nfuncs; i++)
        EXPECT_LE(std::tolower((unsigned char)fnctab[i - 1].kwd[0]),
                  std::tolower((unsigned char)fnctab[i].kwd[0]))
            << fnctab[i].kwd;
    // Compares neighbours, so it catches a name repeated in the very next row.
    for (int i = 1; i < nfuncs; i++)
        EXPECT_STRNE(fnctab[i - 1].kwd, fnctab[i].kwd);
    // A short form makes an abbreviation unique for a later row of the same function.
    for (int i = 0; i < nfuncs; i++) {
        // Rows with this flag are short forms; the others are full names and need no partner.
        if (!(fnctab[i].flgs & KW_ABBREV))
            continue;
        bool full = false;
        // The search starts after row i, so the full name must stand below its short form. The two
        // belong together when they share a kwval.
        for (int j = i + 1; j < nfuncs; j++)
            full = full || (fnctab[j].kwval == fnctab[i].kwval && !(fnctab[j].flgs & KW_ABBREV));
        EXPECT_TRUE(full) << fnctab[i].kwd;
    }
    // Every row reaches a function: none falls to the internal-error fallback.
    for (int i = 0; i < nfuncs; i++) {
        // Most rows are called without arguments they need, so a failure in one must not carry
        // over to the next.
        fnsuccess = 1;
        std::string call = std::string(fnctab[i].kwd) + "(";
        Called c = fcall(call + ")");
        // Other errors, such as MISSING_ARG, are fine here; the point is that the row leads to a
        // function at all.
        EXPECT_EQ(c.value.find("INTERNAL_ERROR"), std::string::npos) << fnctab[i].kwd;
        // A complete name must win over longer names that begin with it, as lop does over lopx.
        EXPECT_EQ(c.value.find("NAME_AMBIGUOUS"), std::string::npos) << fnctab[i].kwd;
    }
}

}   // namespace

namespace {

// Inside a macro called with one, {two words} and three.
TEST_F(Functions, MacroLevelArguments)
{
    ASSERT_GE(addmac("show", "echo"), 0);
    int mx = mxlook(mactab, "show", nmac);
    ASSERT_GE(mx, 0);
    char args[] = "one {two words} three";
    // dodo only pushes the macro level; "echo" does not run. The calls below therefore see the
    // arguments of a macro that is still active.
    ASSERT_EQ(dodo(mx, args, 0), 1);
    // The macro's own name, argument 0, is not part of the joined text.
    EXPECT_EQ(fcall("join(&_[])").value, "one two words three");
    // The argument containing a blank comes back in quotes, so it can still be told from two
    // separate words.
    EXPECT_EQ(fcall("contents(\\%*)").value, "one \"two words\" three");
    EXPECT_EQ(fcall("contents(\\%2)").value, "two words");
    EXPECT_EQ(fcall("cmdstack()").value, "show");
    // A second argument of 1 asks for the kind of a level: 2 here for the macro, against 0 for the
    // prompt at level 0.
    EXPECT_EQ(fcall("cmdstack(1,1)").value, "2");
    // The count includes the macro name: show, one, two words and three make 4.
    EXPECT_EQ(std::string(nvlook("argc")), "4");
    EXPECT_EQ(std::string(nvlook("macro")), "show");
    EXPECT_EQ(std::string(nvlook("cmdsource")), "macro");
    // Undoes the push from dodo, because no command loop runs here to use up the macro and pop it.
    popclvl();
}

TEST_F(Functions, ArraysThroughTheEvaluator)
{
    // The braces keep the blank as the break set; a bare blank would be trimmed away like other
    // blanks around an argument.
    EXPECT_EQ(fcall("split(apple:1 banana:2 bandana:3,&t,{ })").value, "3");
    EXPECT_EQ(fcall("dimension(&t)").value, "3");
    EXPECT_EQ(fcall("contents(\\&t[2])").value, "banana:2");
    EXPECT_EQ(fcall("tablelook(apple,&t)").value, "1");
    // "ban" begins both banana and bandana, so the answer is -2 for ambiguous; "band" fits only
    // element 3, and -1 means no match.
    EXPECT_EQ(fcall("tablelook(ban,&t)").value, "-2");
    EXPECT_EQ(fcall("tablelook(band,&t)").value, "3");
    EXPECT_EQ(fcall("tablelook(cherry,&t)").value, "-1");
    EXPECT_EQ(fcall("arraylook(b*,&t)").value, "2");
    // The range limits the search, but the result is still the element's own index in the whole
    // array.
    EXPECT_EQ(fcall("arraylook(b*,&t[3:3])").value, "3");
    // With the comma as the only break character, the blank stays inside the second element, "y
    // z".
    EXPECT_EQ(fcall("split({x,y z},&j,{,})").value, "2");
    EXPECT_EQ(fcall("join(&j)").value, "x y z");
    // Grouping 1 puts quotes around the element that contains a blank; "x" needs none.
    EXPECT_EQ(fcall("join(&j,{,},1)").value, "x,\"y z\"");
    // The fourth argument drops the separator altogether: "x" and "y z" become "xy z".
    EXPECT_EQ(fcall("join(&j,,,1)").value, "xy z");
    EXPECT_EQ(fcall("join(&j[2:2])").value, "y z");
}

TEST_F(Functions, AssociativeArrayConversion)
{
    ASSERT_GE(addmac("x<red>", "1"), 0);
    ASSERT_GE(addmac("x<blue>", "2"), 0);
    EXPECT_EQ(fcall("aaconvert(x,&k,&v)").value, "2");
    // Red was defined first, yet blue comes first in the result. The value array keeps the same
    // order, so equal indexes belong together.
    EXPECT_EQ(fcall("join(&k,{, })").value, "blue, red");
    EXPECT_EQ(fcall("join(&v,{, })").value, "2, 1");
    // The conversion moves the entries: after it the macro is no longer in the table.
    EXPECT_LT(mxxlook(mactab, "x<red>", nmac), 0);
    EXPECT_EQ(fcall("aaconvert(x)").value, "<ERROR:MISSING_ARG2:\\faaconvert()>");
}

TEST_F(Functions, ExecuteReturnsTheMacroValue)
{
    ASSERT_GE(addmac("m", "return \\%1-\\%2"), 0);
    // Probes for the parser state stack, which execute() needs in order to run a macro in the
    // middle of a command.
    if (cmpush() < 0) {
        // Without the parser state stack the macro may not run inside a command.
        Called e = fcall("execute(m a b)");
        EXPECT_EQ(e.value, "");
        EXPECT_EQ(e.console, "\n?\\fexec() too deeply nested\n");
        // A refused call must leave no half-pushed level behind: 0 and -1 are the values with
        // nothing active.
        EXPECT_EQ(cmdlvl, 0);
        EXPECT_EQ(maclvl, -1);
        GTEST_SKIP() << "the parser state stack is not built yet";
    }
    // Takes back the level pushed by the probe, so that execute() starts from the normal depth.
    cmpop();
    {
        // The macro's value comes from RETURN; until that command is built the rest waits.
        testing::internal::CaptureStdout();
        (void)doreturn("");
        std::string said = testing::internal::GetCapturedStdout();
        if (said.find("not available") != std::string::npos)
            GTEST_SKIP() << "RETURN is not built yet";
    }
    Called e = fcall("execute(m a b)");
    EXPECT_EQ(e.value, "a-b") << e.console;
    // Commas separate macro arguments here just as blanks do in the call above.
    EXPECT_EQ(fcall("execute(m,c,d)").value, "c-d");
    EXPECT_EQ(cmdlvl, 0);
    EXPECT_EQ(maclvl, -1);
}

}   // namespace
