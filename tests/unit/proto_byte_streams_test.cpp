// Byte sources and sinks: the SEND array as one stream in text and binary mode,
// strings, the REMOTE QUERY reply cap, and the translating sink's counting.
#include <gtest/gtest.h>
#include <string>
#include "core/startup.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "proto/packets.h"
#include "settings/set.h"
#include "xfercmd/xfer.h"

namespace {

// Collects agnbyte() output up to its negative end mark. The guard stops after 1000 bytes, so a
// source that never ends fails the comparison instead of hanging the run.
std::string drain()
{
    std::string s;
    for (int c, guard = 0; (c = agnbyte()) >= 0 && guard < 1000; guard++)
        s.push_back(static_cast<char>(c));
    return s;
}

struct ArrayCase {
    const char *name;
    int bin, eol, lo, hi;
    const char *out;
};

class SendArray : public ::testing::TestWithParam<ArrayCase> {};

TEST_P(SendArray, ElementsBecomeOneStream)
{
    const ArrayCase &c = GetParam();
    static char a[] = "a", b[] = "b", empty[] = "";
    // Element 0 lies below the ranges used. Element 2 is null inside the range, so text mode must
    // still give it an empty line. Element 4 lies beyond the dimension of 3 set below and must not
    // show up.
    static char *tab[] = {nullptr, a, nullptr, b, empty};
    const int slot = 2;
    int savdim = a_dim[slot];
    a_dim[slot] = 3;
    binary = c.bin;
    feol = c.eol;
    sndxin = slot;
    sndxlo = c.lo;
    sndxhi = c.hi;
    sndarray = tab;
    agnreset();
    EXPECT_EQ(drain(), std::string(c.out));
    EXPECT_EQ(sndarray, nullptr);   // used up
    EXPECT_EQ(agnbyte(), -1);
    a_dim[slot] = savdim;
    binary = 0;
    feol = 10;
}

// With feol 10 each element, the null one too, ends in LF; with feol 0 it ends in CR LF. Binary
// mode joins the elements with nothing between. A range of 3 to 99 is cut to 3..3 and gives "b",
// while 4 to 9 has nothing left.
INSTANTIATE_TEST_SUITE_P(
    Modes, SendArray,
    ::testing::Values(ArrayCase{"text_lf", 0, 10, 1, 3, "a\n\nb\n"},
                      ArrayCase{"text_crlf", 0, 0, 1, 3, "a\r\n\r\nb\r\n"},
                      ArrayCase{"binary", 1, 10, 1, 3, "ab"},
                      ArrayCase{"range_past_dimension", 0, 10, 4, 9, ""},
                      ArrayCase{"last_capped_by_dimension", 1, 10, 3, 99, "b"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ByteSources, StringSource)
{
    unsigned char e[] = "", s[] = "hi";
    memptr = e;
    EXPECT_EQ(qgetm(), -1);
    memptr = s;
    EXPECT_EQ(qgetm(), 'h');
    EXPECT_EQ(qgetm(), 'i');
    EXPECT_EQ(qgetm(), -1);
}

TEST(ByteSinks, QueryReplyKeepsItsFirst1024Bytes)
{
    query = 1;
    qbufn = 0;
    int savsrc = xcmdsrc;
    xcmdsrc = 1;   // from a command file: nothing is shown
    for (int i = 0; i < 1500; i++)
        EXPECT_EQ(puttrm(static_cast<char>('a' + i % 26)), 0);
    EXPECT_EQ(qbufn, QBUFSIZ);
    // The size is found by looking for a NUL, so this also proves that one stands right after the
    // last byte kept. The 476 bytes past 1024 are dropped, yet puttrm still reports 0 for them.
    EXPECT_EQ(std::string(querybuf).size(), static_cast<size_t>(QBUFSIZ));
    query = 0;
    xcmdsrc = savsrc;
}

TEST(ByteSinks, TranslatingSinkCountsExceptDuringFtpUploads)
{
    int saved = what;
    ffc = offc = 0;
    what = 4;
    EXPECT_EQ(pnbyte('x', putnowhere), 1);
    EXPECT_EQ(ffc, 1);
    EXPECT_EQ(offc, 1);
    what = 128 | 2;
    EXPECT_EQ(pnbyte('x', putnowhere), 1);
    // The byte still reaches the sink, whose 1 is returned, but ffc stays at the 1 left by the
    // first call.
    EXPECT_EQ(ffc, 1);
    what = saved;
}

} // namespace
