// Typing at the prompt on a terminal: abbreviations, completion, "?" help,
// editing keys, continuation lines, and the messages for words that match no
// command or more than one.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <random>
#include <set>
#include <sstream>

using namespace qztest;

namespace {

struct Typed {
    std::string keys;     // what the user types before Return
    std::string shown;    // the output line that follows
};

// A session at its first prompt, no initialization file.
class AtPrompt : public ::testing::Test {
protected:
    Pty t{RunOptions{}, 24, 80};
    void SetUp() override { ASSERT_TRUE(t.expect(kPrompt)) << t.text(); }
    void TearDown() override
    {
        if (t.running()) {
            t.send(key::CtrlU);
            t.send("exit\r");
            EXPECT_EQ(t.wait_exit(), 0) << t.text();
        }
        EXPECT_EQ(sanitizer_report(t.text()), "");
    }
    // Types each command with Return; its output line and the prompt follow.
    template <size_t N>
    void type_each(const Typed (&cases)[N])
    {
        for (const auto &c : cases) {
            t.send(c.keys);
            t.send(key::Return);
            EXPECT_TRUE(t.expect("\n" + c.shown + "\n")) << c.keys << "\n" << t.since_mark();
            EXPECT_TRUE(t.expect(kPrompt)) << c.keys;
        }
    }
    // The last screen line that holds the prompt, from the prompt's end on
    // (trailing blanks cut, as on the screen).
    std::string prompt_line() const
    {
        auto s = t.screen();
        for (size_t i = s.size(); i-- > 0;)
            if (s[i].find(kPrompt) != std::string::npos)
                return s[i].substr(s[i].find(kPrompt));
        return "";
    }
};

}  // namespace

// The command word by its unique abbreviation, in any case, and the text
// field with its braces stripped.
TEST_F(AtPrompt, CommandWordsAndAbbreviations)
{
    const Typed cases[] = {
        {"echo plain words", "plain words"},
        {"ec short form", "short form"},
        {"ECHO Upper Case", "Upper Case"},
        {"echo {  kept blanks}", "  kept blanks"},
    };
    type_each(cases);
}

// A word that abbreviates several commands, and one that is no command nor
// macro: the message, and the prompt again (an interactive failure does not
// end the program).
TEST_F(AtPrompt, AmbiguousWord)
{
    t.send("se\r");
    EXPECT_TRUE(t.expect("?Ambiguous - se")) << t.since_mark();
    EXPECT_TRUE(t.expect(kPrompt));
    EXPECT_TRUE(t.running());
}

TEST_F(AtPrompt, UnknownWord)
{
    t.send("blorp\r");
    EXPECT_TRUE(t.expect("?Not a command or macro name: \"blorp\"")) << t.since_mark();
    EXPECT_TRUE(t.expect(kPrompt));
    EXPECT_TRUE(t.running());
}

TEST_F(AtPrompt, TabCompletesTheCommandWord)
{
    t.send("ech");
    t.send(key::Tab);
    EXPECT_TRUE(t.expect("o ")) << t.since_mark();
    EXPECT_EQ(prompt_line(), std::string(kPrompt) + "echo");
    t.send("done");
    t.send(key::Return);
    EXPECT_TRUE(t.expect("\ndone\n")) << t.text();

    // An abbreviation row completes to the keyword it stands for.
    ASSERT_TRUE(t.expect(kPrompt));
    t.send("ex");
    t.send(key::Tab);
    EXPECT_TRUE(t.expect("it ")) << t.since_mark();
    EXPECT_EQ(prompt_line(), std::string(kPrompt) + "exit");
}

// On an ambiguous word Tab adds what all its keywords share, and nothing more.
TEST_F(AtPrompt, TabOnAmbiguousWordAddsTheCommonPart)
{
    t.send("tr");
    t.send(key::Tab);   // trace, translate, transmit
    EXPECT_TRUE(t.expect("tra")) << t.since_mark();
    EXPECT_EQ(prompt_line(), std::string(kPrompt) + "tra");
    t.send(key::CtrlU);
    t.send("se");
    t.send(key::Tab);   // search, send, server, set: nothing to add
    t.send("q");
    EXPECT_TRUE(t.expect("seq")) << t.since_mark();
    EXPECT_EQ(prompt_line(), std::string(kPrompt) + "seq");
    t.send(key::CtrlU);
    t.send("echo still here\r");
    EXPECT_TRUE(t.expect("\nstill here\n")) << t.text();
}

