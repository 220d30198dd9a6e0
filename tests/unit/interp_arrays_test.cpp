// Arrays and LOCAL: references in every spelling, bounds, declaration and links, and
// what a command level puts back when it ends.
#include "tests/unit/interp_fixture.h"
#include "interp/eval.h"
#include "core/limits.h"
#include "conn/connections.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

class Arrays : public InterpStack {
protected:
    void SetUp() override
    {
        InterpStack::SetUp();
        msgflg = 1;   // references report their errors
    }
    void TearDown() override
    {
        // Redeclaring with dimension 0 empties an array and drops a link, so that elements set by
        // one test do not reach the next.
        for (int c = 'a'; c <= 'z'; c++)
            dclarray((char)c, 0);
        InterpStack::TearDown();
    }
};

TEST_F(Arrays, ReferenceSpellings)
{
    ASSERT_EQ(addmac("\\%i", "2"), 0);
    // The leading backslash and the case of the letter make no difference, and the subscript is
    // evaluated as an expression: 1+1, \%i and \%i*1 all come to 2.
    const char *refs[] = {"\\&b[2]", "&b[2]", "\\&B[2]", "&b[ 1+1 ]", "\\&b[\\%i]", "&b[\\%i*1]"};
    for (const char *r : refs) {
        // Both outputs start at values the checks reject, so a call that returned 0 without
        // storing anything would still fail.
        int c = 0, n = -1;
        EXPECT_EQ(arraynam(r, &c, &n), 0) << r;
        EXPECT_EQ(c, 'b') << r;
        EXPECT_EQ(n, 2) << r;
    }
    int c = 0, n = 0;
    // Empty brackets have their own return value, -2, and the marker -17 in the subscript, which
    // keeps them apart from the -9 of a malformed reference.
    EXPECT_EQ(arraynam("\\&b[]", &c, &n), -2);
    EXPECT_EQ(n, -17);
    testing::internal::CaptureStdout();
    // The subscript is evaluated before its sign is checked: 0-1 becomes -1 and is refused as
    // negative, while x has no numeric value and gets a different message.
    EXPECT_EQ(arraynam("\\&b[0-1]", &c, &n), -9);
    EXPECT_EQ(arraynam("\\&b[x]", &c, &n), -9);
    EXPECT_EQ(arraynam("\\&b[1", &c, &n), -9);
    EXPECT_EQ(arraynam("b[1]", &c, &n), -9);
    EXPECT_EQ(arraynam("\\&bb[1]", &c, &n), -9);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("?Array dimension or subscript not positive or zero\n"), std::string::npos);
    EXPECT_NE(said.find("?Array dimension or subscript missing or not numeric\n"), std::string::npos);
    EXPECT_NE(said.find("?No closing bracket on array dimension - \\&b[1\n"), std::string::npos);
    EXPECT_NE(said.find("?Not an array - b[1]\n"), std::string::npos);
    EXPECT_NE(said.find("?Invalid format for array name - \\&bb[1]\n"), std::string::npos);
    // Slot numbers run from 2 for a to 27 for z, after 0 for _ and 1 for @. The same numbers index
    // a_ptr, a_dim and a_link below, and dclarray returns them.
    EXPECT_EQ(xarray("\\&z[3]"), 27);
    EXPECT_EQ(xarray("@"), 1);
    EXPECT_EQ(xarray("_"), 0);
    EXPECT_EQ(xarray("ab"), -1);
    EXPECT_EQ(xarray(""), -1);
}

TEST_F(Arrays, Bounds)
{
    // The sep text lists the characters accepted between the bounds, and found is the one met, or
    // 0. A bound that is left out comes back as -1, so [3] gives 3 and -1 and [:5] gives -1 and 5.
    // The low bound may exceed the high one, as the last row shows.
    struct {
        const char *text, *sep;
        int rc, lo, hi;
        char found;
    } cases[] = {
        {"[3]", ":", 0, 3, -1, 0},     {"[2:5]", ":", 0, 2, 5, ':'}, {"[:5]", ":", 0, -1, 5, ':'},
        {"[2_4]", ":_", 0, 2, 4, '_'}, {"[1+1:2*3]", ":", 0, 2, 6, ':'}, {"none", ":", 0, -1, -1, 0},
        {"[1:2:3]", ":", -1, 0, 0, 0}, {"[1:2", ":", -1, 0, 0, 0},     {"[x]", ":", -1, 0, 0, 0},
        // Past what an int holds: refused, not cut to the low 32 bits.
        {"[4294967296]", ":", -1, 0, 0, 0}, {"[1:4294967297]", ":", -1, 0, 0, 0},
        {"[99999999999999999999]", ":", -1, 0, 0, 0}, {"[-2147483649]", ":", -1, 0, 0, 0},
        {"[2147483647:-2147483647]", ":", 0, 2147483647, -2147483647, ':'},
    };
    for (auto &c : cases) {
        // boundspair takes a writable buffer, so each literal is copied first.
        std::string t(c.text);
        int lo = 0, hi = 0;
        char sep = 0;
        EXPECT_EQ(boundspair(t.data(), c.sep, &lo, &hi, &sep), c.rc) << c.text;
        // The outputs are compared only on success; nothing is expected of them after a failure.
        if (c.rc == 0) {
            EXPECT_EQ(lo, c.lo) << c.text;
            EXPECT_EQ(hi, c.hi) << c.text;
            EXPECT_EQ(sep, c.found) << c.text;
        }
    }
    int lo = 0, hi = 0;
    // A good reference returns the slot of the array, 4 for c, though c has not been declared in
    // this test.
    EXPECT_EQ(arraybounds("\\&c[2:7]", &lo, &hi), 4);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 7);
    EXPECT_EQ(arraybounds("\\&c[2:4294967297]", &lo, &hi), -1);
    // The 64-bit form keeps such a bound, and holds one past 64 bits at the limit.
    int64_t l = 0, h = 0;
    EXPECT_EQ(arraybounds64("\\&c[4294967296]", &l, &h), 4);
    EXPECT_EQ(l, 4294967296LL);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(arraybounds64("&c[99999999999999999999:-99999999999999999999]", &l, &h), 4);
    EXPECT_EQ(l, INT64_MAX);
    EXPECT_EQ(h, INT64_MIN);
}

