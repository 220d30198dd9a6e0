// Field parsers driven from the command buffer the way command-file and macro lines
// are: keyword, switch, word, text, number and confirmation fields, the word reader's
// field boundaries, and overlong or binary input.
#include "cmd/parser.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "settings/set.h"
#include "sys/timers.h"
#include "tests/support/harness.h"
#include "tests/unit/interp_fixture.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The values cmkey returns for the rows below. "c" and "connect" share XCON, so a test cannot tell
// from the result which of the two was matched.
enum { XSEND = 1, XSET, XSHOW, XSPACE, XSTAT, XCON, XCOPY, XHELP, XSECRET };

// Rows stand in alphabetical order. "c" is a hidden abbreviation that settles on connect, although
// copy begins with c too. send and set make "se" ambiguous, while "sen" is enough for send.
// statistics carries KW_NORECALL for the test of the recall mark.
constexpr kwentry cmds[] = {
    {"c", XCON, KW_HIDDEN | KW_ABBREV},
    {"connect", XCON, KW_CONNECT},
    {"copy", XCOPY, 0},
    {"help", XHELP, 0},
    {"secret", XSECRET, KW_TOPIC},
    {"send", XSEND, 0},
    {"set", XSET, 0},
    {"show", XSHOW, 0},
    {"space", XSPACE, 0},
    {"statistics", XSTAT, KW_NORECALL},
};
constexpr int ncmds = (int)(sizeof(cmds) / sizeof(cmds[0]));

enum { SW_BINARY = 1, SW_TEXT, SW_PROTO };
// /protocol has KW_ARG, so a value may follow its colon. The tests pass the row count as a plain
// 3, which must change with this table.
constexpr kwentry switches[] = {
    {"/binary", SW_BINARY, 0},
    {"/protocol", SW_PROTO, KW_ARG},
    {"/text", SW_TEXT, 0},
};

// Each test puts one line into the command buffer as the command loop does for a
// command file, and parses it field by field; output is captured for the messages.
class Fields : public testing::Test {
protected:
    // The old xcmdsrc is kept for TearDown, since it is shared by the whole process. tt_bell is
    // cleared because the tests compare captured output exactly.
    void SetUp() override
    {
        ASSERT_EQ(cmsetup(), 0);
        saved_src = xcmdsrc;
        xcmdsrc = CMD_TF;
        tt_bell = 0;
    }
    void TearDown() override
    {
        xcmdsrc = saved_src;
        tt_bell = 1;
    }
    // Puts a line in cmdbuf as if it had just been read. cmini comes first and cmres last, so
    // parsing starts at the first byte of the new text. The text normally carries its own \r,
    // which ends the command.
    void line(const std::string &text)
    {
        cmini(0);
        // Leaves room for the zero stored at cmdbuf[text.size()]. A failed ASSERT returns from
        // this helper only, so the test itself would carry on.
        ASSERT_LT(text.size(), (size_t)CMDBUFSIZ);
        std::memcpy(cmdbuf, text.data(), text.size());
        cmdbuf[text.size()] = 0;
        cmres();
    }
    // Has a starting value because gtest runs TearDown even when SetUp stopped at its ASSERT.
    int saved_src = 0;
};

// One keyword line, the options and default passed to cmkey2, and what must come back.
struct KeyCase {
    const char *text;
    int opts;
    const char *dflt;
    // The value of the matched row, or a CM_ code when none is chosen.
    int want;
    const char *message;   // expected output, or null for none
};

// gtest finds this by its name and the argument type, and uses it to describe a failing row;
// without it the struct would be shown as raw bytes.
void PrintTo(const KeyCase &k, std::ostream *os)
{
    *os << '"' << qztest::visible(k.text) << "\" opts " << k.opts;
}

// Fields already derives from testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class KeywordField : public Fields, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeywordField, ResultAndMessage)
{
    const KeyCase &k = GetParam();
    line(k.text);
    testing::internal::CaptureStdout();
    int y = cmkey2(cmds, ncmds, "Command", k.dflt, "", nullptr, k.opts);
    // The capture ends before the checks, so that gtest's own failure report is not swallowed with
    // the parser's output.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(y, k.want) << k.text;
    EXPECT_EQ(out, k.message ? k.message : "") << k.text;
}