TEST_F(AtPrompt, QuestionMarkListsTheAlternatives)
{
    t.send("sh?");
    EXPECT_TRUE(t.expect(" Command, one of the following:\n")) << t.since_mark();
    EXPECT_TRUE(t.expect(kPrompt)) << t.since_mark();
    std::string listing = t.text();
    size_t from = listing.rfind("one of the following:");
    listing = listing.substr(from, listing.rfind(kPrompt) - from);
    EXPECT_NE(listing.find("shift"), std::string::npos) << listing;
    EXPECT_NE(listing.find("show"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("set"), std::string::npos) << listing;
    // The command so far is shown again and reading goes on.
    EXPECT_TRUE(t.expect("sh")) << t.since_mark();
    EXPECT_EQ(prompt_line(), std::string(kPrompt) + "sh");
    t.send(key::CtrlU);
    t.send("echo after help\r");
    EXPECT_TRUE(t.expect("\nafter help\n")) << t.text();
}

// "?" in a field after the command word shows that field's help and keeps the command.
TEST_F(AtPrompt, QuestionMarkInATextField)
{
    t.send("echo ?");
    EXPECT_TRUE(t.expect(" Text to be echoed")) << t.since_mark();
    EXPECT_TRUE(t.expect(std::string(kPrompt) + "echo ")) << t.since_mark();
    t.send("ok\r");
    EXPECT_TRUE(t.expect("\nok\n")) << t.text();
}

// Editing keys change the command before it is run.
TEST_F(AtPrompt, EditingKeys)
{
    const Typed cases[] = {
        {"echo hellx" + std::string(key::Backspace) + "o", "hello"},
        {"echo hellx" + std::string(key::CtrlH) + "o", "hello"},
        // erasing back over a field and the blank before it: the command is
        // parsed again from its start and typing goes on
        {"echo ab" + std::string(3 * key::Backspace.size(), key::Backspace[0]) + " cd", "cd"},
        {"echo junk" + std::string(key::CtrlU) + "echo fresh", "fresh"},
        {"echo one two" + std::string(key::CtrlW) + "three", "one three"},
        {"echo one two, " + std::string(key::CtrlW) + "four", "one four"},
    };
    type_each(cases);
}

TEST_F(AtPrompt, CtrlRShowsThePromptAndLineAgain)
{
    t.send("echo redrawn");
    EXPECT_TRUE(t.expect("echo redrawn"));
    t.send(key::CtrlR);
    EXPECT_TRUE(t.expect(std::string(kPrompt) + "echo redrawn")) << t.text();
    t.send(key::Return);
    EXPECT_TRUE(t.expect("\nredrawn\n")) << t.text();
}

TEST_F(AtPrompt, LineEndingInHyphenContinues)
{
    t.send("echo abc-");
    t.send(key::Return);
    t.send("def");
    t.send(key::Return);
    EXPECT_TRUE(t.expect("\nabcdef\n")) << t.text();
}

// A line ending in an open brace opens a block; its lines become one
// command list, closed by a line that begins with the close brace.
TEST_F(AtPrompt, BlockOfLinesRunsAsOneList)
{
    for (const char *line : {"{", "echo one", "echo two", "}"}) {
        t.send(line);
        t.send(key::Return);
    }
    EXPECT_TRUE(t.expect("\none\ntwo\n")) << t.text();
    EXPECT_TRUE(t.expect(kPrompt));
}

// The terminal going away in the middle of a command ends the program as a
// hang-up (status 1) rather than as a plain end of input, and never leaves it
// reading a dead line.
TEST_F(AtPrompt, TerminalHangupEndsTheProgram)
{
    t.send("echo half typed");
    ASSERT_TRUE(t.expect("half typed"));
    t.hangup();
    EXPECT_EQ(t.wait_exit(), 1);
}

// Command retry: a command that fails as it is typed is offered again without its
// last word; text typed or pasted ahead is never joined onto that offer, it is read
// as typed, as it is without retry.
TEST_F(AtPrompt, RetryOffersTheCommandOnlyWhenNothingIsTypedAhead)
{
    t.send("take /nonexist ");
    EXPECT_TRUE(t.expect("?File not found - /nonexist")) << t.since_mark();
    EXPECT_TRUE(t.expect(kPrompt));
    EXPECT_TRUE(t.expect("take ")) << t.since_mark();
    EXPECT_EQ(prompt_line(), std::string(kPrompt) + "take");
    t.send(key::CtrlU);

    const char *pasted[] = {
        "take /nonexist foo\recho typed ahead\r",     // fails inside its line
        "take /nonexist\recho typed ahead\r",         // fails at its line end
    };
    for (const char *keys : pasted) {
        t.mark();
        t.send(keys);
        EXPECT_TRUE(t.expect("?File not found - /nonexist")) << keys << t.since_mark();
        EXPECT_TRUE(t.expect("\ntyped ahead\n")) << keys << t.since_mark();
        ASSERT_TRUE(t.expect(kPrompt)) << keys;
        EXPECT_EQ(t.text().find("File not found - foo"), std::string::npos) << t.text();
        EXPECT_EQ(t.text().find("File not found - typed"), std::string::npos) << t.text();
        EXPECT_EQ(t.text().find("File not found - echo"), std::string::npos) << t.text();
        EXPECT_EQ(prompt_line(), std::string(kPrompt)) << keys;
    }
}

// What is left of a line whose command failed or was refused is not read as a command
// of its own: a pasted line never runs its later words.
TEST(CommandReader, RestOfAFailedLineNeverRuns)
{
    TempDir d;
    RunOptions o;
    o.cwd = d.path;
    o.args = {"--nopush"};
    Pty t(o, 24, 80);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    const char *pasted[] = {"set xyzzy touch QZA\r", "run touch QZB\r", "! touch QZC\r",
                            "@ touch QZD\r"};
    for (const char *keys : pasted) {
        t.send(std::string(keys) + "echo typed ahead\r");
        EXPECT_TRUE(t.expect("\ntyped ahead\n")) << keys << t.since_mark();
        ASSERT_TRUE(t.expect(kPrompt)) << keys;
    }
    for (const char *f : {"QZA", "QZB", "QZC", "QZD"})
        EXPECT_NE(access(d.file(f).c_str(), F_OK), 0) << f << " was made\n" << t.text();
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.text();
}

TEST_F(AtPrompt, ExitRestoresTheTerminalModes)
{
    t.send("exit 3\r");
    EXPECT_EQ(t.wait_exit(), 3) << t.text();
    EXPECT_TRUE(same_modes(t.initial_modes(), t.modes()));
}

// "?" on an empty command: every command, then the macro and token lines.
TEST(CommandReader, QuestionMarkOnEmptyCommand)
{
    Pty t(RunOptions{}, 200, 80);   // tall enough that the listing needs no paging
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("?");
    EXPECT_TRUE(t.expect(" Command, one of the following:\n")) << t.since_mark();
    EXPECT_TRUE(t.expect("or a macro name (\"do ?\" for a list)")) << t.since_mark();
    EXPECT_TRUE(t.expect("or one of the tokens: ! # ( . ; : < @ ^ {")) << t.since_mark();
    EXPECT_TRUE(t.expect(kPrompt)) << t.since_mark();
    std::string all = t.text();
    for (const char *word : {"echo", "exit", "quit", "set", "show"})
        EXPECT_NE(all.find(word), std::string::npos) << word;
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

// The lines of the last "?" listing of commands.
static std::vector<std::string> last_listing(const Pty &t)
{
    auto l = lines(t.text());
    size_t from = l.size();
    while (from > 0 && l[from - 1].find("one of the following:") == std::string::npos)
        from--;
    std::vector<std::string> v;
    for (size_t i = from; i < l.size() && l[i].rfind("or a macro name", 0) != 0; i++)
        v.push_back(l[i]);
    return v;
}

static size_t widest_listing_line(const Pty &t)
{
    size_t w = 0;
    for (auto &l : last_listing(t))
        w = std::max(w, l.size());
    return w;
}

static std::set<std::string> listing_words(const Pty &t)
{
    std::set<std::string> words;
    for (auto &l : last_listing(t)) {
        std::istringstream in(l);
        for (std::string w; in >> w;)
            words.insert(w);
    }
    return words;
}

// NOPUSH and NOLOCAL take the commands that need the shell or make a
// connection out of the "?" listing, and the dispatcher refuses them.
TEST_F(AtPrompt, ShellAndConnectionCommandsDisabled)
{
    t.send("p?");
    ASSERT_TRUE(t.expect(std::string(kPrompt) + "p"));
    auto before = listing_words(t);
    for (const char *w : {"push", "pty", "pipe", "ping", "print"})
        EXPECT_TRUE(before.count(w)) << w;
    t.send(key::CtrlU);
    t.send("nopush\r");
    ASSERT_TRUE(t.expect(kPrompt));
    t.send("p?");
    ASSERT_TRUE(t.expect(std::string(kPrompt) + "p"));
    auto after = listing_words(t);
    for (const char *w : {"push", "pty", "pipe", "ping"})
        EXPECT_FALSE(after.count(w)) << w;
    EXPECT_TRUE(after.count("print"));
    t.send(key::CtrlU);
    t.send("push\r");
    EXPECT_TRUE(t.expect("?Access to system disabled")) << t.since_mark();
    ASSERT_TRUE(t.expect(kPrompt));

    t.send("nolocal\r");
    ASSERT_TRUE(t.expect(kPrompt));
    t.send("co?");
    ASSERT_TRUE(t.expect(std::string(kPrompt) + "co"));
    auto c = listing_words(t);
    EXPECT_FALSE(c.count("connect"));
    EXPECT_TRUE(c.count("copy"));
    t.send(key::CtrlU);
    t.send("connect\r");
    EXPECT_TRUE(t.expect("?Connections disabled")) << t.since_mark();
    ASSERT_TRUE(t.expect(kPrompt));
}

// A help topic among the commands is listed once part of its word is typed.
TEST_F(AtPrompt, HiddenTopicsListedOncePartIsTyped)
{
    for (auto [typed, topic] : {std::pair{"s", "sexpression"}, {"fu", "function"}, {"w", "wildcards"}}) {
        t.send(std::string(typed) + "?");
        ASSERT_TRUE(t.expect(std::string(kPrompt) + typed)) << t.since_mark();
        EXPECT_TRUE(listing_words(t).count(topic)) << typed << "\n" << t.since_mark();
        t.send(key::CtrlU);
    }
}

// A change of window size reaches the program: "?" lays its columns out
// for the new width.
TEST(CommandReader, HelpListingFollowsTheWindowWidth)
{
    Pty t(RunOptions{}, 60, 80);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("s?");
    ASSERT_TRUE(t.expect(std::string(kPrompt) + "s")) << t.text();
    EXPECT_GT(widest_listing_line(t), 30u) << t.text();
    t.send(key::CtrlU);
    t.resize(60, 30);
    t.send("s?");
    ASSERT_TRUE(t.expect(std::string(kPrompt) + "s")) << t.text();
    EXPECT_LE(widest_listing_line(t), 30u) << t.text();
    EXPECT_GT(widest_listing_line(t), 0u) << t.text();
    t.send(key::CtrlU);
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

// Arbitrary keys at the prompt (completion, help, editing, interrupts, bytes
// above 127) leave the program able to take a command. Left out: the keys
// that would end a line and so run random commands (CR, LF, FF, VT), and
// those that stop the program or its output (suspend, quit, XON/XOFF,
// literal-next, discard).
TEST(CommandReader, ArbitraryKeysThenExit)
{
    constexpr std::string_view left_out = "\r\n\f\v\x1a\x1c\x11\x13\x16\x0f";
    for (unsigned seed = 1; seed <= 8; seed++) {
        Pty t(RunOptions{}, 200, 80);   // tall: no "more?" pause in long help listings
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
        std::mt19937 gen(seed);
        std::string keys;
        while (keys.size() < 3000) {
            char c = (char)(gen() & 0xff);
            if (left_out.find(c) == std::string_view::npos)
                keys += c;
        }
        t.send(keys);
        t.send(key::CtrlU);
        t.send("exit 5\r");
        const std::string &tx = t.text();
        EXPECT_EQ(t.wait_exit(), 5) << "seed " << seed << "\n" << tx.substr(tx.size() > 500 ? tx.size() - 500 : 0);
        EXPECT_EQ(sanitizer_report(t.text()), "") << "seed " << seed;
    }
}
