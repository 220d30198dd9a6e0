// The word splitter's sets, groups, escapes and modes, and the shell sort.
#include "core/limits.h"
#include "core/strings.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// All words of a split, or the count as a marker when it is not positive.
std::vector<std::string> words(const char *text, const char *brk, const char *incl, int group,
                               int quote = 0, int emptyf = 0)
{
    qz_split *r = qzsplit(1, 0, text, brk, incl, group, quote, emptyf);
    std::vector<std::string> w;
    if (r->count <= 0)
        return {"#" + std::to_string(r->count)};
    for (int i = 1; i <= r->count; i++)
        w.push_back(r->words[i] ? r->words[i] : "(null)");
    return w;
}

using W = std::vector<std::string>;

TEST(CoreSplit, BreaksAndEmptyFields)
{
    EXPECT_EQ(words("one two  three", nullptr, nullptr, 0), (W{"one", "two", "three"}));
    EXPECT_EQ(words("one,two,,three", ",", nullptr, 0, 0, 1), (W{"one", "two", "", "three"}));
    EXPECT_EQ(words("one,two,,three", ",", nullptr, 0), (W{"one", "two", "three"}));
    EXPECT_EQ(words("a,", ",", nullptr, 0, 0, 1), (W{"a", ""}));
    // A quoted field ends at the separator after it, as a plain one does.
    EXPECT_EQ(words("a,\"b,c\",d", ",", nullptr, 1, 0, 1), (W{"a", "b,c", "d"}));
    EXPECT_EQ(words("\"x\",,y", ",", nullptr, 1, 0, 1), (W{"x", "", "y"}));
    EXPECT_EQ(words("a,\"b\"", ",", nullptr, 1, 0, 1), (W{"a", "b"}));
    EXPECT_EQ(words("\"b\"x,,y", ",", nullptr, 1, 0, 1), (W{"b", "x", "", "y"}));
    EXPECT_EQ(words("a-b.c_d", nullptr, nullptr, 0), (W{"a", "b", "c", "d"}));
    EXPECT_EQ(words("a-b.c_d", nullptr, "._", 0), (W{"a", "b.c_d"}));
    EXPECT_EQ(words("a\tb c", " ", nullptr, 0), (W{"a", "b", "c"}));   // controls always break
    EXPECT_EQ(words("a\tb c", " ", "\t", 0), (W{"a\tb", "c"}));
    EXPECT_EQ(words("", nullptr, nullptr, 0), (W{"#0"}));
    EXPECT_EQ(words(nullptr, nullptr, nullptr, 0), (W{"#0"}));
    EXPECT_EQ(words("   ", nullptr, nullptr, 0), (W{"#0"}));
}