// The "se x" and "frob" lines run with and without KWO_MSG, to separate the result from the
// message. An ambiguous word changes from CM_FAILED to CM_INVALID when the message is off, while
// an unknown one gives CM_FAILED both times. An empty line takes the default if there is one, and
// is CM_MISSING otherwise.
INSTANTIATE_TEST_SUITE_P(
    Lines, KeywordField,
    testing::Values(KeyCase{"send file\r", KWO_MSG, "", XSEND, nullptr},
                    KeyCase{"SEN\r", KWO_MSG, "", XSEND, nullptr},
                    KeyCase{"c\r", KWO_MSG, "", XCON, nullptr},
                    KeyCase{"se x\r", KWO_MSG, "", CM_FAILED, "?Ambiguous - se\n"},
                    KeyCase{"se x\r", 0, "", CM_INVALID, nullptr},
                    KeyCase{"frob\r", KWO_MSG, "", CM_FAILED, "?No keywords match - frob\n"},
                    KeyCase{"frob\r", 0, "", CM_FAILED, nullptr},
                    KeyCase{"\r", KWO_MSG, "", CM_MISSING, nullptr},
                    KeyCase{"   \r", KWO_MSG, "show", XSHOW, nullptr},
                    KeyCase{"secret\r", KWO_MSG, "", XSECRET, nullptr},   // topic typed in full
                    KeyCase{"stat\r", KWO_MSG, "", XSTAT, nullptr}),
    [](const testing::TestParamInfo<KeyCase> &i) {
        // A gtest name may not hold blanks or control characters, so the raw text goes through
        // case_name, with the index to tell similar rows apart.
        return qztest::case_name(i.index, std::string(i.param.text) + " opts" +
                                              std::to_string(i.param.opts));
    });

TEST_F(Fields, KeywordSetsRowFlagsAndRecallMark)
{
    line("stat\r");
    // Cleared first, so that the 1 found below must come from the KW_NORECALL row.
    no_recall = 0;
    EXPECT_EQ(cmkey(cmds, ncmds, "", "", nullptr), XSTAT);
    EXPECT_EQ(cmgkwflgs(), KW_NORECALL);
    EXPECT_EQ(no_recall, 1);
    line("connect\r");
    EXPECT_EQ(cmkey(cmds, ncmds, "", "", nullptr), XCON);
    // The flags are those of the latest keyword; nothing of the earlier KW_NORECALL remains.
    EXPECT_EQ(cmgkwflgs(), KW_CONNECT);
}

// A character from the token set counts as a command by itself, even with no blank after it.
// cmkey2 reports CM_TOKEN, chktok says which character it was, and the field reader goes on with
// what follows.
TEST_F(Fields, TokenCharacterIsPushedBack)
{
    line("!ls -l\r");
    EXPECT_EQ(cmkey2(cmds, ncmds, "Command", "", "!#", nullptr, KWO_MSG), CM_TOKEN);
    EXPECT_EQ(chktok("!#"), '!');
    EXPECT_EQ(chktok(""), 0);
    // The field comes back without its token, and the rest follows.
    char *s = nullptr;
    EXPECT_EQ(cmfld("", "", &s, nullptr), 0);
    EXPECT_STREQ(s, "ls");
    EXPECT_EQ(cmtxt("", "", &s, nullptr), 1);
    EXPECT_STREQ(s, "-l");
}

// With a token set given, an unmatched word is not an error yet: the caller may try it as
// something else, so nothing is printed even with KWO_MSG. CM_INVALID means more text follows the
// word, CM_NOALT that the word ended the command.
TEST_F(Fields, UnknownWordWithTokensIsLeftToTheCaller)
{
    line("mymacro arg\r");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmkey2(cmds, ncmds, "Command", "", "!#", nullptr, KWO_MSG), CM_INVALID);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    line("mymacro\r");
    EXPECT_EQ(cmkey2(cmds, ncmds, "Command", "", "!#", nullptr, KWO_MSG), CM_NOALT);
}

// The colon ends the switch name, and the value is left for the next field call. cmgbrk tells the
// two cases apart: ':' when a value follows, a blank when none does.
TEST_F(Fields, SwitchWithAndWithoutValue)
{
    line("/prot:quenzo /bin file\r");
    EXPECT_EQ(cmswi(switches, 3, "", "", nullptr), SW_PROTO);
    EXPECT_EQ(cmgbrk(), ':');
    EXPECT_TRUE(cmgkwflgs() & KW_ARG);
    char *s = nullptr;
    EXPECT_EQ(cmfld("", "", &s, nullptr), 0);
    EXPECT_STREQ(s, "quenzo");
    EXPECT_EQ(cmswi(switches, 3, "", "", nullptr), SW_BINARY);
    EXPECT_EQ(cmgbrk(), ' ');
    EXPECT_EQ(cmfld("", "", &s, nullptr), 1);
    EXPECT_STREQ(s, "file");
}

