// Bounded copies and joins, searching and comparing, layout, names and owned strings.
#include "core/strings.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Calls the string routines with fixed input and compares results, return values and the bytes
// left in the buffers with literals. Most tests walk a table of Case rows and stream the input
// into the failure message, so a failing row can be told from the others. Elsewhere one buffer
// passes from call to call, and each expectation rests on what the call before it left, so those
// statements can't be reordered. The globals dblquo and makestrlen are the state shared with the
// code under test.
TEST(CoreStrings, CopyIsBoundedAndCounts)
{
    // n is the whole size of the destination with its NUL, and ret counts the characters stored,
    // not the source's length: "abcdef" into 4 bytes gives 3.
    struct Case { const char *src; int n; const char *want; int ret; };
    const Case cases[] = {
        {"abc", 1, "", 0},        // room for the NUL only
        {"abc", 4, "abc", 3},     // exactly n-1 long: whole
        {"abcdef", 4, "abc", 3},  // longer: cut at n-1
        {nullptr, 8, "", 0},      // null source empties
    };
    for (const Case &c : cases) {
        char buf[16];
        // The filler makes a missing NUL show: a copy that left the buffer alone for a null source
        // would not compare equal to "".
        memset(buf, 'x', sizeof buf);
        EXPECT_EQ(qzstrncpy(buf, c.src, c.n), c.ret) << c.n;
        EXPECT_STREQ(buf, c.want);
    }
    // Two plain characters with no NUL, so the result is checked by byte and not as a string.
    char guard[2] = {'q', 'q'};
    EXPECT_EQ(qzstrncpy(guard, "abc", 0), 0);
    EXPECT_EQ(guard[0], 'q');   // a zero-sized destination is never written
    EXPECT_EQ(qzstrncpy(nullptr, "abc", 4), 0);
}

