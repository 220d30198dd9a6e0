// ARRAY SORT over real array slots, each order checked against Python's own sort of
// the same elements, with ranges, a key column, a parallel array and the refusals.
#include "settings/set.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Sorts real array slots with dosort and compares the result with what a Python process makes of
// the same strings. The fixture declares the arrays, puts a command line into the parser's buffer,
// runs the sort and reads the slots back, so parsing of switches and ranges is tested along with
// the ordering. Arrays and the case setting are global, hence the reset before and after each
// test. The refusal tests also check that no element of the first array has moved.
const std::vector<std::string> words = {"pear", "Apple", "fig", "banana", "Cherry",
                                        "10a", "9bb", "date", "Elder", "grape"};
// Python's float can't read "1e2x", so the numeric tests use the first eight elements and leave
// the last two out.
const std::vector<std::string> numbers = {"10", "9", "-3", "2.5", "100", "0", "77", "8", "1e2x", "11"};

// Python's sorted() of the lines, with the given key and order, one result per line.
std::vector<std::string> pysorted(const std::vector<std::string> &v, const std::string &key,
                                  bool reverse)
{
    // mkstemp writes the chosen name over the six X's, so this has to be a writable array and not
    // a pointer to a literal.
    char path[] = "/tmp/qzsortXXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    FILE *f = fdopen(fd, "w");
    for (auto &s : v)
        fprintf(f, "%s\n", s.c_str());
    fclose(f);
    // The file ends with a newline, so split yields an empty last piece, which [:-1] drops. The
    // key is pasted into a single-quoted shell word and must not contain a single quote itself.
    std::string cmd = "python3 -c 'import sys\nl=open(sys.argv[1]).read().split(\"\\n\")[:-1]\n"
                      "print(\"\\n\".join(sorted(l,key=" + key + ",reverse=" +
                      (reverse ? "True" : "False") + ")))' " + path;
    FILE *p = popen(cmd.c_str(), "r");
    std::vector<std::string> out;
    char line[256];
    while (p && fgets(line, sizeof line, p)) {
        line[strcspn(line, "\n")] = 0;
        out.emplace_back(line);
    }
    if (p)
        pclose(p);
    unlink(path);
    return out;
}

class ArraySort : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(cmsetup(), 0);
        cmdlvl = 0;
        // The orders without /case expect case to be ignored, so a value left behind by another
        // test must not remain here.
        inpcas[0] = 0;
    }
    void TearDown() override
    {
        dclarray('a', 0);
        dclarray('b', 0);
    }
    // Declares \&x[] with the values at 1..n and a marker at 0.
    void fill(char x, const std::vector<std::string> &v)
    {
        ASSERT_GE(dclarray(x, (int)v.size()), 0);
        // The slot of array a is 2 and that of b is 3; get uses the same mapping.
        int s = x - 'a' + 2;
        makestr(&a_ptr[s][0], "zero");
        for (size_t i = 0; i < v.size(); i++)
            makestr(&a_ptr[s][i + 1], v[i].c_str());
    }
    std::vector<std::string> get(char x, int lo, int hi)
    {
        std::vector<std::string> r;
        int s = x - 'a' + 2;
        // An element that was never set is a null pointer, which std::string can't be built from,
        // so it is read as empty.
        for (int i = lo; i <= hi; i++)
            r.emplace_back(a_ptr[s][i] ? a_ptr[s][i] : "");
        return r;
    }
    int run(const std::string &args, std::string *out = nullptr)
    {
        cmini(0);
        std::string t = args + "\r";
        // The carriage return ends the command as if it had been typed, and size() + 1 copies the
        // closing NUL as well.
        std::memcpy(cmdbuf, t.data(), t.size() + 1);
        cmres();
        testing::internal::CaptureStdout();
        int rc = dosort();
        fflush(stdout);
        std::string o = testing::internal::GetCapturedStdout();
        if (out)
            *out = o;
        return rc;
    }
};

struct Order {
    const char *name;
    const char *args;
    const char *pykey;
    bool reverse;
    bool numeric;
};
// gtest finds this by argument lookup and prints the row's name; without it a failing parameter
// would be shown as raw bytes.
void PrintTo(const Order &o, std::ostream *os) { *os << o.name; }

class SortOrders : public ArraySort, public testing::WithParamInterface<Order> {};

TEST_P(SortOrders, AgreesWithPython)
{
    const Order &o = GetParam();
    const auto &v = o.numeric ? numbers : words;
    std::vector<std::string> in = v;
    if (o.numeric)
        in.pop_back(), in.pop_back();   // numbers Python can read
    fill('a', in);
    ASSERT_EQ(run(std::string(o.args) + " a"), 1);
    EXPECT_EQ(get('a', 1, (int)in.size()), pysorted(in, o.pykey, o.reverse)) << o.args;
    // Element 0 is outside the default range, so the marker has to stay in place.
    EXPECT_EQ(get('a', 0, 0)[0], "zero");
}