// gtword returns 0 while more may follow and 1 at the end of the command. Trailing blanks or a
// comment therefore yield one last empty field that carries the 1. Braces and quotes hold a field
// together and stay in it, and a semicolon inside a word starts no comment.
TEST_F(Fields, ReaderFieldBoundaries)
{
    struct {
        const char *text;
        std::vector<std::string> fields;
        std::vector<int> ends;
    } cases[] = {
        {"one two three four\r", {"one", "two", "three", "four"}, {0, 0, 0, 1}},
        {"  lead   and  trail   \r", {"lead", "and", "trail", ""}, {0, 0, 0, 1}},
        {"define x {echo a, echo b} now\r", {"define", "x", "{echo a, echo b}", "now"}, {0, 0, 0, 1}},
        {"say \"two words\" end\r", {"say", "\"two words\"", "end"}, {0, 0, 1}},
        {"a;b c\r", {"a;b", "c"}, {0, 1}},
        {"x # a comment\r", {"x", ""}, {0, 1}},
        {"echo \\{x\r", {"echo", "\\{x"}, {0, 1}},
        {"a\tb\r", {"a", "b"}, {0, 1}},
        {"last", {"last"}, {1}},   // a line without its terminator ends with its text
    };
    for (const auto &c : cases) {
        line(c.text);
        for (size_t i = 0; i < c.fields.size(); i++) {
            int x = gtword(0);
            EXPECT_EQ(x, c.ends[i]) << c.text << " field " << i;
            // atmbuf is checked before the next gtword call, which puts its own word there.
            EXPECT_EQ(std::string(atmbuf), c.fields[i]) << c.text << " field " << i;
        }
    }
}

// Modes 1 and 4 also end a word at a colon or equals sign and then return 4. In mode 0 these are
// ordinary characters, which is how the value after the sign is read.
TEST_F(Fields, SwitchNamesEndAtColonOrEquals)
{
    line("/type=binary\r");
    EXPECT_EQ(gtword(1), 4);
    EXPECT_STREQ(atmbuf, "/type");
    EXPECT_EQ(cmgbrk(), '=');
    EXPECT_EQ(gtword(0), 1);
    EXPECT_STREQ(atmbuf, "binary");
    line("#x:y\r");   // mode 4: "#" is an ordinary character
    EXPECT_EQ(gtword(4), 4);
    EXPECT_STREQ(atmbuf, "#x");
}

// An empty field takes the default and returns 1, since the command ends there, or gives
// CM_MISSING without a default. Passing xxstring has the word evaluated; a plain one comes out
// unchanged.
TEST_F(Fields, WordFieldDefaultsAndEvaluation)
{
    char *s = nullptr;
    line("   \r");
    EXPECT_EQ(cmfld("", "dflt", &s, nullptr), 1);
    EXPECT_STREQ(s, "dflt");
    line("   \r");
    EXPECT_EQ(cmfld("", "", &s, nullptr), CM_MISSING);
    line("plain words\r");
    EXPECT_EQ(cmfld("", "", &s, xxstring), 0);
    EXPECT_STREQ(s, "plain");
    // After the command has ended, a field takes its default without reading.
    line("x\r");
    EXPECT_EQ(cmfld("", "", &s, nullptr), 1);
    EXPECT_EQ(cmfld("", "later", &s, nullptr), 1);
    EXPECT_STREQ(s, "later");
}

// A text field runs to the end of the command: it drops trailing blanks but keeps inner ones,
// braces and quotes. With no text and no default it yields an empty string and 1, where a word
// field would report CM_MISSING.
TEST_F(Fields, TextField)
{
    struct {
        const char *text;
        const char *dflt;
        const char *want;
        int rc;
    } cases[] = {
        {"two   words  \r", "", "two   words", 1},
        {"\r", "the default", "the default", 1},
        {"\r", "", "", 1},
        {"{braced, text} \"and quotes\"\r", "", "{braced, text} \"and quotes\"", 1},
    };
    for (const auto &c : cases) {
        line(c.text);
        char *s = nullptr;
        EXPECT_EQ(cmtxt("", c.dflt, &s, nullptr), c.rc) << c.text;
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s, c.want) << c.text;
    }
    // The text after a keyword keeps its inner blanks.
    line("show hello   world\r");
    EXPECT_EQ(cmkey(cmds, ncmds, "", "", nullptr), XSHOW);
    char *s = nullptr;
    EXPECT_EQ(cmtxt("", "", &s, nullptr), 1);
    EXPECT_STREQ(s, "hello   world");
}