TEST_F(Arrays, DeclareAndLink)
{
    ASSERT_EQ(dclarray('a', 0), 2);   // dimension 0: one element
    EXPECT_EQ(chkarray('a', 0), 0);
    EXPECT_EQ(chkarray('a', 1), -2);
    ASSERT_EQ(dclarray('a', 3), 2);
    // Dimension 3 allows subscripts 0 to 3, so this is the last element. Storing at 4 returns -2,
    // and storing into the undeclared q returns -3.
    ASSERT_EQ(addmac("\\&a[3]", "three"), 0);
    EXPECT_EQ(addmac("\\&a[4]", "x"), -2);
    EXPECT_EQ(addmac("\\&q[1]", "x"), -3);
    // b shares a's storage.
    a_ptr[3] = a_ptr[2];
    a_dim[3] = a_dim[2];
    a_link[3] = 2;
    EXPECT_STREQ(a_ptr[3][3], "three");
    ASSERT_EQ(dclarray('a', 5), 2);   // redeclared: emptied, and b sees the new storage
    EXPECT_EQ(a_ptr[3], a_ptr[2]);
    EXPECT_EQ(a_dim[3], 5);
    EXPECT_EQ(a_ptr[2][3], nullptr);
    ASSERT_EQ(dclarray('b', 0), 0);   // dimension 0 of a linked array drops the link
    EXPECT_EQ(a_link[3], -1);
    EXPECT_EQ(a_ptr[3], nullptr);
    // Dropping the link clears only what b held; the storage belongs to a and stays.
    EXPECT_NE(a_ptr[2], nullptr);
    EXPECT_EQ(dclarray('#', 1), -1);
    EXPECT_EQ(dclarray('a', -1), -1);
    EXPECT_EQ(dclarray('a', QZ_MAXARRAYDIM + 1), -1);
    EXPECT_EQ(chkarray('#', 0), -2);
    EXPECT_EQ(chkarray('y', 0), -1);
}

TEST_F(Arrays, LocalIsUndoneWhenTheLevelEnds)
{
    ASSERT_GE(addmac("kept", "outer"), 0);
    ASSERT_EQ(addmac("\\%v", "outer-v"), 0);
    ASSERT_EQ(dclarray('d', 2), 5);
    ASSERT_EQ(addmac("\\&d[1]", "outer-d"), 0);
    // The level must be raised before addlocal, since restorelocals(1) below undoes what was saved
    // under level 1.
    cmdlvl = 1;
    ASSERT_EQ(addlocal("kept"), 0);
    ASSERT_EQ(addlocal("\\%v"), 0);
    // This name has no outer value, so ending the level has to remove it rather than put something
    // back.
    ASSERT_EQ(addlocal("fresh"), 0);
    ASSERT_EQ(addlocal("\\&d[]"), 0);
    // addlocal hides the outer value at once: until the level sets its own, the macro, the
    // variable and the array all look undefined.
    EXPECT_EQ(mxlook(mactab, "kept", nmac), -1);
    EXPECT_EQ(g_var['v'], nullptr);
    EXPECT_EQ(a_ptr[5], nullptr);
    ASSERT_GE(addmac("kept", "inner"), 0);
    ASSERT_GE(addmac("fresh", "inner"), 0);
    ASSERT_EQ(dclarray('d', 9), 5);
    restorelocals(1);
    cmdlvl = 0;
    EXPECT_STREQ(mactab[mxlook(mactab, "kept", nmac)].value, "outer");
    EXPECT_EQ(mxlook(mactab, "fresh", nmac), -1);
    EXPECT_STREQ(g_var['v'], "outer-v");
    ASSERT_NE(a_ptr[5], nullptr);
    // The dimension comes back along with the elements: 2 again, not the 9 declared inside the
    // level.
    EXPECT_EQ(a_dim[5], 2);
    EXPECT_STREQ(a_ptr[5][1], "outer-d");
}

}  // namespace

namespace {

TEST_F(Arrays, CheckedHostCannotHideAnOnMacro)
{
    ASSERT_GE(addmac("on_exit", "echo mine"), 0);
    apcactive = 1;
    apcstatus = 0;
    cmdlvl = 1;
    // The return value is the same 0 that an ordinary name gets, so the check that matters is the
    // macro's value after the level has ended.
    EXPECT_EQ(addlocal("on_exit"), 0);
    restorelocals(1);
    cmdlvl = 0;
    // Cleared before the assertion below, which leaves the test when it fails and would otherwise
    // leave the flag set for later tests.
    apcactive = 0;
    int x = mxlook(mactab, "on_exit", nmac);
    ASSERT_GE(x, 0);
    EXPECT_STREQ(mactab[x].value, "echo mine");
}

}  // namespace