// Each row pairs the switches with the Python key that means the same. Key columns count from 1,
// so /key:3 corresponds to s[2:], and "10a" is ordered by its "a".
const Order orders[] = {
    {"TextIgnoringCase", "", "str.lower", false, false},
    {"TextWithCase", "/case:on", "lambda s: s", false, false},
    {"CaseAloneMeansOn", "/case", "lambda s: s", false, false},
    {"Reverse", "/reverse /case:off", "str.lower", true, false},
    {"KeyColumn", "/key:3", "lambda s: s[2:].lower()", false, false},
    {"Numeric", "/numeric", "float", false, true},
    {"NumericReverse", "/numeric /reverse", "float", true, true},
};

// The row names become test names, so they may hold just letters, digits and underscores and must
// differ from each other.
INSTANTIATE_TEST_SUITE_P(ArraySort, SortOrders, testing::ValuesIn(orders),
                         [](const testing::TestParamInfo<Order> &i) { return std::string(i.param.name); });

TEST_F(ArraySort, RangeSortsOnlyItsElements)
{
    fill('a', words);
    // Elements 3 to 5 are fig, banana and Cherry, and become banana, Cherry and fig.
    ASSERT_EQ(run("/range:3:5 a"), 1);
    std::vector<std::string> mid(words.begin() + 2, words.begin() + 5);
    EXPECT_EQ(get('a', 3, 5), pysorted(mid, "str.lower", false));
    EXPECT_EQ(get('a', 1, 2), std::vector<std::string>(words.begin(), words.begin() + 2));
    EXPECT_EQ(get('a', 6, 10), std::vector<std::string>(words.begin() + 5, words.end()));
}

TEST_F(ArraySort, BracketRangeAndParallelArrayStayPaired)
{
    fill('a', words);
    std::vector<std::string> tags;
    for (size_t i = 0; i < words.size(); i++)
        tags.push_back("t" + words[i]);
    fill('b', tags);
    // Array b is moved along with a and not compared. Since each tag is "t" plus its word, a pair
    // that comes apart shows up at once.
    ASSERT_EQ(run("a[2:9] b"), 1);
    auto a = get('a', 1, 10), b = get('b', 1, 10);
    for (size_t i = 0; i < a.size(); i++)
        EXPECT_EQ("t" + a[i], b[i]);
    std::vector<std::string> mid(words.begin() + 1, words.begin() + 9);
    EXPECT_EQ(get('a', 2, 9), pysorted(mid, "str.lower", false));
}

TEST_F(ArraySort, SameArrayTwiceIsSortedOnce)
{
    fill('a', numbers);
    // If the second a were treated as a parallel array, every exchange would be made twice and so
    // undone.
    ASSERT_EQ(run("/numeric /range:1:8 a a"), 1);
    std::vector<std::string> head(numbers.begin(), numbers.begin() + 8);
    EXPECT_EQ(get('a', 1, 8), pysorted(head, "float", false));
}

struct Refusal {
    const char *name;
    const char *args;
    const char *message;
};
void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class SortRefusals : public ArraySort, public testing::WithParamInterface<Refusal> {};

TEST_P(SortRefusals, MessageAndNothingMoves)
{
    const Refusal &r = GetParam();
    fill('a', words);
    // Two elements against the ten of a, which the SecondTooSmall row needs.
    fill('b', {"x", "y"});
    std::string out;
    EXPECT_EQ(run(r.args, &out), CM_FAILED);
    EXPECT_EQ(out, r.message);
    EXPECT_EQ(get('a', 1, 10), words);
}

// Array c is not declared by the test, as the Undeclared row requires. The other rows fail in the
// switches, the range or the array arguments.
const Refusal refusals[] = {
    {"BadRange", "/range:5:3 a", "?Bad range: 5:3\n"},
    {"RangePastDimension", "/range:1:99 a", "?range 1:99 exceeds array dimension 10\n"},
    {"ReverseTakesNoValue", "/reverse:x a", "?This switch does not take arguments\n"},
    {"NoArray", "/numeric", "?Array name required\n"},
    {"Undeclared", "c", "?Array not declared: c\n"},
    {"SecondTooSmall", "a b", "?Array b smaller than a\n"},
    {"RangeNotNumeric", "/range:x:3 a", "?Not numeric: x\n"},
};

INSTANTIATE_TEST_SUITE_P(ArraySort, SortRefusals, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

}  // namespace