// What reading a command's words leaves behind, to compare two ways of reading them.
struct ReadState {
    int x;
    std::string field, buffer;
    // Kept as offsets from the start of cmdbuf, so that a failure prints small numbers that can be
    // compared with the text.
    long pp, np, bp;
    int cc, flags, brk, cr, inword, linebegin;
    // The defaulted comparison covers the members as declared, so a member added later is compared
    // without further work; the printer and readstate must be extended by hand.
    bool operator==(const ReadState &) const = default;
};

// Copies the reader's globals right after a read. The values must stay in the order in which
// ReadState declares its members.
ReadState readstate(int x, size_t len)
{
    // Takes len + 2 bytes by count, so a zero does not cut the copy short. This covers the text,
    // its closing zero and one byte beyond, where a stray write would otherwise go unseen.
    return {x,  atmbuf, std::string(cmdbuf, len + 2), pp - cmdbuf, np - cmdbuf, bp - cmdbuf,
            cc, cmflgs, brkchar, crflag, inword, linebegin};
}

std::ostream &operator<<(std::ostream &os, const ReadState &r)
{
    return os << "return " << r.x << " field \"" << r.field << "\" buffer \""
              << qztest::visible(r.buffer) << "\" pp " << r.pp << " np " << r.np << " bp " << r.bp
              << " cc " << r.cc << " flags " << r.flags << " brk " << r.brk << " cr " << r.cr
              << " inword " << r.inword << " linebegin " << r.linebegin;
}

// Sets the reader's shortcuts for plain buffered words for one scope.
struct Shortcuts {
    // The old setting is saved before the body overwrites it, and the destructor restores it even
    // when a failed ASSERT leaves the scope early.
    explicit Shortcuts(int on) : saved(cmquick) { cmquick = on; }
    ~Shortcuts() { cmquick = saved; }
    int saved;
};

// The rest of a command taken at once (as a text field of plain words is) against the
// same rest read byte by byte, after the words before it: the same text, field, places
// and buffer, whether or not it can be taken at once.
TEST_F(Fields, RestOfACommandAtOnceIsReadAsByteByByte)
{
    // A rest is taken at once when it holds nothing the byte reader must interpret. Braces,
    // quotes, tabs, control bytes, comments and a dash that continues the line rule it out.
    // Parentheses, equals signs, backslashes and bytes above 0x7f do not. Text after the \r does
    // not count, as "left over {" shows, but a brace still open at the \r does.
    struct {
        const char *text;
        int before;   // words read first
        bool quick;   // taken at once
    } cases[] = {
        {"if = \\%i 7 increment \\%e\r", 4, true},
        {"goto _..bot\r", 1, true},
        {"goto _..bot", 1, true},
        {"x  two   words  \r", 1, true},
        {"x \r", 1, true},
        {"x", 0, true},
        {"x   ", 1, true},
        {"   lead and trail   \r", 0, true},
        {"x a\rleft over {\r", 1, true},
        {"x a\nb", 1, true},
        {"x a\\ b\\\r", 1, true},
        {"x \xe4\xf6 \xff\r", 1, true},
        {"x continued -\rnext line\r", 1, false},
        {"x continued - \r", 1, false},
        {"x escaped \\-\r", 1, true},
        {"x {braced, text} after\r", 1, false},
        {"x (paren) after\r", 1, true},
        {"x \"quoted words\" end\r", 1, false},
        {"x a # comment\r", 1, false},
        {"x a ; comment\r", 1, false},
        {"x a\tb\r", 1, false},
        {"x key=value\r", 1, true},
        {"x a:b\r", 1, true},
        {"x ok; #not a comment\r", 1, false},
        {"x a\x01" "b\r", 1, false},
        {"x a {\r b }\r", 1, false},
    };
    for (const auto &c : cases) {
        std::string text = c.text;
        SCOPED_TRACE(qztest::visible(text));
        // Reloads the line and reads the leading words again, so that each way of reading starts
        // from the same place. Each of these words must return 0, or nothing would be left to
        // take.
        auto start = [&]() {
            line(text);
            for (int i = 0; i < c.before; i++)
                ASSERT_EQ(gtword(0), 0);
        };
        {
            // Asks gtrest directly, to prove that the shortcut was used or declined; equal results
            // below would not show that by themselves.
            Shortcuts on(1);
            start();
            char *t = nullptr;
            EXPECT_EQ(gtrest(&t), c.quick);
        }
        std::string got[2];
        ReadState after[2];
        // The setting doubles as the index: slot 1 holds the run with shortcuts, slot 0 the run
        // byte by byte.
        for (int quick : {1, 0}) {
            Shortcuts set(quick);
            start();
            char *s = nullptr;
            int rc = cmtxt("", "", &s, nullptr);
            ASSERT_NE(s, nullptr);
            // Copied into a string because the second run uses the parser's buffers again.
            got[quick] = s;
            after[quick] = readstate(rc, text.size());
        }
        EXPECT_EQ(got[1], got[0]);
        EXPECT_EQ(after[1], after[0]);
    }
    // A word too long for the field is refused as it is byte by byte.
    std::string longword = "x " + std::string(ATMBL + 1, 'w') + "\r";
    line(longword);
    ASSERT_EQ(gtword(0), 0);
    char *t = nullptr;
    EXPECT_FALSE(gtrest(&t));
}

