// DECLARE, UNDECLARE and the ARRAY operations through the built program: initial
// values, copies of whole arrays and segments, resizing through links, SET/CLEAR,
// DESTROY, and the refusals with their messages.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <string>

using namespace qztest;

namespace {

// \&c[] holds c0 .. c10.
const char *const ten = "declare \\&c[10]\nfor \\%i 0 10 1 { assign \\&c[\\%i] c\\%i }\n";

const ScriptCase scripts[] = {
    {"declare_initial_values", "declare \\&a[] = x y z\necho \\fdim(&a) \\&a[1]\\&a[2]\\&a[3]\n",
     "3 xyz\n"},
    {"declare_dimension_and_values", "declare \\&a[4] p {q r}\necho \\fdim(&a) \\&a[2] <\\&a[3]>\n",
     "4 q r <>\n"},
    {"copy_whole_with_element_0", "array copy \\&c[] \\&d[]\necho \\fdim(&d) \\&d[0] \\&d[10]\n",
     "10 c0 c10\n"},
    {"copy_segment", "array copy \\&c[2:3] \\&e[]\necho \\fdim(&e) \\&e[1] \\&e[2]\n",
     "2 c2 c3\n"},
    {"copy_into_declared_limited",
     "declare \\&e[2]\narray copy \\&c[] \\&e[]\necho \\fdim(&e) \\&e[0] \\&e[2]\n",
     "2 c0 c2\n"},
    {"resize_through_link",
     "array link \\&f[] \\&c[]\narray resize \\&c[] 5\necho \\fdim(&c) \\fdim(&f) \\&f[5]\n"
     "array resize \\&f[12]\necho \\fdim(&c) \\&c[5] <\\&c[12]>\n",
     "5 5 c5\n12 c5 <>\n"},
    {"set_and_clear_segment",
     "array set \\&c[2:4] q\necho \\&c[1]\\&c[2]\\&c[4]\\&c[5]\narray clear \\&c[3:4]\n"
     "echo \\&c[2]<\\&c[3]\\&c[4]>\\&c[5]\n",
     "c1qqc5\nq<>c5\n"},
    {"destroy_frees_the_slot",
     "array link \\&g[] \\&c[]\narray destroy \\&c[]\necho \\fdim(&c) \\fdim(&g)\n"
     "if not declared \\&c echo gone\nif not declared \\&g echo unlinked\n"
     "array undeclare \\&c[]\necho \\v(status)\ndeclare \\&c[1] new\necho \\&c[1]\n",
     "0 0\ngone\nunlinked\n0\nnew\n"},
    {"undeclare_keeps_dimension_0", "undeclare \\&c\necho \\fdim(&c)\nif declared \\&c echo yes\n",
     "0\nyes\n"},
    {"array_declare", "array declare \\&h[2] u v\necho \\&h[1]\\&h[2]\n", "uv\n"},
    // A bound past what an int holds is no bound at all, never one cut to 32 bits.
    {"declared_far_bound", "if declared \\&c[4294967296] echo wrapped\necho end\n", "end\n"},
    // Array names with and without the backslash and brackets, or held in a variable.
    {"sort_name_spellings",
     "declare \\&k[3] = 3 1 2\ndeclare \\&v[3] = c a b\narray sort \\&k[] \\&v[]\n"
     "echo \\&k[1]\\&k[2]\\&k[3] \\&v[1]\\&v[2]\\&v[3]\narray sort /reverse \\&v\n"
     "echo \\&v[1]\\&v[2]\\&v[3]\ndefine \\%n &k\narray sort /reverse \\%n\necho \\&k[1]\n",
     "123 abc\ncba\n3\n"},
    // \\&_[] is the macro level's own argument vector: resizing copies it, and the copy
    // goes with the level.
    {"resize_macro_arguments",
     "define mymac { array resize \\&_ 5, echo \\fdim(&_) \\&_[1] }\n"
     "mymac a b\nmymac x\n",
     "5 a\n5 x\n"},
    // What a macro declares in \\&_[] is freed when the macro ends: the leak checker
    // sees any of these thousands of blocks left behind.
    {"macro_arguments_array_freed",
     "define zbig { declare \\&_[1000], array resize \\&_ 3000, undeclare \\&_, "
     "array resize \\&_ 2000 }\n"
     "for \\%i 1 2000 1 { zbig a b }\necho \\fdim(&_)\n",
     "0\n"},
    // Each level sees its own \\&_[] again after the calls, loops and RETURN it made.
    {"macro_arguments_array_per_level",
     "define zin { declare \\&_[3] = p q r, echo in \\fdim(&_) \\&_[1]\\&_[3] }\n"
     "define zret { declare \\&_[4] = r1, while 1 { return \\&_[0] } }\n"
     "define zout { declare \\&_[2] = x y, zin 1 2 3 4, echo out \\fdim(&_) \\&_[1]\\&_[2], "
     "zret, echo ret \\v(return) \\fdim(&_) \\&_[2], for \\%j 1 2 1 { zin }, "
     "echo after \\fdim(&_) \\&_[1]\\&_[2] }\n"
     "zout a b c\nzout d\necho top \\fdim(&_)\n",
     "in 3 pr\nout 2 xy\nret zret 2 y\nin 3 pr\nin 3 pr\nafter 2 xy\n"
     "in 3 pr\nout 2 xy\nret zret 2 y\nin 3 pr\nin 3 pr\nafter 2 xy\ntop 0\n"},
    // LOCAL \\&_[] and links: the macro's arguments, the array \\&_[] was linked to and a
    // link made to \\&_[] at an outer level all outlive the inner levels; a link to the
    // arguments of a level goes with that level.
    {"macro_arguments_array_local_and_link",
     "define zin { declare \\&_[3] = p q r }\n"
     "define zloc { local \\&_[], declare \\&_[3] = l1, zin z, echo loc \\fdim(&_) \\&_[1] }\n"
     "define zlnk { local \\&_[], array link \\&_[] \\&c[], zin, echo lnk \\fdim(&_) \\&_[2] }\n"
     "define zcall { array link \\&a[] \\&_[], zloc, zlnk, zin, "
     "echo call \\fdim(&_) \\&_[1] \\fdim(&a) \\&a[2] }\n"
     "zcall u v\necho c \\fdim(&c) \\&c[2] \\&c[10] \\fdim(&a)\n",
     "loc 3 l1\nlnk 10 c2\ncall 2 u 2 v\nc 10 c2 c10 0\n"},
    // SHIFT moves the arguments, not the dimension of an array the macro declared there.
    {"shift_keeps_declared_arguments_array",
     "define zsh { declare \\&_[2] = x y, shift 1, echo \\fdim(&_) \\&_[1]\\&_[2] <\\&_[5]> "
     "\\v(argc) \\%1 }\nzsh a b c d e f\n",
     "2 xy <> 6 y\n"},
};

class ArrayScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ArrayScripts, Output)
{
    expect_script(GetParam(), ten);
}

