// The word splitter's sets, groups, escapes and modes, and the shell sort.
#include "core/limits.h"
#include "core/strings.h"
#include <gtest/gtest.h>
#include <iterator>
#include <random>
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

// The insertion Shell sort as first written: each taken element walks down its chain
// past every element it may pass. Kept as the model whose results the sort must give.
void walksort(std::vector<char *> &a, std::vector<char *> *par, int col, int desc, int mode)
{
    auto key = [col](const char *s) -> const char * {
        if (!s)
            return "";
        for (int i = 0; i < col; i++)
            if (!s[i])
                return "";
        return s + col;
    };
    auto cmp = [mode](const char *k1, const char *k2) {
        if (mode == 2) {
            if (!isfloat(k1, 1))
                return -1;
            double v1 = floatval;
            if (!isfloat(k2, 1))
                return -1;
            return v1 > floatval ? 1 : -1;
        }
        return qzstrcmp(k1, k2, -1, mode);
    };
    int n = (int)a.size();
    for (int d = n / 2; d > 0; d /= 2)
        for (int j = 0; j < n - d; j++) {
            char *take = a[(size_t)(j + d)];
            char *ptake = par ? (*par)[(size_t)(j + d)] : nullptr;
            int i = j;
            for (; i >= 0; i -= d) {
                int r = cmp(key(a[(size_t)i]), key(take));
                if (desc ? r > 0 : r < 0)
                    break;
                a[(size_t)(i + d)] = a[(size_t)i];
                if (par)
                    (*par)[(size_t)(i + d)] = (*par)[(size_t)i];
            }
            a[(size_t)(i + d)] = take;
            if (par)
                (*par)[(size_t)(i + d)] = ptake;
        }
}

// Random arrays full of equal keys (and, for the numeric mode, keys that are no number,
// numbers written differently and null entries), every mode, direction and column:
// the order of equal elements and of the array carried along is the walk's order.
TEST(CoreSort, EqualElementsEndWhereTheWalkLeavesThem)
{
    static const char *const pool[] = {"a",   "A",  "b",   "B",  "ab",  "aB", "",    "10",
                                       "9",   "9.0", "-3", "x1", "y1",  "2x", "1e5", "+9",
                                       "0",   "-0", " 7",  ".5", "zz",  "Zz", "10a", "-"};
    std::mt19937 rng(20270101);
    for (int round = 0; round < 600; round++) {
        int n = (int)(rng() % 90) + 2;
        int spread = (int)(rng() % 6) + 1;   // few distinct keys: many equal ones
        int mode = round % 3, desc = (round / 3) % 2, col = (round / 6) % 3 == 2 ? 1 : 0;
        bool withpar = (round / 12) % 2 == 0;
        std::vector<std::string> store;
        store.reserve((size_t)n * 2);
        std::vector<char *> a, p;
        size_t base = rng() % (std::size(pool) - (size_t)spread);
        for (int i = 0; i < n; i++) {
            if (rng() % 23 == 0) {
                a.push_back(nullptr);
            } else {
                store.push_back(pool[base + rng() % (size_t)spread]);
                a.push_back(store.back().data());
            }
            store.push_back("#" + std::to_string(i));
            p.push_back(store.back().data());
        }
        std::vector<char *> ma = a, mp = p;
        walksort(ma, withpar ? &mp : nullptr, col, desc, mode);
        sh_sort(a.data(), withpar ? p.data() : nullptr, n, col, desc, mode);
        SCOPED_TRACE("round " + std::to_string(round) + " mode " + std::to_string(mode) +
                     " desc " + std::to_string(desc) + " col " + std::to_string(col));
        ASSERT_EQ(a, ma);   // the same pointers: equal texts in the walk's order
        if (withpar) {
            ASSERT_EQ(p, mp);
        }
    }
}

}  // namespace