// Words read with the reader's shortcuts (the grouping count kept from word to word, a
// plain word taken at once) and byte by byte with the count made afresh for each word:
// the same fields, ends, places and state, and each field as setatm makes it.
TEST_F(Fields, WordsReadTheSameWithAndWithoutShortcuts)
{
    // Unbalanced braces and parentheses matter most here, since a grouping count carried over from
    // an earlier word would then go wrong. Other lines mix in switches, comments, continuations,
    // escapes and binary bytes.
    const char *texts[] = {
        "define x {echo a, echo b} now\r",
        "a } b { c } d\r",
        "{ a { b } c } { d\r",
        "f (x y) (z)) w\r",
        "s /type=binary /k:{a b}=c e\r",
        "\"two words\" {x \"y\"} z\r",
        "a # {comment\r",
        "x ;c\r",
        "{ unclosed and more\r",
        "plain words only\r",
        "   lead  and  trail   \r",
        "w {x\r y} z\r",
        "a\tb \tc\r",
        "cont -\r inued\r",
        "k\\ l \\{ m\r",
        "q\x01r s\x7ft \xe9u\r",
        "if = \\%i 7 increment \\%e\r",
        "if ( not < \\%i 20000 ) goto _..bot\r",
        ":_..inc\r",
        "ab-\rcd\r",
        "ab\\-\rcd\r",
        "a=b c:d (e) {f} g\n",
        "end",
    };
    for (const char *text : texts) {
        size_t len = std::strlen(text);
        for (int mode : {0, 1, 4}) {
            for (int parens : {0, 1}) {
                SCOPED_TRACE(qztest::visible(text) + " mode " + std::to_string(mode) +
                             " parens " + std::to_string(parens));
                std::vector<ReadState> seen[2];
                for (int quick : {1, 0}) {
                    Shortcuts set(quick);
                    line(text);
                    // The limit stops the loop if the reader should fail to report an end; the
                    // longest line here has far fewer words.
                    for (int k = 0; k < 40; k++) {
                        // Set before each word, so both runs start it with the same flags whatever
                        // the previous read left.
                        cmfldflgs = parens;
                        if (!quick)
                            cmforget();
                        int x = gtword(mode);
                        // The state is recorded before setatm below, which writes the field again.
                        seen[quick].push_back(readstate(x, len));
                        // 0 and 4 mean that reading goes on, 4 after a colon or equals sign. Other
                        // values end the line, by reaching its end or by failure.
                        if (x != 0 && x != 4)
                            break;
                        std::string got = atmbuf;
                        // Makes the same field afresh from pp, with 2 for a word ended by a colon
                        // or equals sign, and expects the text gtword had left in atmbuf.
                        setatm(pp, x == 4 ? 2 : 0);
                        EXPECT_EQ(got, atmbuf);
                    }
                }
                EXPECT_EQ(seen[1].size(), seen[0].size());
                // The length check above does not stop the test, so the loop keeps to the shorter
                // list and still shows the first word that differs.
                for (size_t i = 0; i < seen[0].size() && i < seen[1].size(); i++)
                    EXPECT_EQ(seen[1][i], seen[0][i]) << "word " << i;
            }
        }
    }
}