TEST(CoreSplit, GroupsAndEscapes)
{
    const char *text = "a \"b c\" {d {e}} f";
    EXPECT_EQ(words(text, nullptr, nullptr, 63), (W{"a", "b c", "d {e}", "f"}));
    EXPECT_EQ(words(text, nullptr, nullptr, -1), (W{"a", "b c", "d {e}", "f"}));
    EXPECT_EQ(words(text, nullptr, nullptr, 0), (W{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(words("x\\ y", nullptr, nullptr, 0), (W{"x y"}));
    EXPECT_EQ(words("ab(cd)", nullptr, nullptr, 8), (W{"ab", "cd"}));
    EXPECT_EQ(words("(a {b) c} d) e", " ", nullptr, 63), (W{"a {b) c} d", "e"}));
    EXPECT_EQ(words("(a \"b) c", " ", nullptr, 63), (W{"a \"b", "c"}));   // quotes do not nest
    EXPECT_EQ(words("{a \\} b} c", " ", nullptr, 2), (W{"a } b", "c"}));
    EXPECT_EQ(words("<a [b]> 'c d'", " ", nullptr, 63), (W{"a [b]", "c d"}));
    // The S-expression reader's form: apostrophe as quote mark before a group.
    const char *sx = "\\%[]&$+-/=*^_@!{}<>|.#~'`:;?";
    EXPECT_EQ(words("setq a '(1 2 3) b", nullptr, sx, 8, '\''), (W{"setq", "a", "'(1 2 3)", "b"}));
    EXPECT_EQ(words("'x '(a (b)) y", nullptr, sx, 8, '\''), (W{"'x", "'(a (b))", "y"}));
}

TEST(CoreSplit, UnfinishedGroupAndSingleWord)
{
    const char *text = "one two {three four";
    EXPECT_EQ(words(text, nullptr, nullptr, 63), (W{"one", "two", "three four"}));
    qz_split *r = qzsplit(0, 3, text, nullptr, nullptr, 63, 0, 0);
    ASSERT_EQ(r->count, 1);
    EXPECT_STREQ(r->words[1], "three four");
    r = qzsplit(0, 2, "a b c", nullptr, nullptr, 0, 0, 0);
    ASSERT_EQ(r->count, 1);
    EXPECT_STREQ(r->words[1], "b");
    r = qzsplit(0, 5, "a b c", nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(r->count, 0);
    EXPECT_STREQ(r->words[1], "");
    EXPECT_EQ(qzsplit(0, 0, "a b c", nullptr, nullptr, 0, 0, 0)->count, 0);
}

TEST(CoreSplit, LimitsAndReuse)
{
    std::string many;
    for (int i = 0; i < QZ_MAXWORDS + 1; i++)
        many += "x ";
    qz_split *r = qzsplit(1, 0, many.c_str(), nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(r->count, -2);
    EXPECT_STREQ(r->words[QZ_MAXWORDS], "x");
    many.resize(many.size() - 2);   // exactly QZ_MAXWORDS
    EXPECT_EQ(qzsplit(1, 0, many.c_str(), nullptr, nullptr, 0, 0, 0)->count, QZ_MAXWORDS);

    std::string deep(64, '(');
    EXPECT_EQ(qzsplit(1, 0, deep.c_str(), nullptr, nullptr, 8, 0, 0)->count, -2);
    deep.resize(63);
    EXPECT_EQ(qzsplit(1, 0, deep.c_str(), nullptr, nullptr, 8, 0, 0)->count, 1);

    // A long word after short ones grows its slot; the next split ends where it should.
    std::string big(5000, 'w');
    EXPECT_EQ(words(("a " + big).c_str(), nullptr, nullptr, 0), (W{"a", big}));
    r = qzsplit(1, 0, "p q", nullptr, nullptr, 0, 0, 0);
    ASSERT_EQ(r->count, 2);
    EXPECT_STREQ(r->words[3], "");   // the slot after the last word is emptied
}

std::vector<std::string> sorted(std::vector<const char *> in, int desc, int mode, int col = 0,
                                std::vector<const char *> *par = nullptr)
{
    std::vector<char *> a, p;
    for (const char *s : in)
        a.push_back(const_cast<char *>(s));
    if (par)
        for (const char *s : *par)
            p.push_back(const_cast<char *>(s));
    sh_sort(a.data(), par ? p.data() : nullptr, (int)a.size(), col, desc, mode);
    std::vector<std::string> r;
    for (size_t i = 0; i < a.size(); i++)
        r.push_back(std::string(a[i] ? a[i] : "(null)") + (par ? std::string("/") + p[i] : ""));
    return r;
}

TEST(CoreSort, ModesAndDirections)
{
    EXPECT_EQ(sorted({"b", "A", "a"}, 0, 0), (W{"a", "A", "b"}));
    EXPECT_EQ(sorted({"b", "A", "a"}, 0, 1), (W{"A", "a", "b"}));
    EXPECT_EQ(sorted({"10", "9", "2"}, 0, 2), (W{"2", "9", "10"}));
    EXPECT_EQ(sorted({"10", "9", "2"}, 0, 1), (W{"10", "2", "9"}));
    EXPECT_EQ(sorted({"10", "9", "2"}, 1, 2), (W{"10", "9", "2"}));
    EXPECT_EQ(sorted({"x3", "y1", "z2"}, 0, 1, 1), (W{"y1", "z2", "x3"}));
    EXPECT_EQ(sorted({"b", nullptr, "a"}, 0, 1), (W{"(null)", "a", "b"}));
    std::vector<const char *> par = {"two", "one", "three"};
    EXPECT_EQ(sorted({"2", "1", "3"}, 0, 2, 0, &par), (W{"1/one", "2/two", "3/three"}));
    std::vector<const char *> big;
    for (const char *s : {"h", "c", "a", "g", "e", "b", "f", "d", "j", "i"})
        big.push_back(s);
    EXPECT_EQ(sorted(big, 1, 1), (W{"j", "i", "h", "g", "f", "e", "d", "c", "b", "a"}));
}

}  // namespace