INSTANTIATE_TEST_SUITE_P(Arrays, ArrayScripts, ::testing::ValuesIn(scripts),
                         [](const auto &i) { return std::string(i.param.name); });

struct Refusal {
    const char *name;
    const char *text;
    const char *line;
    const char *state = nullptr;   // a line the script echoes after the refusal
};

void PrintTo(const Refusal &s, std::ostream *os) { *os << s.name; }

const Refusal refusals[] = {
    {"segment_declaration", "declare \\&b[3:5]\n",
     "?Segment notation not allowed in array declarations"},
    {"declare_no_name", "declare\n", "?Array name required"},
    {"declare_bad_name", "declare xyz\n", "?Bad array name - \"xyz\""},
    {"clear_read_only", "array clear \\&@[]\n", "?Sorry, \\&@[] is read-only"},
    {"link_to_link", "array link \\&f[] \\&c[]\narray link \\&g[] \\&f[]\n",
     "?Links to links not allowed: \\&f[]"},
    {"link_exists", "array link \\&c[] \\&c[]\n", "?Array already exists: \\&c[]"},
    {"link_whole_only", "array link \\&f[2] \\&c[]\n", "?Sorry, whole arrays only: \\&f[2]"},
    {"link_undeclared", "array link \\&f[] \\&q[]\n", "?Array is not declared: \\&q[]"},
    {"copy_undeclared", "array copy \\&q[] \\&r[]\n", "?Array not declared - \"\\&q[]\""},
    {"copy_bad_reference", "array copy xx \\&r[]\n", "?Bad array reference - \"xx\""},
    {"destroy_partial", "array destroy \\&c[2]\n", "?Partial arrays can not be destroyed"},
    {"set_undeclared", "array set \\&q[] x\n", "?Array \\&q[] is not declared"},
    {"resize_undeclared", "array resize \\&q[] 3\n", "?Array not declared - \"\\&q[]\""},
    {"resize_no_size", "array resize \\&c[]\n", "?New size required"},
    {"resize_segment", "array resize \\&c[2:3]\n", "?Array segments not allowed for this operation"},
    // Dimensions and bounds past the limit are refused whole, never wrapped.
    {"declare_past_32_bits", "declare \\&a[4294967296]\nif not declared \\&a echo none\n",
     "?Declare failed", "none"},
    {"declare_past_64_bits", "declare \\&a[99999999999999999999]\necho dim \\fdim(&a)\n",
     "?Declare failed", "dim 0"},
    {"declare_under_32_bits", "declare \\&a[-2147483649]\nif not declared \\&a echo none\n",
     "?Dimension underflow", "none"},
    {"set_far_bounds", "array set \\&c[4294967297:4294967299] q\necho \\&c[1]\\&c[2]\\&c[3]\n",
     "?Bad array reference - \"\\&c[4294967297:4294967299]\"", "c1c2c3"},
    {"copy_far_bound", "array copy \\&c[1:4294967297] \\&e[]\nif not declared \\&e echo none\n",
     "?Bad array reference - \"\\&c[1:4294967297]\"", "none"},
    {"join_far_bound", "echo \\fjoin(&c[1:4294967297])\n", "?<ERROR:ARG_BAD_ARRAY:\\fjoin()>"},
    {"sort_far_range", "array sort /range:1:4294967297 \\&c\n",
     "?range 1:4294967297 exceeds array dimension 10"},
    {"resize_past_64_bits", "array resize \\&c[] 18446744073709551617\necho dim \\fdim(&c)\n",
     "18446744073709551617: Numerical result out of range", "dim 10"},
    // Such an array took as long to release as its dimension was large.
    {"resize_past_limit", "array resize \\&c 2147483647\ndeclare \\&c[3]\necho dim \\fdim(&c)\n",
     "?Memory allocation failure", "dim 3"},
};

class ArrayRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(ArrayRefusals, MessageAndTheFileGoesOn)
{
    RunResult r = run_script(std::string(ten) + GetParam().text + "echo after\nexit\n");
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    EXPECT_TRUE(has_line(v, GetParam().line)) << r.out << r.err;
    if (GetParam().state) {
        EXPECT_TRUE(has_line(v, GetParam().state)) << r.out;
    }
    EXPECT_TRUE(has_line(v, "after")) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Arrays, ArrayRefusals, ::testing::ValuesIn(refusals),
                         [](const auto &i) { return std::string(i.param.name); });

}  // namespace