// A keyword field keeps the word as typed, before evaluation, cut to its buffer.
TEST_F(Fields, KeywordKeepsTheWordAsTyped)
{
    // The runs of 22, 23 and 24 letters step across lengths one at a time, to catch a cut that is
    // off by one. The words with \%z show that the text is kept before xxstring replaces the
    // variable.
    for (std::string word : {std::string("s"), std::string("show"), std::string(22, 's'), std::string(23, 's'),
                             std::string(24, 's'), std::string(40, 's'), std::string("sh\\%z"),
                             "sh\\%z" + std::string(30, 'w')}) {
        SCOPED_TRACE(word);
        line(word + " x\r");
        // Most of these words match no keyword. The messages are captured and dropped, since only
        // ppvnambuf matters here.
        testing::internal::CaptureStdout();
        cmkey(cmds, ncmds, "", "", xxstring);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::string(ppvnambuf), word.substr(0, PPVNAMSIZ - 2));
    }
}

// A word field's evaluated value made the field: a value of plain bytes taken as it
// stands, against the same value made a field byte by byte.
class ValueFields : public InterpStack {};

TEST_F(ValueFields, PlainValueIsTheFieldAsByteByByte)
{
    // These are values of the variable, not typed text, so blanks, braces, quotes and line ends
    // arrive through evaluation. Whatever the field makes of them, both ways must agree.
    const char *values[] = {
        "1234", "", "plain", "two words", "trailing  ", "  leading", "tab\there",
        "{braced}", "(paren", "a:b=c", "\"quoted\"", "\"two\" words", "back\\slash",
        "line\rend", "line\nend", "\xe4\x01\x7f",
    };
    // Saved here because this fixture comes from InterpStack and does not have the SetUp and
    // TearDown of Fields.
    int saved = xcmdsrc;
    xcmdsrc = CMD_TF;
    for (const char *v : values) {
        ASSERT_EQ(addmac("\\%v", v), 0);
        for (int keep : {0, 1}) {
            SCOPED_TRACE(qztest::visible(v) + (keep ? " keeping all characters" : ""));
            std::string got[2];
            int rc[2], len[2];
            for (int quick : {1, 0}) {
                Shortcuts set(quick);
                keepallchars = keep;
                cmini(0);
                static const char text[] = "\\%v next\r";
                // sizeof text counts the closing zero, so the line is terminated by the copy
                // itself.
                std::memcpy(cmdbuf, text, sizeof text);
                cmres();
                char *s = nullptr;
                rc[quick] = cmfld("", "", &s, xxstring);
                got[quick] = atmbuf;
                // The length is compared as well as the text, because a string copied from atmbuf
                // stops at the first zero byte.
                len[quick] = cc;
                keepallchars = 0;
            }
            EXPECT_EQ(rc[1], rc[0]);
            EXPECT_EQ(got[1], got[0]);
            EXPECT_EQ(len[1], len[0]);
        }
    }
    xcmdsrc = saved;
}

// One number as typed, the radix to read it in, and the outcome; value counts only when rc is not
// negative.
struct NumCase {
    const char *text;
    int radix;
    int rc;
    int64_t value;
};

void PrintTo(const NumCase &c, std::ostream *os)
{
    *os << '"' << qztest::visible(c.text) << "\" radix " << c.radix;
}

class NumberField : public Fields, public testing::WithParamInterface<NumCase> {};