TEST(CoreStrings, ConcatAppendsWithinTheWholeSize)
{
    // The size is that of the whole buffer, not of the room left: 3 of 8 bytes are used and one is
    // kept for the NUL, so 4 characters go in and the h is dropped. The return value counts only
    // what was appended.
    char buf[8] = "abc";
    EXPECT_EQ(qzstrncat(buf, "defgh", sizeof buf), 4);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(qzstrncat(buf, "x", sizeof buf), 0);   // already full
    EXPECT_STREQ(buf, "abcdefg");
    // A null source empties the destination instead of appending nothing.
    EXPECT_EQ(qzstrncat(buf, nullptr, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    // A destination with no NUL inside its size is not read past the size.
    char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(qzstrncat(full, "x", 4), 0);
}

TEST(CoreStrings, MakmsgReportsTruncationAsNegative)
{
    // Ten bytes hold nine characters: "abc" and "defgh" make eight, so only the i of "ijk" goes
    // in. The size of the result is still the stored length; the minus sign alone tells of the
    // loss.
    char buf[10];
    EXPECT_EQ(qzmakmsg(buf, 10, "abc", "defgh", "ijk", nullptr), -9);
    EXPECT_STREQ(buf, "abcdefghi");
    // A null piece is skipped and does not end the list, so "cd" after it is still joined.
    EXPECT_EQ(qzmakmsg(buf, 10, "ab", nullptr, "cd", ""), 4);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(qzmakmsg(buf, 10, "abcdefghi", "x", nullptr, nullptr), -9);   // nothing of x fits
    EXPECT_STREQ(buf, "abcdefghi");
    char big[64];
    // Nine one-digit and three two-digit pieces make 15 characters, which fit, so the result is
    // positive.
    EXPECT_EQ(qzmakxmsg(big, 64, "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"), 15);
    EXPECT_STREQ(big, "123456789101112");
    // A cut that falls exactly between two pieces is reported too: "abcd" fills the 5 bytes and
    // "ef" is lost whole.
    EXPECT_EQ(qzmakxmsg(big, 5, "ab", "cd", "ef", nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr), -4);
    EXPECT_STREQ(big, "abcd");
}

TEST(CoreStrings, WholeOrNothingCopiesForNames)
{
    char buf[6] = "old";
    EXPECT_TRUE(qzcopyfit(buf, "abcde", sizeof buf));
    EXPECT_STREQ(buf, "abcde");
    // A failed copy must also clear the "abcde" of the call before, or a caller could take the old
    // name for the new one.
    EXPECT_FALSE(qzcopyfit(buf, "abcdef", sizeof buf));   // never "abcde" for "abcdef"
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(qzcopyfit(buf, nullptr, sizeof buf));
    // "ab/cd" with its NUL takes exactly the 6 bytes, and the null piece in the middle adds
    // nothing. "ab/cde" below needs 7 and is refused.
    EXPECT_TRUE(qzjoinfit(buf, sizeof buf, "ab", "/", nullptr, "cd"));
    EXPECT_STREQ(buf, "ab/cd");
    EXPECT_FALSE(qzjoinfit(buf, sizeof buf, "ab", "/", "cde", nullptr));
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(qzjoinfit(buf, 1, "a", nullptr, nullptr, nullptr));
}

TEST(CoreStrings, CharacterSearches)
{
    const char *s = "a/b/c";
    EXPECT_EQ(qzstrchr(s, '/'), s + 1);
    // The forward search finds the terminator when asked for 0. The backward one below returns
    // null for it, unlike the C library's strrchr.
    EXPECT_EQ(qzstrchr(s, 0), s + 5);
    EXPECT_EQ(qzstrchr(nullptr, 'a'), nullptr);
    EXPECT_EQ(qzstrrchr(s, '/'), s + 3);
    EXPECT_EQ(qzstrrchr(s, 0), nullptr);
    EXPECT_EQ(qzstrrchr("", 'a'), nullptr);
    // The earliest place in s counts, not the order of the set: b at offset 2 wins over c at
    // offset 4.
    EXPECT_EQ(qzstrpbrk(s, "cb"), s + 2);
    EXPECT_EQ(qzstrpbrk(s, ""), nullptr);
    EXPECT_EQ(qzstrpbrk(s, "xyz"), nullptr);
    // The last byte comes back unsigned, 233 and not a negative value where char is signed.
    EXPECT_EQ(qzrchar("ab\xe9"), 0xe9);
    EXPECT_EQ(qzrchar(""), 0);
    // Counts the leading characters that agree without regard to case: h, e and l match, then l
    // meets P.
    EXPECT_EQ(qzstrpre("HELlo", "helP"), 3);
    EXPECT_EQ(qzstrpre(nullptr, "x"), 0);
}

TEST(CoreStrings, Compare)
{
    // n limits the characters compared, with -1 for no limit, and cs 1 tells upper from lower
    // case. The result must be exactly -1, 0 or 1, not just of the right sign.
    struct Case { const char *a, *b; int n, cs, want; };
    const Case cases[] = {
        {"abc", "ABD", 2, 0, 0},
        {"abc", "ABD", 3, 0, -1},
        {"abc", "ABD", 1, 1, 1},     // lower-case a sorts after upper-case A
        {"abc", "xyz", 0, 1, 0},     // n = 0 compares nothing
        {"abc", "abcd", -1, 1, -1},  // the string that ends first is the lesser
        {"abcd", "abc", 10, 1, 1},
        {nullptr, "", -1, 1, 0},     // null counts as empty
        {"", "a", -1, 1, -1},
        {"\xe9", "a", -1, 1, 1},     // unsigned byte order
        {"same", "same", -1, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qzstrcmp(c.a, c.b, c.n, c.cs), c.want)
            << (c.a ? c.a : "null") << " " << c.b << " " << c.n;
}

// Every pair of a set of short words, both ways, against the C library's compares
// (the tests run in the C locale).
TEST(CoreStrings, CompareAgreesWithTheCLibrary)
{
    // The characters [, _ and ` lie between Z and a in ASCII, so they show which way case is
    // folded: _ (95) sorts before a (97) but after A (65), and strncasecmp folds to lower case.
    // The bytes E9 and C9 must stay different, since the C locale does not pair them.
    const char *words[] = {"", "a", "A", "b", "B", "ab", "aB", "Ab", "AB", "abc", "abD",
                           "ABd", "a\xe9", "a\xc9", "[", "_", "`", "z~", "Z^"};
    // The library promises only the sign of its result, so that is reduced to -1, 0 or 1 first.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const char *a : words) {
        for (const char *b : words) {
            for (int n : {-1, 0, 1, 2, 3}) {
                size_t lim = n < 0 ? (size_t)-1 : (size_t)n;
                EXPECT_EQ(qzstrcmp(a, b, n, 0), sign(strncasecmp(a, b, lim)))
                    << "[" << a << "] [" << b << "] " << n;
                EXPECT_EQ(qzstrcmp(a, b, n, 1), sign(std::strncmp(a, b, lim)))
                    << "[" << a << "] [" << b << "] " << n;
            }
        }
    }
}

TEST(CoreStrings, IndexForwardAndBackward)
{
    // t is an offset counted from 0, but the result counts from 1, with 0 for not found. With r
    // set the search runs leftwards and t counts back from the last candidate: for "b" in "abcb",
    // t = 1 skips the b in column 4 and finds the one in column 2.
    struct Case { const char *what, *where; int t, r, cs, want; };
    const Case cases[] = {
        {"b", "abcb", 0, 1, 1, 4},
        {"b", "abcb", 1, 1, 1, 2},
        {"b", "abcb", 0, 0, 1, 2},
        {"b", "abcb", 2, 0, 1, 4},   // start column 2
        {"b", "abcb", 4, 0, 1, 0},   // past the last candidate
        {"b", "abcb", -1, 0, 1, 4},  // negative start: the last column
        {"B", "abcb", 0, 0, 1, 0},
        {"B", "abcb", 0, 0, 0, 2},
        {"abcde", "abc", 0, 0, 1, 0},
        {"", "abc", 1, 0, 1, 2},     // empty: found at the first candidate
        {nullptr, "abc", 0, 0, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qzindex(c.what, c.where, c.t, c.r, c.cs), c.want)
            << (c.what ? c.what : "null") << " t=" << c.t << " r=" << c.r;
    const char *s = "hello world";
    EXPECT_EQ(qzstrstr(s, "o w"), s + 4);
    EXPECT_EQ(qzstrstr(s, "O"), nullptr);
}

TEST(CoreStrings, CaseAndJustification)
{
    // The return value is the length of the string, not the number of letters changed.
    char s[] = "Mixed 1x";
    EXPECT_EQ(qzupper(s), 8);
    EXPECT_STREQ(s, "MIXED 1X");
    EXPECT_EQ(qzlower(s), 8);
    EXPECT_STREQ(s, "mixed 1x");
    EXPECT_EQ(qzupper(nullptr), 0);

    // The field is never terminated, so the checks take a fixed number of bytes. The byte just
    // past the width must keep its z.
    char f[8];
    memset(f, 'z', sizeof f);
    rset(f, "ab", 5, '.');
    EXPECT_EQ(std::string(f, 6), "...abz");   // no NUL written
    lset(f, "ab", 5, ' ');
    EXPECT_EQ(std::string(f, 6), "ab   z");
    lset(f, "abcdefg", 3, ' ');
    EXPECT_EQ(std::string(f, 6), "abc  z");
    // Text too long for the field loses its right end here as well, so right justification still
    // gives "abc" and not "efg".
    rset(f, "abcdefg", 3, ' ');
    EXPECT_EQ(std::string(f, 6), "abc  z");
    // A null source fills the whole width with the pad character. The c behind it is left from the
    // call before.
    rset(f, nullptr, 2, '0');
    EXPECT_EQ(std::string(f, 3), "00c");
}

TEST(CoreStrings, Untabify)
{
    // Tab stops are 8 columns apart: after a in column 0 the tab gives 7 blanks. Two leading tabs
    // below give 16, and x makes 17.
    char d[20];
    EXPECT_EQ(untabify("a\tb", d, 20), 0);
    EXPECT_STREQ(d, "a       b");
    EXPECT_EQ(untabify("\t\tx", d, 20), 0);
    EXPECT_EQ(strlen(d), 17u);
    char small[6];
    // A character that does not fit gives -1, but the part that fits is stored and terminated.
    EXPECT_EQ(untabify("abcdefg", small, 6), -1);
    EXPECT_STREQ(small, "abcde");
    EXPECT_EQ(untabify("ab\t", small, 6), 0);   // the tab gives only the blanks that fit
    EXPECT_STREQ(small, "ab   ");
}

TEST(CoreStrings, DquoteAndBrstrip)
{
    // The size includes the NUL: "{a b}" needs 6 bytes, so at 5 the old length 3 comes back. The
    // last argument picks braces (1) or doublequotes (0).
    char s[8] = "a b";
    EXPECT_EQ(dquote(s, 5, 1), 3);   // would not fit: left alone
    EXPECT_STREQ(s, "a b");
    EXPECT_EQ(dquote(s, 6, 1), 5);
    EXPECT_STREQ(s, "{a b}");
    char q[8] = "a b";
    EXPECT_EQ(dquote(q, 8, 0), 5);
    EXPECT_STREQ(q, "\"a b\"");
    char nb[8] = "ab";
    EXPECT_EQ(dquote(nb, 8, 0), 4);   // no blank: untouched, length + 2 all the same
    EXPECT_STREQ(nb, "ab");
    EXPECT_EQ(dquote(nullptr, 8, 0), 0);

    // Only the first and last characters decide: "{a}b}" loses its outer pair although the inner
    // braces don't balance. They must be two separate characters of one kind, so "{" alone and a
    // brace closed by a doublequote stay.
    struct Case { const char *in; int dq; const char *want; };
    const Case cases[] = {
        {"{a}b}", 1, "a}b"},
        {"{a\\}", 1, "{a\\}"},      // escaped closer
        {"\"ab\"", 1, "ab"},
        {"\"ab\"", 0, "\"ab\""},
        {"{{x}}", 1, "{x}"},        // one level only
        {"{", 1, "{"},
        {"{}", 1, ""},
        {"{ab\"", 1, "{ab\""},
    };
    // brstrip depends on this global, which each row sets. The loop uses EXPECT, since a failing
    // ASSERT would return before the old value is put back.
    int saved = dblquo;
    for (const Case &c : cases) {
        dblquo = c.dq;
        char buf[16];
        qzstrncpy(buf, c.in, sizeof buf);
        EXPECT_STREQ(brstrip(buf), c.want) << c.in;
    }
    dblquo = saved;
    EXPECT_STREQ(brstrip(nullptr), "");
}

TEST(CoreStrings, Names)
{
    struct Case { int c; const char *want; };
    const Case cases[] = {
        {0, "NUL"}, {9, "HT"}, {31, "US"}, {127, "DEL"}, {128, "XXX"}, {130, "BPH"},
        {155, "CSI"}, {160, "NBS"}, {173, "SHY"}, {'A', "A"}, {161, "\xa1"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(chartostr(c.c), c.want) << c.c;
    EXPECT_STREQ(parnam(0), "none");
    EXPECT_STREQ(parnam('e'), "even");
    EXPECT_STREQ(parnam(0x100 | 'o'), "odd");   // only the low 8 bits count
    EXPECT_STREQ(parnam('m'), "mark");
    EXPECT_STREQ(parnam('s'), "space");
    EXPECT_STREQ(parnam('x'), "invalid");
}

TEST(CoreStrings, VisibleShowsControlsAndKeepsCharacters)
{
    // in is a std::string because the last row holds a NUL byte. Controls show as ^ and the byte
    // with bit 64 flipped (27 gives [, 127 gives ?), and bytes 128 to 159 as octal. An invalid
    // UTF-8 sequence is judged byte by byte, so C0 stays while 9B becomes \233. Some literals are
    // split because a hex escape would swallow a following 6 or e.
    struct Case { std::string in; const char *want; };
    const Case cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"\x1b]0;T\x07", "^[]0;T^G"},                        // window title
        {"\x1b]52;c;aGk=\x07", "^[]52;c;aGk=^G"},            // clipboard
        {"\x1b[6n", "^[[6n"},                                 // cursor report
        {"a\x9b" "6n", "a\\2336n"},                           // stray C1 byte
        {"a\xc2\x9b" "6n", "a\\302\\2336n"},                  // C1 as a UTF-8 character
        {"gr\xc3\xbc\xc3\x9f" "e", "gr\xc3\xbc\xc3\x9f" "e"}, // multibyte stays
        {"\xe2\x82\xac \xf0\x9f\x98\x80", "\xe2\x82\xac \xf0\x9f\x98\x80"},
        {"caf\xe9", "caf\xe9"},                               // an 8-bit Latin-1 letter stays
        {"\xc0\x9b", "\xc0\\233"},                            // overlong: not a character
        {"\xe0\x80\x9b", "\xe0\\200\\233"},
        {"\xed\xa0\x80", "\xed\xa0\\200"},                    // surrogate
        {"\xc3", "\xc3"},                                     // cut short at the end
        {"\xc3\x1b[2J", "\xc3^[[2J"},
        {std::string("a\0b\r\n\t\x7f", 7), "a^@b^M^J^I^?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(visible(c.in), c.want) << c.want;
    EXPECT_EQ(visible(static_cast<const char *>(nullptr)), "");
}

TEST(CoreStrings, MakestrOwnsItsCopy)
{
    char *p = nullptr;
    makestr(&p, "hello");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "hello");
    EXPECT_EQ(makestrlen, 5);
    // The unchanged address shows that no new copy was made.
    char *same = p;
    makestr(&p, p);   // its own value: nothing happens
    EXPECT_EQ(p, same);
    // The source lies in the block being replaced, so it must be copied before that block is given
    // up.
    makestr(&p, p + 2);   // from inside the old copy
    EXPECT_STREQ(p, "llo");
    // An empty text is still an owned string, distinct from null.
    makestr(&p, "");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "");
    EXPECT_EQ(makestrlen, 0);
    // Given null, xmakestr still leaves a usable pointer, where makestr below clears it.
    xmakestr(&p, nullptr);
    ASSERT_NE(p, nullptr);
    makestr(&p, nullptr);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(makestrlen, 0);
}

// Eight owned slots that start out null. The destructor releases them with free, so whatever fills
// a slot must come from malloc or its kin.
struct List {
    char *slot[8] = {};
    ~List() { for (char *s : slot) free(s); }
    // A null slot is written as "0|" and an empty string as "|", so the two can be told apart.
    std::string dump() const
    {
        std::string r;
        for (char *s : slot)
            r += s ? std::string(s) + "|" : std::string("0|");
        return r;
    }
};

TEST(CoreStrings, MakelistReadsBraceGroups)
{
    // An outer pair goes whenever the text starts with { and ends with }, which is why "{a} {b}
    // rest" keeps its groups and "{a}{b}" becomes one item. Inner braces and the backslash before
    // an escaped one stay in the item.
    struct Case { const char *in; const char *want; };
    const Case cases[] = {
        {"{{./.readme}{README.TXT}{READ.ME}}", "./.readme|README.TXT|READ.ME|0|0|0|0|0|"},
        {"{a} {b} rest", "a|b|rest|0|0|0|0|0|"},
        {"single", "single|0|0|0|0|0|0|0|"},
        {"{x{y}z} {\\}w} end", "x{y}z|\\}w|end|0|0|0|0|0|"},
        {"{a}{b}", "a}{b|0|0|0|0|0|0|0|"},   // the outer pair is stripped first
        {"{a} {b", "a|b|0|0|0|0|0|0|"},
        {"{{1}{2}{3}{4}{5}{6}{7}{8}{9}}", "1|2|3|4|5|6|7|8|"},   // stops when the list is full
    };
    for (const Case &c : cases) {
        List l;
        makelist(c.in, l.slot, 8);
        EXPECT_EQ(l.dump(), c.want) << c.in;
    }
}

TEST(CoreStrings, MakelistLeavesNothingStale)
{
    // One list is refilled by each form of input: groups, a single word and an empty string. Each
    // call must null the slots it does not fill, or b and c would remain behind x.
    List l;
    makelist("{{a}{b}{c}}", l.slot, 8);
    makelist("{{x}}", l.slot, 8);
    EXPECT_EQ(l.dump(), "x|0|0|0|0|0|0|0|");
    makelist("{{a}{b}{c}}", l.slot, 8);
    makelist("one", l.slot, 8);
    EXPECT_EQ(l.dump(), "one|0|0|0|0|0|0|0|");
    makelist("", l.slot, 8);
    EXPECT_EQ(l.dump(), "0|0|0|0|0|0|0|0|");
}

}  // namespace