TEST_P(NumberField, Value)
{
    const NumCase &c = GetParam();
    line(c.text);
    // No row expects -12345, so a success that stored nothing would be noticed.
    int64_t v = -12345;
    testing::internal::CaptureStdout();
    int rc = cmnumw("", "", c.radix, &v, xxstring);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, c.rc) << c.text;
    if (rc >= 0) {
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// "17" in radix 8 is 1 * 8 + 7 = 15, and "18" is invalid there because 8 is no octal digit.
// Backslash forms name one character code: \x41, \o101 and \{65} are each 65, while \d256 is over
// 255 and \x4 lacks its second digit. 18446744073709551617 is 2 to the 64th plus 1, which must
// fail and not wrap round to 1. Radix 16 is refused even for "12".
INSTANTIATE_TEST_SUITE_P(
    Lines, NumberField,
    testing::Values(NumCase{"17\r", 10, 0, 17}, NumCase{"17\r", 8, 0, 15},
                    NumCase{"18\r", 8, CM_INVALID, 0}, NumCase{"-42 x\r", 10, 0, -42},
                    NumCase{"{99}\r", 10, 0, 99}, NumCase{"\\x41\r", 10, 0, 65},
                    NumCase{"\\{65}\r", 10, 0, 65}, NumCase{"\\o101\r", 10, 0, 65},
                    NumCase{"\\d256\r", 10, CM_INVALID, 0}, NumCase{"\\x4\r", 10, CM_INVALID, 0},
                    NumCase{"4294967296\r", 10, 0, 4294967296LL},
                    NumCase{"18446744073709551617\r", 10, CM_FAILED, 0},
                    NumCase{"abc\r", 10, CM_INVALID, 0}, NumCase{"\r", 10, CM_MISSING, 0},
                    NumCase{"12\r", 16, CM_INVALID, 0}),
    [](const testing::TestParamInfo<NumCase> &i) {
        return qztest::case_name(i.index, std::string(i.param.text) + " radix" +
                                              std::to_string(i.param.radix));
    });

// 4294967296 is 2 to the 32nd, so cutting it to 32 bits would quietly give 0; cmnum refuses it
// where cmnumw accepts it. The smallest int must still pass.
TEST_F(Fields, NarrowNumberRefusesWideValues)
{
    line("4294967296\r");
    int v = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmnum("", "", 10, &v, nullptr), CM_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "?Magnitude of result too large for integer - 4294967296\n");
    line("-2147483648\r");
    EXPECT_EQ(cmnum("", "", 10, &v, nullptr), 0);
    // Written as a subtraction because 2147483648 by itself does not fit an int.
    EXPECT_EQ(v, -2147483647 - 1);
}

// An empty or blank rest confirms the command, and anything else is refused by name. Confirming
// also works after a field has already reached the end of the line, as in "set x".
TEST_F(Fields, Confirmation)
{
    line("\r");
    EXPECT_EQ(cmcfm(), 0);
    line("   \r");
    EXPECT_EQ(cmcfm(), 0);
    line("extra\r");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmcfm(), CM_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?Not confirmed - extra\n");
    line("extra\r");
    xcmfdb = 1;
    EXPECT_EQ(cmcfm(), CM_NOALT);   // quiet inside a field chain
    // Cleared at once, since it is a global and the confirmation further down expects the normal
    // behaviour.
    xcmfdb = 0;
    // A command of two fields, then confirmed.
    line("set x\r");
    EXPECT_EQ(cmkey(cmds, ncmds, "", "", nullptr), XSET);
    char *s = nullptr;
    EXPECT_EQ(cmfld("", "", &s, nullptr), 1);
    EXPECT_EQ(cmcfm(), 0);
}

// Lists the table under different options, screen widths and refusals, and compares the output
// byte for byte.
TEST(KeywordListing, RowsColumnsAndFlags)
{
    constexpr kwentry t[] = {
        {"alpha", 1, 0},         {"al", 1, KW_ABBREV | KW_HIDDEN}, {"beta", 2, KW_HIDDEN},
        {"/gamma", 3, KW_ARG},   {"guide", 4, KW_TOPIC},          {"push", 5, KW_SYSTEM},
        {"telnet", 6, KW_CONNECT}, {"zeta", 7, 0},
    };
    // Must equal the number of rows in t, which kwdhelp cannot find out from the pointer.
    const int n = 8;
    struct {
        const char *pat;
        // 1 is for a partly typed word, 2 asks for topic rows and 4 is for a switch listing.
        int opts;
        int push, nolcl;
        int cols;
        // The longest visible name has 6 characters, which with two blanks gives columns of 8. At
        // width 30 that makes three columns, and the five names fill two lines, read downwards. At
        // width 5 the leading blank counts too, so four letters of a name remain.
        const char *want;
    } cases[] = {
        // Everything visible, three columns of 8, filled down each column first.
        {"", 0, 0, 0, 30, " alpha   push    zeta\n /gamma  telnet\n"},
        // Part of a word typed: hidden rows show, abbreviations never do.
        {"b", 1, 0, 0, 80, " beta\n"},
        {"a", 1, 0, 0, 80, " alpha\n"},
        // Topic rows only when asked for; a switch listing marks switches with values.
        {"g", 2, 0, 0, 80, " guide\n"},
        {"/", 4, 0, 0, 80, " /gamma:\n"},
        // Shell and connection commands hidden while refused.
        {"", 0, 1, 1, 80, " alpha   /gamma  zeta\n"},
        // A screen narrower than a column: one column, lines cut at the screen width.
        {"", 0, 0, 0, 5, " alph\n /gam\n push\n teln\n zeta\n"},
    };
    int saved_rows = cmd_rows, saved_cols = cmd_cols, saved_ask = xaskmore;
    // The longest listing here has five lines, so 100 rows leave the screen height out of play.
    cmd_rows = 100;
    xaskmore = 0;
    for (const auto &c : cases) {
        nopush = c.push;
        nolocal = c.nolcl;
        cmd_cols = c.cols;
        testing::internal::CaptureStdout();
        EXPECT_EQ(kwdhelp(t, n, c.pat, "", "", 0, c.opts), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.want) << c.pat << " " << c.opts;
    }
    nopush = nolocal = 0;
    cmd_rows = saved_rows;
    cmd_cols = saved_cols;
    xaskmore = saved_ask;
}

// xxesc moves the pointer past what it used, so both the value and the distance are checked. \300
// gives 30 and leaves the last 0, because 300 would pass 255, but with an explicit d the number is
// refused: \d256 gives -1. The pointer may have moved on failure too, by 5 there and by 2 for \o8.
TEST(Escapes, BackslashNumbers)
{
    struct {
        const char *text;
        int value;
        int used;   // characters consumed
    } cases[] = {
        {"\\65", 65, 3}, {"\\300", 30, 3}, {"\\d255x", 255, 5}, {"\\o377", 255, 5},
        {"\\xfF", 255, 4}, {"\\{x41}", 65, 6}, {"\\x{41}", 65, 6}, {"\\d256", -1, 5},
        {"\\o8", -1, 2}, {"\\xg1", -1, 2}, {"\\q", -1, 0}, {"x", -1, 0},
    };
    for (const auto &c : cases) {
        // xxesc takes the address of a plain char pointer, so the constant text is copied into a
        // writable buffer first.
        char buf[16];
        std::strncpy(buf, c.text, sizeof(buf) - 1);
        // strncpy adds no zero when the text fills the space, so the last byte is set by hand.
        buf[sizeof(buf) - 1] = 0;
        char *p = buf;
        EXPECT_EQ(xxesc(&p), c.value) << c.text;
        EXPECT_EQ(p - buf, c.used) << c.text;
    }
    char *null = nullptr;
    EXPECT_EQ(xxesc(&null), -1);
    EXPECT_EQ(unhex('a'), 10);
    EXPECT_EQ(unhex('F'), 15);
    EXPECT_EQ(unhex('g'), -1);
}

// Covers two separate limits: a single word too long for the field buffer, then short words that
// together fill the command buffer.
TEST_F(Fields, OverlongInputIsRefusedCleanly)
{
    // A field longer than the field buffer.
    line(std::string(ATMBL + 50, 'w') + "\r");
    testing::internal::CaptureStdout();
    EXPECT_EQ(gtword(0), CM_FAILED);
    std::string out = testing::internal::GetCapturedStdout();
    // The messages are searched for and not compared whole, because more than one is printed.
    EXPECT_NE(out.find("?Command buffer overflow"), std::string::npos) << out;
    EXPECT_NE(out.find("?Field too long error 2"), std::string::npos) << out;
    // A command that fills the whole command buffer.
    std::string words;
    while (words.size() < (size_t)CMDBL)
        words += "abcdefg ";
    // The loop adds 8 characters at a time and may overshoot, so the text is cut to exactly CMDBL.
    // It has no \r, so the buffer fills before any end of command is seen.
    words.resize(CMDBL);
    line(words);
    testing::internal::CaptureStdout();
    char *s = nullptr;
    EXPECT_EQ(cmtxt("", "", &s, nullptr), CM_FAILED);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("?Command too long, maximum length: 32763."), std::string::npos) << out;
}

// Control bytes, an escape sequence and bytes above 0x7f follow a normal keyword. The exact text
// is left open; the read must succeed, and the result may not be longer than the line it came
// from.
TEST_F(Fields, BinaryBytesDoNotBreakTheReader)
{
    std::string junk = "set \x01\x02\xff\xfe\x1b[A \x7f\x80x\r";
    line(junk);
    EXPECT_EQ(cmkey(cmds, ncmds, "", "", nullptr), XSET);
    char *s = nullptr;
    int rc = cmtxt("", "", &s, nullptr);
    EXPECT_GE(rc, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_LE(std::strlen(s), junk.size());
}

}  // namespace
