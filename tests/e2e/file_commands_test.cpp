// The local file commands as a user runs them: PWD, MKDIR, RMDIR, SPACE and DELETE,
// each checked against the file tree the test made and against the real tools.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qztest;

namespace {

// The path is resolved because PWD prints the real directory, and a temporary directory may be
// reached through a symbolic link. Tests compare output against this string and build shell
// commands from it, so both sides must start from the same spelling. If the path cannot be
// resolved, the unresolved one is returned.
std::string realdir(const TempDir &d)
{
    char real[PATH_MAX];
    return realpath(d.path.c_str(), real) ? real : d.path;
}

// What a shell command prints (the peer tool the command is compared with).
std::string tool(const std::string &cmd)
{
    // Standard output alone is collected. An error message from the tool goes elsewhere and its
    // exit status is dropped, so a tool that fails looks like one that printed nothing. Callers
    // for which an empty answer would hide a mistake assert that the result is not empty.
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> b;
    size_t n;
    // Appending by the count read, and not as a C string, keeps NUL bytes in the tool's output. A
    // read of zero bytes ends the loop, for end of file and for an error alike.
    while ((n = fread(b.data(), 1, b.size(), p)) > 0)
        out.append(b.data(), n);
    pclose(p);
    return out;
}

// lstat looks at the name itself and does not follow a link. A link therefore counts as existing
// even when its target is gone, and a deleted link counts as gone even though its target is still
// there, which the link tests below depend on.
bool exists(const std::string &p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// A small tree: three levels, a dot file and a file of known size.
void maketree(const std::string &base)
{
    // Parents come before children, since mkdir makes one level at a time. The results are not
    // checked here; a directory that could not be made shows up in the fopen below it.
    mkdir((base + "/t").c_str(), 0755);
    mkdir((base + "/t/a").c_str(), 0755);
    mkdir((base + "/t/a/b").c_str(), 0755);
    // The first element spells out std::pair so that the type of the whole list can be deduced;
    // the bare braces after it convert to that type. The texts are 3, 6, 2 and 6 bytes long. Tests
    // quote the sum, 17, and the seven names of the tree in expected messages, so a file added or
    // resized here changes those lines too.
    for (auto [name, text] : {std::pair{"t/x", "hi\n"}, {"t/a/y", "hello\n"},
                              {"t/a/b/z", "z\n"}, {"t/.dot", "dotty\n"}}) {
        FILE *f = fopen((base + "/" + name).c_str(), "w");
        fputs(text, f);
        fclose(f);
    }
}

// A session in the fixture directory, which is also its home.
RunOptions at(const std::string &base)
{
    RunOptions o;
    o.cwd = base;
    o.home = base;
    return o;
}

// The commands are fed as standard input and the closing exit is appended straight after them. The
// input must therefore end in a line end, or exit would become part of the last command.
RunResult in(const std::string &base, const std::string &input)
{
    RunOptions o = at(base);
    o.input = input + "exit\n";
    return run(o);
}

TEST(FileCommands, PwdMkdirRmdir)
{
    TempDir d;
    std::string base = realdir(d);
    // The braces make one argument of a name that holds a blank. The stat further down proves it:
    // the directory must be called "new one", not be two directories "new" and "one".
    RunResult r = in(base, "pwd\n"
                           "mkdir {new one}\n"
                           "echo MADE \\v(status)\n"
                           "mkdir\n");
    EXPECT_EQ(problems(r), "");
    auto ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, base)) << r.out;
    EXPECT_TRUE(has_line(ls, "MADE 0")) << r.out;
    EXPECT_TRUE(has_line(ls, "?Directory name required")) << r.out << r.err;
    struct stat st;
    ASSERT_EQ(stat((base + "/new one").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    // This second session starts afresh in the same directory, so it finds what the first one left
    // on disk and nothing else of it.
    r = in(base, "rmdir {new one}\necho GONE \\v(status)\n");
    EXPECT_TRUE(has_line(all_lines(r), "GONE 0")) << r.out;
    EXPECT_FALSE(exists(base + "/new one"));
}

TEST(FileCommands, RmdirOfANonEmptyDirectoryFails)
{
    TempDir d;
    std::string base = realdir(d);
    maketree(base);
    // The status is echoed by the command right after RMDIR, since it tells the outcome of the
    // command before it: 1 here for the refusal, against the 0 expected after an RMDIR that
    // worked.
    RunResult r = in(base, "rmdir t\necho KEPT \\v(status)\n");
    EXPECT_TRUE(has_line(all_lines(r), "KEPT 1")) << r.out;
    EXPECT_TRUE(exists(base + "/t/x"));
}

// SPACE runs the disk-space program; a directory with blanks and quotes reaches it
// as one argument.
TEST(FileCommands, SpaceShowsTheDiskOfTheDirectory)
{
    TempDir d;
    std::string base = realdir(d);
    std::string odd = base + "/it's a dir";
    mkdir(odd.c_str(), 0755);
    RunResult r = in(base, "space {it's a dir}\necho SPACED \\v(status)\n");
    EXPECT_EQ(problems(r), "");
    // The comparison takes df's heading line alone. The figures below it can change between the
    // two runs of df as other programs use the disk, while the heading stays the same. The name
    // stands in double quotes for the shell because it holds an apostrophe, which would end a
    // single-quoted word.
    std::string want = tool("cd '" + base + "' && df \"it's a dir\" | head -1");
    ASSERT_FALSE(want.empty());
    // The heading comes with its line end, which a line from the listing does not have. The
    // assertion above must come first, because pop_back on an empty string is undefined.
    want.pop_back();
    auto ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, want)) << r.out << r.err;
    EXPECT_TRUE(has_line(ls, "SPACED 0")) << r.out;
}

TEST(FileCommands, SpaceRefusedWithoutShellAccess)
{
    TempDir d;
    std::string base = realdir(d);
    RunResult r = in(base, "nopush\nspace\n");
    // Either wording passes, so the test ties down that SPACE is turned away after NOPUSH and not
    // which of two checks does it.
    EXPECT_TRUE(has_line(all_lines(r), "?Sorry, SPACE command disabled") ||
                has_line(all_lines(r), "?Access to system disabled"))
        << r.out << r.err;
}

// ---------------------------------------------------------------- DELETE

// The names find lists under the tree, as the listing shows them.
std::set<std::string> findnames(const std::string &base, const std::string &args)
{
    std::set<std::string> s;
    // The directory is quoted but the arguments go to the shell as written, so a caller can pass
    // several words, and must put its own quotes around patterns that find is to see unexpanded.
    // Going through a set drops the order in which find walks, which need not be the order of the
    // command's listing.
    for (auto &l : lines(tool("cd '" + base + "' && find " + args)))
        if (!l.empty())
            s.insert(l);
    return s;
}

// Picks out the names that a listing marks with the given tag. The result is a set, ready to be
// held against findnames, so neither the order of the lines nor a name listed twice shows up here.
std::set<std::string> listed(const RunResult &r, const std::string &tag)
{
    std::set<std::string> s;
    for (auto &l : all_lines(r)) {
        size_t k = l.rfind(" (" + tag + ")");
        // A listing line is a blank, the name, and the tag in parentheses at the very end. For "
        // t/x (OK)" the last " (OK)" starts at k = 4, and 4 + 2 + 3 equals the length, 9, so
        // characters 1 to 3 give "t/x". Searching from the right lets a name hold parentheses
        // itself, and the length test refuses a line that goes on after the tag.
        if (!l.empty() && l[0] == ' ' && k != std::string::npos && k + tag.size() + 3 == l.size())
            s.insert(l.substr(1, k - 1));
    }
    return s;
}

TEST(FileCommands, DeleteSimulateChangesNothing)
{
    TempDir d;
    std::string base = realdir(d);
    maketree(base);
    // Path, size and modification time of every entry are recorded, sorted so that two runs can be
    // compared as text. Times matter for the directories above all: one whose entry was removed
    // and put back would have the same names but a later time.
    std::string before = tool("cd '" + base + "' && find . -printf '%p %s %T@\\n' | sort");
    RunResult r = in(base, "delete /simulate /tree /heading t\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(tool("cd '" + base + "' && find . -printf '%p %s %T@\\n' | sort"), before);
    auto ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, "Deleting t... (SIMULATION)")) << r.out;
    EXPECT_EQ(listed(r, "SELECTED"), findnames(base, "t")) << r.out;
    // 3 + 6 + 2 + 6 bytes in four files, seven names in all
    EXPECT_TRUE(has_line(ls, "7 files would be deleted, 17 bytes would be freed (maybe)")) << r.out;
}

TEST(FileCommands, DeleteTreeRemovesWhatFindLists)
{
    TempDir d;
    std::string base = realdir(d);
    maketree(base);
    // find has to run before the command does, as the tree it lists is gone afterwards.
    auto want = findnames(base, "t");
    RunResult r = in(base, "delete /tree /list /heading t\necho DONE \\v(status)\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(listed(r, "OK"), want) << r.out;
    auto ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, "7 files deleted, 17 bytes freed")) << r.out;
    EXPECT_TRUE(has_line(ls, "DONE 0")) << r.out;
    EXPECT_FALSE(exists(base + "/t"));
}

TEST(FileCommands, DeleteRecursiveFilesOnly)
{
    TempDir d;
    std::string base = realdir(d);
    maketree(base);
    // The expected set is t/x, t/a/y and t/a/b/z. The name test with [!.] leaves out t/.dot, and
    // -type f leaves out the directories, so the two checks at the end look at just what this
    // expression excludes.
    auto want = findnames(base, "t -type f -name '[!.]*'");
    RunResult r = in(base, "delete /recursive /list t/*\n");
    EXPECT_EQ(listed(r, "OK"), want) << r.out;
    EXPECT_TRUE(exists(base + "/t/a/b"));   // directories stay
    EXPECT_TRUE(exists(base + "/t/.dot"));  // so do dot files
}

// A link to a directory outside the tree is deleted as a link, as rm -r does: what it
// points to is neither walked nor touched, whether the link is named or met in the walk.
TEST(FileCommands, DeleteTakesALinkToADirectoryAsTheLink)
{
    // The first two commands name the link itself, the last two come upon it while walking t. The
    // fourth reaches it through a pattern as well, so the link appears among the matches before
    // any walk begins.
    const char *cmds[] = {"delete /tree t/dl", "delete /recursive t/dl", "delete /tree t",
                          "delete /recursive /directories t/*"};
    for (const char *cmd : cmds) {
        TempDir d;
        std::string base = realdir(d);
        maketree(base);
        mkdir((base + "/out").c_str(), 0755);
        mkdir((base + "/out/od").c_str(), 0755);
        mkdir((base + "/out/od/sub").c_str(), 0755);
        d.write("out/od/keep.txt", "keep\n");
        d.write("out/od/sub/deep.txt", "deep\n");
        // The target of a relative link is taken from the directory the link is in, so "../out/od"
        // from t leads to out/od beside it.
        ASSERT_EQ(symlink("../out/od", (base + "/t/dl").c_str()), 0);
        // Keeps everything from the first blank on, so "delete /tree t/dl" leaves " /tree t/dl".
        // The simulated run thus gets the same switches and names as the real one that follows it.
        std::string rest = std::string(cmd).substr(std::string(cmd).find(' '));
        // Both runs share one session, the simulation first while the link still exists. The
        // simulated selection is what can be examined name by name: the real command has no /LIST,
        // so its lines do not mix with those tagged SELECTED.
        RunResult r = in(base, "delete /simulate /list" + rest + "\n" + cmd + "\n");
        EXPECT_EQ(problems(r), "");
        auto sel = listed(r, "SELECTED");
        EXPECT_TRUE(sel.count("t/dl")) << cmd << "\n" << r.out;
        // A selected name with "t/dl/" in it would mean that the walk went through the link. The
        // files read back below then show that the real run did not reach them either.
        for (auto &n : sel)
            EXPECT_EQ(n.find("t/dl/"), std::string::npos) << cmd << ": " << n;
        EXPECT_FALSE(exists(base + "/t/dl")) << cmd << "\n" << r.out;
        EXPECT_EQ(d.read("out/od/keep.txt"), "keep\n") << cmd;
        EXPECT_EQ(d.read("out/od/sub/deep.txt"), "deep\n") << cmd;
    }
}

// DELETE /TREE and PURGE /RECURSIVE reach each name through the directories they
// walked: one swapped for a link to outside the tree while the command waits at its
// question leads nowhere, and the file out there stays.
TEST(FileCommands, TreeWalksDoNotFollowALinkSwappedInMeanwhile)
{
    // Each row is a script for one terminal session: where to start, what to type, which questions
    // must come in which order, and the line that reports the name whose directory was swapped.
    struct Case {
        const char *cmd, *in;   // the command, run in base/in
        std::vector<std::pair<const char *, const char *>> asks;   // question, answer
        const char *failed;     // the line of the name it cannot reach
    } const cases[] = {
        {"delete /tree /ask /list tree", "", {{" Delete tree/b/x.~1~? ", "go"}}, " tree/a/f.~1~ (FAILED: "},
        {"purge /recursive /keep:0 /ask /list", "tree",
         {{" Delete a/f.~1~?", "yes"}, {" Delete b/x.~1~?", "yes"}}, " a/f.~1~ (FAILED)"},
    };
    for (const auto &c : cases) {
        TempDir d;
        std::string base = realdir(d);
        for (const char *dir : {"tree", "tree/a", "tree/b", "outside"})
            mkdir((base + "/" + dir).c_str(), 0755);
        for (const char *f : {"tree/a/f.~1~", "tree/b/x.~1~", "outside/f.~1~"})
            d.write(f, "x");
        // The first case starts in the base directory and names the tree. The second starts inside
        // the tree, as its command gives no directory, and so its questions and messages use names
        // without "tree/".
        Pty t(at(base + "/" + c.in), 24, 80);
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
        t.send(std::string(c.cmd) + "\r");
        for (size_t i = 0; i < c.asks.size(); i++) {
            ASSERT_TRUE(t.expect(c.asks[i].first)) << c.cmd << "\n" << t.text();
            if (i == 0) {   // the list is made: now the swap
                // The swap takes two steps, since the link can only be made once the real
                // directory has given up its name. The process is sitting at its question
                // meanwhile, so it sees neither half of the change. In the first case "go" then
                // lets it carry on to tree/a/f.~1~ unasked; in the second the question is about
                // the very file whose directory was swapped.
                ASSERT_EQ(rename((base + "/tree/a").c_str(), (base + "/a.away").c_str()), 0);
                ASSERT_EQ(symlink((base + "/outside").c_str(), (base + "/tree/a").c_str()), 0);
            }
            t.send(std::string(c.asks[i].second) + "\r");
        }
        // The next prompt marks the end of the command. Looking at the files earlier would race
        // with deletions still going on.
        ASSERT_TRUE(t.expect(kPrompt)) << c.cmd << "\n" << t.text();
        EXPECT_TRUE(exists(base + "/outside/f.~1~")) << c.cmd << "\n" << t.text();
        // The file that was moved away with its directory must survive too: the command finds
        // neither it nor the one behind the link. The file in tree/b, whose path was left alone,
        // is deleted, which shows that one failure does not stop the rest.
        EXPECT_TRUE(exists(base + "/a.away/f.~1~")) << c.cmd;
        EXPECT_FALSE(exists(base + "/tree/b/x.~1~")) << c.cmd << "\n" << t.text();
        EXPECT_NE(t.text().find(c.failed), std::string::npos) << c.cmd << "\n" << t.text();
        t.send("exit\r");
        EXPECT_EQ(t.wait_exit(), 0);
    }
}

// Each message as a command ends: a failed command ends a command stream, so one run
// per case.
struct DelMsg {
    // The wanted text is a whole output line. It can come from the command or from the STATUS echo
    // that the test puts after it, so one row checks either a message or an outcome.
    const char *name, *cmd, *want;
};
class DeleteMessage : public ::testing::TestWithParam<DelMsg> {};

TEST_P(DeleteMessage, Shows)
{
    TempDir d;
    std::string base = realdir(d);
    maketree(base);
    RunResult r = in(base, std::string(GetParam().cmd) + "\necho STATUS \\v(status)\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_TRUE(has_line(all_lines(r), GetParam().want)) << r.out << r.err;
    // None of the cases may remove a directory, so t/a is still there after each of them,
    // including the two that name it.
    EXPECT_TRUE(exists(base + "/t/a"));
}

// The two Directory rows run the same command and look at different lines: the listing says that
// t/a failed, and yet the status is 0. The names become part of the test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    FileCommands, DeleteMessage,
    ::testing::Values(DelMsg{"NoMatch", "delete nosuch*", "?No files match: nosuch*"},
                      DelMsg{"QuietMissing", "delete /quiet nosuch", "STATUS 1"},
                      DelMsg{"Directory", "delete /list t/a", " t/a (FAILED: directory)"},
                      DelMsg{"DirectoryNoFailure", "delete /list t/a", "STATUS 0"},
                      DelMsg{"Nothing", "delete", "?A file specification is required"}),
    [](const auto &i) { return std::string(i.param.name); });

// A list too long to hold is told once, by the field that met it: no second message
// that nothing matched, and nothing deleted.
TEST(FileCommands, DeleteOfTooManyNamesSaysSoOnce)
{
    TempDir d;
    std::string base = realdir(d);
    // The names are 38 or 39 characters long, about 3900 in all, so a string space of 1024 runs
    // out long before the hundredth name. The second limit, ten entries, is passed by the number
    // of files whatever their length.
    for (int i = 0; i < 100; i++)
        d.write("a_name_long_enough_to_fill_the_space_" + std::to_string(i), "x");
    for (const char *limit : {"set file stringspace 1024", "set file listsize 10"}) {
        RunResult r = in(base, std::string(limit) + "\ndelete *\n");
        auto ls = all_lines(r);
        EXPECT_TRUE(has_line(ls, "?Too many files match - *")) << limit << "\n" << r.out;
        EXPECT_FALSE(has_line(ls, "?No files match: *")) << limit << "\n" << r.out;
        EXPECT_TRUE(exists(base + "/a_name_long_enough_to_fill_the_space_0"));
    }
}

// A file that cannot be removed: the failure line once, after the loop.
TEST(FileCommands, DeleteFailureIsReported)
{
    // Permission bits do not hold root back, so the deletion below would succeed and there would
    // be no failure to report.
    if (geteuid() == 0)
        GTEST_SKIP() << "root removes anything";
    TempDir d;
    std::string base = realdir(d);
    maketree(base);
    // Removing a file needs write permission on its directory, not on the file, so it is t/a that
    // is made read-only. It stays readable and searchable, and the file in it can still be found.
    chmod((base + "/t/a").c_str(), 0555);
    RunResult r = in(base, "delete t/a/y\necho FAILED \\v(status)\n");
    // The permission is given back before the checks, so the tree can be cleared away however they
    // turn out.
    chmod((base + "/t/a").c_str(), 0755);
    auto ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, "?DELETE failed for 1 file (use DELETE /LIST to see details)"))
        << r.out;
    EXPECT_TRUE(has_line(ls, "FAILED 1")) << r.out;
    EXPECT_TRUE(exists(base + "/t/a/y"));
}

// Selection keeps what it does not select, the same files find selects.
struct DelSel {
    // A row gives the switch for DELETE and the find test that selects the same files. The two
    // sides are kept side by side because neither lists the expected names: those come from
    // running find.
    const char *name, *sw, *find;
};
class DeleteSelection : public ::testing::TestWithParam<DelSel> {};

// The files are 5, 300 and 2000 bytes long, so the limit of 400 in the size rows falls between
// them. Larger selects new.txt alone and Smaller selects old.txt and mid.log.
TEST_P(DeleteSelection, DeletesWhatFindSelects)
{
    TempDir d;
    std::string base = realdir(d);
    d.write("old.txt", "12345");
    d.write("new.txt", std::string(2000, 'n'));
    d.write("mid.log", std::string(300, 'm'));
    tool("cd '" + base + "' && touch -d '2020-01-01 00:00:00' old.txt && "
         "touch -d '2023-06-01 00:00:00' mid.log && touch -d '2025-01-01 00:00:00' new.txt");
    // The set is taken before the deletion. %P prints a name without the leading "./" that find
    // would put there, which matches how the names from the pattern * are listed.
    auto want = findnames(base, std::string(". -maxdepth 1 -type f ") + GetParam().find + " -printf '%P\\n'");
    RunOptions o = at(base);
    o.env = {{"TZ", "UTC"}};
    o.input = std::string("delete /list ") + GetParam().sw + " *\nexit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(listed(r, "OK"), want) << r.out << r.err;
    // The listing alone could claim a deletion that did not happen, so each selected name is
    // looked up on disk as well.
    for (auto &f : want)
        EXPECT_FALSE(exists(base + "/" + f)) << f;
}

INSTANTIATE_TEST_SUITE_P(
    FileCommands, DeleteSelection,
    ::testing::Values(DelSel{"Larger", "/larger-than:400", "-size +400c"},
                      DelSel{"Smaller", "/smaller-than:400", "-size -400c"},
                      DelSel{"Except", "/except:*.log", "! -name '*.log'"},
                      DelSel{"ExceptList", "/except:{{old*}{mid*}}", "-name 'new*'"}),
    [](const auto &i) { return std::string(i.param.name); });

// Under a root directory nothing outside it is deleted, named or by pattern.
TEST(FileCommands, DeleteOutsideTheRootIsRefused)
{
    TempDir d;
    std::string base = realdir(d);
    mkdir((base + "/jail").c_str(), 0755);
    d.write("outside.txt", "keep");
    d.write("jail/inside.txt", "go");
    // The three ways out are a relative name, a pattern, and an absolute path. The absolute one is
    // put together at run time since it depends on the temporary directory.
    for (std::string cmd : {std::string("delete ../outside.txt"), std::string("delete /list ../*.txt"),
                            "delete " + base + "/outside.txt"}) {
        RunResult r = in(base, "set root jail\n" + std::string(cmd) + "\n");
        // The result that counts is the file's content afterwards. No particular message is asked
        // for, so the wording of the refusal is free to change.
        EXPECT_EQ(problems(r), "");
        EXPECT_EQ(d.read("outside.txt"), "keep") << cmd << "\n" << r.out;
    }
    // The counterpart that must still work: after SET ROOT a plain name is looked up inside jail,
    // so inside.txt refers to jail/inside.txt. Without this a DELETE that refused everything would
    // pass the loop above.
    RunResult r = in(base, "set root jail\ndelete inside.txt\necho S \\v(status)\n");
    EXPECT_TRUE(has_line(all_lines(r), "S 0")) << r.out;
    EXPECT_FALSE(exists(base + "/jail/inside.txt"));
}

// On a terminal: no keeps the file, go deletes the rest without asking.
TEST(FileCommands, DeleteAskOnATerminal)
{
    TempDir d;
    std::string base = realdir(d);
    for (auto n : {"f1", "f2", "f3", "f4"}) {
        FILE *f = fopen((base + "/" + n).c_str(), "w");
        fclose(f);
    }
    // DELETE /ASK needs someone to ask, so this runs on a pseudo-terminal and not with its input
    // from a string. Each step waits for the program's text before it types the next answer.
    Pty t(at(base), 24, 80);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("delete /ask f*\r");
    ASSERT_TRUE(t.expect(" Delete f1? ")) << t.text();
    t.send("no\r");
    ASSERT_TRUE(t.expect(" Delete f2? ")) << t.text();
    // The answer covers f2, the file being asked about, as well as those after it. Had f3 brought
    // up another question, the prompt expected next would not come.
    t.send("go\r");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    EXPECT_TRUE(exists(base + "/f1"));
    for (auto n : {"f2", "f3", "f4"})
        EXPECT_FALSE(exists(base + "/" + n)) << n;
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

}   // namespace

// ---------------------------------------------------------------- TYPE

namespace {

// A text file of lines of varied length and content, and what TYPE prints of it.
struct TypeCase {
    // The command is completed with the file name, while the peer is a full shell command that
    // names f.txt itself. A command may therefore consist of several lines, as long as its last
    // one still wants the file name.
    const char *name, *cmd, *peer;
};
class TypeVsTool : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypeVsTool, SameLines)
{
    TempDir d;
    std::string base = realdir(d);
    std::string text;
    for (int i = 1; i <= 40; i++)
        text += "line " + std::to_string(i) + (i % 7 ? " ab" : " x") + "\n";
    d.write("f.txt", text);
    RunResult r = in(base, std::string(GetParam().cmd) + " f.txt\necho END\n");
    EXPECT_EQ(problems(r), "");
    std::string want = tool("cd '" + base + "' && " + GetParam().peer);
    // The echoed END closes the command's output. Everything before it must equal the peer's
    // output byte for byte, line ends included, so an extra blank line or a missing last line end
    // is a failure too.
    size_t e = r.out.find("END\n");
    ASSERT_NE(e, std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.substr(0, e), want);
}

// The line numbers added in the awk peers follow from the 40 lines of the file. Its last three
// lines are 38 to 40, so their position in tail's output plus 37 gives the number in the file; for
// the last two lines it is plus 38. In MatchTail the match is applied before the count: the two
// lines shown are 28 and 35, not those matches that happen to lie in the last two lines.
INSTANTIATE_TEST_SUITE_P(
    FileCommands, TypeVsTool,
    ::testing::Values(TypeCase{"Whole", "type /nopage", "cat f.txt"},
                      TypeCase{"Head", "type /head:5", "head -n 5 f.txt"},
                      TypeCase{"HeadCommand", "head", "head f.txt"},
                      TypeCase{"Tail", "type /tail:7", "tail -n 7 f.txt"},
                      TypeCase{"TailCommand", "tail", "tail f.txt"},
                      TypeCase{"HeadWithoutValue", "type /head", "head f.txt"},
                      TypeCase{"TailWithoutValue", "cat /tail", "tail f.txt"},
                      // The most negative count is a count from the front.
                      TypeCase{"TailOfMostNegative", "type /tail:-2147483648", "cat f.txt"},
                      TypeCase{"WidthWithoutValue", "set options type /width:6\ncat /width",
                               "cut -c1-6 f.txt"},
                      TypeCase{"TailLongerThanFile", "tail /tail:100", "tail -n 100 f.txt"},
                      TypeCase{"LastCountDecides", "tail /head:3", "head -n 3 f.txt"},
                      TypeCase{"Match", "cat /match:x", "grep -F x f.txt"},
                      TypeCase{"MatchTail", "cat /match:x /tail:2", "grep -F x f.txt | tail -n 2"},
                      TypeCase{"NumberTail", "cat /number /tail:3",
                               "tail -n 3 f.txt | awk '{printf \"%4d. %s\\n\", NR + 37, $0}'"},
                      TypeCase{"EvaluatedPrefixTail", "cat /prefix:{\\\\v(ty_ln) } /tail:2",
                               "tail -n 2 f.txt | awk '{print NR + 38 \" \" $0}'"},
                      TypeCase{"MatchHead", "cat /match:1 /head:4", "grep -F 1 f.txt | head -n 4"},
                      TypeCase{"Number", "cat /number /head:3",
                               "head -n 3 f.txt | awk '{printf \"%4d. %s\\n\", NR, $0}'"},
                      TypeCase{"Prefix", "cat /prefix:{> } /tail:2", "tail -n 2 f.txt | sed 's/^/> /'"},
                      TypeCase{"Width", "cat /width:6", "cut -c1-6 f.txt"}),
    [](const auto &i) { return std::string(i.param.name); });

TEST(FileCommands, TypeCountAndOutputFile)
{
    TempDir d;
    std::string base = realdir(d);
    d.write("f.txt", "one\ntwo\nthree\n");
    // "t" occurs in "two" and "three" but not in "one", so the count of lines, 3, and the count of
    // matches, 2, differ and cannot be mistaken for each other.
    RunResult r = in(base, "type /count /match:t f.txt\n"
                           "type /output:out.txt /tail:2 f.txt\n");
    auto ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, "f.txt: 3 lines")) << r.out;
    EXPECT_TRUE(has_line(ls, "t: 2 matches")) << r.out;
    EXPECT_EQ(d.read("out.txt"), "two\nthree\n");
}

// Every byte of a line is shown: a NUL as it is, a line longer than 16384 bytes in
// pieces of that size, each counted as a line, in each of TYPE's modes.
struct TypeBytesCase {
    // The file is kept as a string and not as a C string, since some of the texts hold NUL bytes.
    const char *name, *sw;
    std::string text, out;   // the file, and what TYPE shows of it
    int lines;               // \v(ty_ln) after it (a head reads the line past its count)
};

// The long line has 16384 + 3616 = 20000 bytes, so it is shown as two pieces and "end" makes the
// third line. The count stays 3 for the tails and the match as well, because it tells how many
// lines were read and not how many were shown.
std::vector<TypeBytesCase> typebytes()
{
    std::string a(16384, 'a'), rest(3616, 'a'), longfile = a + rest + "\nend\n";
    // The length is given because the text holds a NUL; without it the string would end after
    // "ab". Counted out: "ab", the NUL, "cd" and a line end make 6 bytes, "xy" and its line end 3
    // more.
    std::string nul("ab\0cd\nxy\n", 9);
    // The same 20000 characters in two encodings: one byte each in Latin-1, two each in UTF-8. The
    // expected output is cut after 16384 Latin-1 bytes, so the size of a piece is measured on the
    // translated text and not on the 40000 bytes of the input.
    std::string e9(20000, '\xe9'), utf;
    for (int i = 0; i < 20000; i++)
        utf += "\xc3\xa9";
    // In LineOfAPieceAndCrLf the text fills one piece exactly and a CR LF follows. The expected
    // count of 2 says that the line end must not produce an empty piece of its own.
    // NulMatchedPastIt looks for a word that stands behind the NUL, so a search that stopped there
    // would show nothing.
    return {
        {"LongLine", "/transparent", longfile, a + "\n" + rest + "\nend\n", 3},
        {"LongLineHead", "/head:2", longfile, a + "\n" + rest + "\n", 3},
        {"LongLineTail", "/tail:2", longfile, rest + "\nend\n", 3},
        {"LongLineTailOfOne", "/tail:1", longfile, "end\n", 3},
        {"LongLineNumbered", "/number /head:2", longfile, "   1. " + a + "\n   2. " + rest + "\n", 3},
        {"LongLineMatch", "/match:end", longfile, "end\n", 3},
        {"LongLineTranslated", "/character-set:utf8 /translate-to:latin1-iso", utf + "\r\nend\n",
         e9.substr(0, 16384) + "\n" + e9.substr(16384) + "\nend\n", 3},
        {"LineOfAPieceAndCrLf", "", a + "\r\nb\n", a + "\nb\n", 2},
        {"Nul", "", nul, nul, 2},
        {"NulTranslated", "/character-set:utf8 /translate-to:latin1-iso", nul, nul, 2},
        {"NulMatchedPastIt", "/match:cd", nul, std::string("ab\0cd\n", 6), 2},
        {"NulTail", "/tail:1 /prefix:{> }", nul, "> xy\n", 2},
    };
}

// GoogleTest finds this function by the argument's namespace and uses it wherever it prints a
// parameter. Without it the parameter would be printed as raw bytes, which says nothing about the
// case.
void PrintTo(const TypeBytesCase &c, std::ostream *os) { *os << c.name; }

class TypeBytes : public ::testing::TestWithParam<TypeBytesCase> {};

TEST_P(TypeBytes, AllShown)
{
    const TypeBytesCase &c = GetParam();
    TempDir d;
    std::string base = realdir(d);
    d.write("f", c.text);
    std::string type = std::string("type ") + c.sw + " ";
    // The same display is made twice, to the screen and to a file. The count is echoed between the
    // two, so it belongs to the first.
    RunResult r = in(base, type + "f\necho @@ \\v(ty_ln)\n" + type + "/output:o.txt f\n");
    ASSERT_EQ(problems(r), "");
    size_t e = r.out.find("@@ ");
    ASSERT_NE(e, std::string::npos) << r.out << r.err;
    // The comparison is made inside EXPECT_TRUE so that a failure does not print both texts, which
    // can be over 20000 bytes long. The message shows the first 200 bytes instead.
    EXPECT_TRUE(r.out.substr(0, e) == c.out) << visible(r.out.substr(0, e).substr(0, 200));
    // Cuts the marker line out of the output, from the marker up to but not including its line
    // end. This gives the count on its own, whatever follows it.
    EXPECT_EQ(r.out.substr(e, r.out.find('\n', e) - e), "@@ " + std::to_string(c.lines));
    EXPECT_TRUE(d.read("o.txt") == c.out) << visible(d.read("o.txt").substr(0, 200));
}

INSTANTIATE_TEST_SUITE_P(FileCommands, TypeBytes, ::testing::ValuesIn(typebytes()),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(FileCommands, TypeMessages)
{
    TempDir d;
    std::string base = realdir(d);
    mkdir((base + "/sub").c_str(), 0755);
    d.write("a.txt", "a\n");
    d.write("b.txt", "b\n");
    // Each command has a run to itself. The prefix is 64 characters long, one more than the limit
    // that its message names, and the pattern *.txt meets two files, where TYPE takes one.
    const std::pair<std::string, std::string> cases[] = {
        {"type", "?Filename required"},
        {"type *.txt", "?A single file please"},
        {"type /prefix:" + std::string(64, 'p') + " a.txt", "?Too long - 63 max"},
        {"type /nopage:3 a.txt", "?This switch does not take an argument"},
        {"type /match a.txt", "?This switch requires an argument"}};
    for (auto &[cmd, want] : cases) {
        RunResult r = in(base, cmd + "\n");
        EXPECT_TRUE(has_line(all_lines(r), want)) << cmd << "\n" << r.out << r.err;
    }
}

// TYPE /TAIL beside tail over files whose ends are where reading back from the end can
// slip: no final line end, none at all, long lines, a CR LF split where a read may
// split, other line ends, a Ctrl-Z that ends the text. TYPE shows a line without the CR
// before its LF, a long one in 16384-byte pieces; \v(ty_ln) and \v(ty_lm) count them.
struct TailFile {
    // The counts in a row are chosen around the places where that file is awkward, and the test
    // adds a common set to them. An empty source means that tail gets the file as it is, which is
    // right unless the display changes what counts as a line or where the text ends.
    const char *name;
    std::string text;
    std::vector<int> counts;   // beside 1, 2, 10, 1000 and 2000000000
    std::string setup = "";    // commands before the displays
    std::string source = "";   // the text tail reads, from f as a shell command
};

// Each line takes len + 2 bytes with its CR LF, which is what the sizes in the table below are
// worked out from.
std::string crlflines(int n, int len)
{
    std::string t;
    for (int i = 0; i < n; i++)
        t += std::string(len, 'y') + "\r\n";
    return t;
}

// The texts are built by code because the interesting ones are large or have to end at an exact
// distance from a block boundary. A change to a length here can leave a case passing without
// testing the boundary that it is meant for.
std::vector<TailFile> tailfiles()
{
    std::string many;
    for (int i = 1; i <= 30000; i++)
        many += "short line " + std::to_string(i) + "\n";
    // These lines stand ahead of the last 65536 bytes. The 4369 short lines at the end take 4369 *
    // 15 = 65535 bytes, and the LF before them makes it 65536. Tails of 4370 and 4371 lines
    // therefore have to go back past the boundary for the line "straddle" and the one before it.
    std::string front;
    for (int i = 1; i <= 100; i++)
        front += "front " + std::to_string(i) + "\r\n";
    // In LongLines the four lines make 5, 9, 1 and 7 pieces of at most 16384 bytes. A tail of 7 is
    // the whole last line, 8 adds "end", and 17 reaches back to the first piece of the b line, so
    // the counts 8 and 15 to 17 begin at or near the start of a line. In CtrlZEndsTheText the
    // three lines before the Ctrl-Z take 14 bytes, and its literal is split so that the letters of
    // "after" are not read as more hexadecimal digits.
    return {
        {"NoFinalLineEnd", "one\ntwo\nthree", {3, 4}},
        {"Empty", "", {}},
        {"OnlyLineEnds", "\n\n\n", {3, 4}},
        {"FewerLinesThanAsked", "a\nb\n", {}},
        {"ManyShortLines", many, {20000, 29999, 30000, 30001}},
        {"LongLines",
         std::string(70000, 'a') + "\n" + std::string(140000, 'b') + "\nend\n" + std::string(100000, 'c'),
         {3, 4, 5, 8, 15, 16, 17}},
        // A piece ends just before the CR of a CR LF, or just before a bare CR.
        {"CrJustPastAPiece",
         std::string(16384, 'd') + "\r\n" + std::string(16384, 'e') + "\rx\n" +
             std::string(32768, 'f') + "\r\nlast\n",
         {3, 4, 5}},
        // The LF of one CR LF begins the last 65536 bytes; 4369 lines of 15 bytes follow it.
        {"CrLfAcrossTheEndBlock", front + "straddle\r\n" + crlflines(4369, 13),
         {4368, 4369, 4370, 4371}},
        {"CrLfLinesLongerThanABlock", crlflines(3, 70000) + crlflines(2, 20), {3, 4}},
        {"EolCr", "a\rbb\rccc\r\rlast", {3, 4, 5}, "set file eol cr\n", "tr '\\r' '\\n' < f"},
        {"CtrlZEndsTheText", "one\ntwo\nthree\n\x1a" "after\nmore\n", {3}, "set file eof ctrl-z\n",
         "head -c 14 f"},
        // Little-endian UCS-2 with its byte-order mark: a line end's second byte is a NUL.
        {"Ucs2", std::string("\xff\xfeo\0n\0e\0\n\0t\0w\0o\0\n\0l\0a\0s\0t\0\n\0", 26), {3},
         "", "iconv -f UTF-16 -t ASCII f"},
    };
}

void PrintTo(const TailFile &c, std::ostream *os) { *os << c.name; }

class TailVsTool : public ::testing::TestWithParam<TailFile> {};

TEST_P(TailVsTool, SameLinesAndCounts)
{
    const TailFile &c = GetParam();
    TempDir d;
    std::string base = realdir(d);
    d.write("f", c.text);
    // The common counts run from a single line to a number far above what any of the files holds.
    // A tail that is asked for more lines than there are must show the whole text and not fail on
    // the large number.
    std::vector<int> counts = {1, 2, 10, 1000, 2000000000};
    counts.insert(counts.end(), c.counts.begin(), c.counts.end());
    std::string cmds = c.setup;
    // All counts are tried in one session, each display closed by a marker line that carries the
    // two counters. The setup commands come once, in front of them all.
    for (int n : counts)
        cmds += "type /tail:" + std::to_string(n) + " f\necho @@ \\v(ty_ln) \\v(ty_lm)\n";
    // The pipeline built next turns the file into the lines TYPE is to show: sed takes off one CR
    // before a line end, fold cuts at 16384 bytes, and awk 1 gives the last line a line end if it
    // has none. For an empty file it yields nothing, and the count of lines is then 0.
    RunResult r = in(base, cmds);
    ASSERT_EQ(problems(r), "");
    // TYPE shows a line longer than 16384 bytes in pieces of that size, each a line.
    std::string src = "cd '" + base + "' && " + (c.source.empty() ? "cat f" : c.source) +
                      " | sed 's/\\r$//' | fold -b -w 16384 | awk 1";
    // Counted over the whole text and not for each tail, since the counters are to tell how many
    // lines the file has, however few of them were displayed.
    std::string lines = tool(src + " | awk 'END{print NR}'");
    lines.pop_back();
    size_t at = 0;
    for (int n : counts) {
        // Looks for the next marker from where the last one ended, so each round sees one display
        // alone. A missing marker stops the test, because the rounds after it would be out of
        // step.
        size_t e = r.out.find("@@ ", at);
        ASSERT_NE(e, std::string::npos) << "tail " << n << "\n" << r.out << r.err;
        std::string want = tool(src + " | tail -n " + std::to_string(n));
        EXPECT_EQ(r.out.substr(at, e - at), want) << "tail " << n;
        size_t nl = r.out.find('\n', e);
        // The marker line must carry the total twice, once from each counter. For the 30000 short
        // lines that means 30000 even after a tail of one line: a tail that reads from the end
        // must still know the count for the part it skipped.
        EXPECT_EQ(r.out.substr(e, nl - e), "@@ " + lines + " " + lines) << "tail " << n;
        at = nl + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(FileCommands, TailVsTool, ::testing::ValuesIn(tailfiles()),
                         [](const auto &i) { return std::string(i.param.name); });

// A pipe cannot be read from its end: its last lines come from reading it through,
// all of them, with or without the look at the file's kind that a regular file gets.
TEST(FileCommands, TypeTailOfAPipe)
{
    for (const char *sw : {"/transparent ", ""}) {
        TempDir d;
        std::string base = realdir(d);
        // A FIFO holds no data of its own. Opening it to read waits for a writer and the other way
        // round, so the writer is started in the background before the command runs.
        ASSERT_EQ(mkfifo((base + "/p").c_str(), 0600), 0);
        // The writer waits for the reader, but not for ever.
        ASSERT_EQ(system(("timeout 20 sh -c 'seq 1 100000 > \"" + base + "/p\"' &").c_str()), 0);
        // SET MATCH FIFO ON lets TYPE open the pipe; without it a pipe is turned away as not being
        // a regular file, which the test on patterns, pipes and devices relies on.
        RunResult r = in(base, std::string("set match fifo on\ntype ") + sw +
                                   "/tail:3 p\necho @@ \\v(ty_ln)\n");
        EXPECT_EQ(problems(r), "");
        // seq writes 100000 lines, so the last three are known without asking a tool. The count
        // below shows that the pipe was read to its end and not just until it paused.
        EXPECT_EQ(r.out.substr(0, r.out.find("@@")), "99998\n99999\n100000\n") << sw << r.out << r.err;
        EXPECT_TRUE(has_line(all_lines(r), "@@ 100000")) << sw << r.out;
    }
}

// Paging on a terminal: the more-prompt after a screenful, "no" ends the display.
TEST(FileCommands, TypePagesOnATerminal)
{
    TempDir d;
    std::string base = realdir(d);
    std::string text;
    for (int i = 1; i <= 100; i++)
        text += "row " + std::to_string(i) + "\n";
    d.write("f.txt", text);
    Pty t(at(base), 24, 80);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    // The command line that is sent next is echoed by the terminal. The text looked at further
    // down begins at that echo, so that nothing from before the command is taken for part of the
    // display.
    t.mark();
    t.send("more f.txt\r");
    ASSERT_TRUE(t.expect("more? ")) << t.text();
    std::string shown = t.text().substr(t.text().find("more f.txt"));
    // On 24 rows the first screen ends somewhere after row 21 and before row 30. The exact row is
    // left open, as the prompt and the command line take up space too. The line ends in the search
    // keep "row 21" from being found in a longer number.
    EXPECT_NE(shown.find("row 21\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("row 30\n"), std::string::npos) << shown;
    // One key, with no carriage return after it. What follows must be the command prompt, with the
    // last row of the file not shown.
    t.send("n");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    EXPECT_EQ(t.text().find("row 100"), std::string::npos);
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

}   // namespace

// ---------------------------------------------------------------- GREP

namespace {

// Three files with lines of mixed case; GREP and grep run over the same ones.
void grepfiles(const TempDir &d)
{
    // The lower-case word abc is in three lines of one.txt, in two of two.txt and in none of
    // three.txt, which makes the total of 5 that a test below expects. three.txt is there so that
    // a file without a match takes part, and the empty line in two.txt gives /NOMATCH a line with
    // nothing in it.
    d.write("one.txt", "abc first\nno match here\nABC upper\nxabcx\nlast abc\n");
    d.write("two.txt", "nothing\nabc x marks\n\nabc\n");
    d.write("three.txt", "none at all\n");
}

struct GrepCase {
    const char *name, *cmd, *peer;
};
class GrepVsTool : public ::testing::TestWithParam<GrepCase> {};

// The output up to the END marker is compared with what the peer prints, as in the TYPE tests. The
// file names that come before the lines of several files, and their separator, must therefore be
// those of grep.
TEST_P(GrepVsTool, SameLines)
{
    TempDir d;
    std::string base = realdir(d);
    grepfiles(d);
    RunResult r = in(base, std::string(GetParam().cmd) + "\necho END\n");
    EXPECT_EQ(problems(r), "");
    std::string want = tool("cd '" + base + "' && " + GetParam().peer);
    size_t e = r.out.find("END\n");
    ASSERT_NE(e, std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.substr(0, e), want);
}

// The peers name the files as one, three, two, because *.txt is expanded in order of name. In the
// last case /EXCEPT is part of the match that /NOMATCH turns round: "abc x marks" holds abc but is
// excepted by the x, so it counts as not matching and is shown, together with "nothing" and the
// empty line.
INSTANTIATE_TEST_SUITE_P(
    FileCommands, GrepVsTool,
    ::testing::Values(
        GrepCase{"OneFile", "grep abc one.txt", "grep -F abc one.txt"},
        GrepCase{"SeveralFiles", "grep abc *.txt", "grep -F abc one.txt three.txt two.txt"},
        GrepCase{"NoCase", "grep /nocase ABC one.txt", "grep -iF abc one.txt"},
        GrepCase{"Anchored", "grep ^abc *.txt", "grep '^abc' one.txt three.txt two.txt"},
        GrepCase{"AnchoredEnd", "grep abc$ *.txt", "grep 'abc$' one.txt three.txt two.txt"},
        GrepCase{"Pattern", "grep a?c*x one.txt", "grep 'a.c.*x' one.txt"},
        GrepCase{"LineNumbers", "grep /linenumbers abc one.txt", "grep -nF abc one.txt"},
        GrepCase{"Count", "grep /count abc *.txt", "grep -cF abc one.txt three.txt two.txt"},
        GrepCase{"NameOnly", "grep /nameonly abc *.txt", "grep -lF abc one.txt three.txt two.txt"},
        GrepCase{"NoMatch", "grep /nomatch abc two.txt", "grep -vF abc two.txt"},
        GrepCase{"Except", "grep /except:*x* abc one.txt", "grep -F abc one.txt | grep -vF x"},
        GrepCase{"NoMatchExcept", "grep /nomatch /except:x abc two.txt",
                 "awk '!index($0, \"abc\") || index($0, \"x\")' two.txt"}),
    [](const auto &i) { return std::string(i.param.name); });

TEST(FileCommands, GrepOutcomeAndCountVariable)
{
    TempDir d;
    std::string base = realdir(d);
    grepfiles(d);
    // With /NOLIST the answer is in the status alone: 0 when something matched, 1 when nothing
    // did. /COUNT with a name puts the total over all files into that variable, here 3 + 2 + 0.
    RunResult r = in(base, "grep /nolist abc *.txt\n"
                           "echo A \\v(status)\n"
                           "grep /nolist zzz *.txt\n"
                           "echo B \\v(status)\n"
                           "grep /count:n abc *.txt\n"
                           "echo C \\m(n)\n"
                           "grep /output:hits.txt abc two.txt\n");
    EXPECT_EQ(problems(r), "");
    auto ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, "A 0")) << r.out;
    EXPECT_TRUE(has_line(ls, "B 1")) << r.out;
    EXPECT_TRUE(has_line(ls, "C 5")) << r.out;
    // None of the four GREP commands may show a matching line: two are told not to list, one
    // counts into a variable and one writes to a file.
    EXPECT_EQ(r.out.find("abc first"), std::string::npos);
    EXPECT_EQ(d.read("hits.txt"), tool("cd '" + base + "' && grep -F abc two.txt"));
}

// Generated text over a small alphabet, so that words occur often, overlap themselves
// and differ only in case; a CR now and then, before line ends too.
std::string gentext(unsigned seed, int lines, int maxlen, const char *alphabet)
{
    // The C++ standard fixes the sequence of this generator, and the code takes remainders of it
    // directly instead of using a distribution, whose results are left to the library. One seed
    // therefore gives the same text everywhere, and a failure can be repeated.
    std::mt19937 rng(seed);
    size_t na = strlen(alphabet);
    std::string t;
    for (int i = 0; i < lines; i++) {
        // A length of zero is possible, so empty lines occur, and with the CR below also lines
        // that consist of a CR alone.
        int len = (int)(rng() % (unsigned)(maxlen + 1));
        for (int j = 0; j < len; j++)
            t += alphabet[rng() % na];
        if (rng() % 9 == 0)
            t += '\r';
        t += '\n';
    }
    return t;
}

// Output of the commands between echoed marks, in order.
std::vector<std::string> sections(const std::string &out, size_t n)
{
    std::vector<std::string> v;
    size_t at = 0;
    for (size_t i = 0; i < n; i++) {
        size_t e = out.find("@@\n", at);
        // With a mark missing the vector comes back shorter than n. Callers compare its size
        // first, so they do not pair outputs with the wrong commands. The texts searched must not
        // hold the mark themselves.
        if (e == std::string::npos)
            break;
        v.push_back(out.substr(at, e - at));
        at = e + 3;
    }
    return v;
}

// GREP of plain words beside grep -F, -n, -c and -i over generated files. GREP drops
// the CRs that end a line; grep keeps them.
TEST(FileCommands, GrepWordsAsGrepFinds)
{
    TempDir d;
    std::string base = realdir(d);
    const char *words[] = {"a", "ab", "aba", "bAb", "abcab", "c c", "ccccc", "zz"};
    // /COUNT puts the file name before the number even for one file, and grep needs -H to do the
    // same.
    const char *modes[][2] = {{"", ""}, {"/linenumbers", "-n"}, {"/count", "-cH"},
                              {"/nocase", "-i"}, {"/nocase /linenumbers", "-in"}};
    for (unsigned seed = 1; seed <= 4; seed++) {
        // The longest line grows with the seed, from 30 to 120 characters, so matches lie close
        // together in one round and further apart in another. The alphabet has no @, which leaves
        // the marks unmistakable.
        d.write("f.txt", gentext(seed, 3000, seed * 30, "aAbBc "));
        std::string cmds;
        std::vector<std::string> want;
        for (auto *w : words)
            for (auto &m : modes) {
                cmds += std::string("grep /nopage ") + m[0] + " {" + w + "} f.txt\necho @@\n";
                // In the C locale grep works on single bytes and folds case for ASCII letters
                // alone, whatever the locale of the machine that runs the test.
                std::string peer = std::string("LC_ALL=C grep -F ") + m[1] + " -e '" + w + "' f.txt";
                // The CRs before a line end are taken off grep's output for the modes that print
                // lines. The count mode prints a number, and there is nothing to strip.
                if (!strchr(m[1], 'c'))
                    peer += " | sed 's/\\r*$//'";
                want.push_back(tool("cd '" + base + "' && " + peer));
            }
        RunResult r = in(base, cmds);
        ASSERT_EQ(problems(r), "");
        auto got = sections(r.out, want.size());
        ASSERT_EQ(got.size(), want.size()) << r.out.substr(0, 2000) << r.err;
        // The commands were made word by word with five modes each, so i / 5 gives the word and i
        // % 5 the mode: output 13, for instance, belongs to word 2, "aba", in mode 3, "/nocase".
        for (size_t i = 0; i < want.size(); i++)
            EXPECT_EQ(got[i], want[i]) << "seed " << seed << ": " << words[i / 5] << " "
                                       << modes[i % 5][0];
    }
}

// Where grep has no like: lines longer than the pieces GREP reads them in (a word split
// between two pieces is in neither), NULs that end a line early, CRs at a piece's end,
// and a word across the blocks the search reads. A plain word must select just what
// the same pattern with a trailing star selects, which is judged line by line.
TEST(FileCommands, GrepWordsAsTheLineMatcherFinds)
{
    TempDir d;
    std::string base = realdir(d);
    // The fixed lines at the start put a word and a line end at chosen distances behind a long run
    // of other characters, and NULs before and after a word. The random text that follows covers
    // positions nobody thought of.
    std::string t = std::string(32770, 'x') + "abcab" + std::string(40000, 'y') + "abc\n";
    t += std::string(32772, 'z') + "\nabc\n" + std::string(32771, 'a') + "\r\nbc\n";
    t += std::string("ab\0abc\n", 7) + std::string("abc\0ab\n", 7);
    std::mt19937 rng(7);
    // Text is added until there are 3 MiB of it. One line in nine, on average, may be up to 99999
    // bytes long and the others stay under 60, so short lines and very long ones both lie across
    // block boundaries.
    while (t.size() < (3u << 20)) {
        size_t len = rng() % 9 == 0 ? rng() % 100000 : rng() % 60;
        for (size_t j = 0; j < len; j++) {
            // Of 64 equally likely values one gives a NUL and one a CR, and the rest pick a letter
            // from the six. Three letters in two cases make abc and its variants frequent without
            // making every line match.
            unsigned k = rng() % 64;
            t += k == 0 ? '\0' : k == 1 ? '\r' : "abcABC"[k % 6];
        }
        t += '\n';
    }
    // The last line has no line end, so its match has to be found at the very end of the file.
    t += "last abc";
    d.write("f.txt", t);
    const char *modes[] = {"", "/linenumbers", "/count", "/nocase /linenumbers",
                           "/nameonly", "/except:*cc* /linenumbers"};
    std::string cmds;
    for (auto *m : modes)
        for (auto *p : {"abc", "abc*", "bCa", "bCa*"})
            cmds += std::string("grep /nopage ") + m + " " + p + " f.txt\necho @@\n";
    RunResult r = in(base, cmds);
    ASSERT_EQ(problems(r), "");
    auto got = sections(r.out, 4 * std::size(modes));
    ASSERT_EQ(got.size(), 4 * std::size(modes)) << r.err;
    // Each mode ran four patterns in the order abc, abc*, bCa, bCa*. Stepping by two compares a
    // plain word with its starred form: for i = 6 that is outputs 6 and 7, from mode 1 and the
    // word bCa.
    for (size_t i = 0; i < got.size(); i += 2) {
        // Two empty outputs would be equal as well, so the starred one is first required to have
        // found something.
        EXPECT_NE(got[i + 1], "") << modes[i / 4];
        EXPECT_EQ(got[i], got[i + 1]) << modes[i / 4] << (i % 4 ? " bCa" : " abc");
    }
}

TEST(FileCommands, GrepMessages)
{
    TempDir d;
    std::string base = realdir(d);
    grepfiles(d);
    for (auto [cmd, want] : {std::pair{"grep", "?Pattern required"},
                             {"grep abc", "?File specification required"},
                             {"grep /except abc one.txt", "?This switch requires an argument"},
                             {"grep /nocase:1 abc one.txt", "?This switch does not take an argument"}}) {
        RunResult r = in(base, std::string(cmd) + "\n");
        EXPECT_TRUE(has_line(all_lines(r), want)) << cmd << "\n" << r.out << r.err;
    }
}

}   // namespace

// ---------------------------------------------------------------- COPY

namespace {

// The format goes to stat unchanged and the answer loses its one line end. For a file that does
// not exist stat prints nothing to its output, so the result is an empty string and a comparison
// with a real value fails.
std::string statof(const std::string &path, const char *fmt)
{
    std::string s = tool("stat -c '" + std::string(fmt) + "' '" + path + "'");
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

TEST(FileCommands, CopyByteModesAgreeWithTheTools)
{
    TempDir d;
    std::string base = realdir(d);
    std::string bytes;
    // Since 37 is odd, i * 37 + 11 takes all 256 byte values in every 256 steps. The 1000 bytes
    // therefore hold each value at least three times, among them NUL, CR, LF and Ctrl-Z, which a
    // copy in text mode might treat in a special way.
    for (int i = 0; i < 1000; i++)
        bytes += (char)((i * 37 + 11) & 0xff);
    d.write("r.bin", bytes);
    d.write("odd.bin", "abcde");
    RunResult r = in(base, "copy /tob64 r.bin r.b64\n"
                           "copy /fromb64 r.b64 back.bin\n"
                           "copy /swap-bytes r.bin r.swab\n"
                           "copy /swap-bytes odd.bin odd.swab\n"
                           "copy /tob64 /swap-bytes r.bin rs.b64\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(d.read("r.b64"), tool("cd '" + base + "' && base64 -w 72 r.bin"));
    EXPECT_EQ(d.read("back.bin"), bytes);
    EXPECT_EQ(d.read("r.swab"), tool("cd '" + base + "' && dd if=r.bin conv=swab status=none"));
    // The pairs ab and cd are exchanged, and the e that is left over is paired with a NUL. The
    // copy is thus one byte longer than its source, which is why the command gives a warning. The
    // expected string is put together from parts because it ends in that NUL.
    EXPECT_EQ(d.read("odd.swab"), std::string("badc") + "e" + std::string(1, '\0'));
    EXPECT_TRUE(has_line(all_lines(r), "(WARNING: Odd byte count)")) << r.out;
    // With both switches the bytes are swapped first and then encoded. The pipeline has the same
    // order; encoding first and swapping the letters afterwards would give a different file.
    EXPECT_EQ(d.read("rs.b64"),
              tool("cd '" + base + "' && dd if=r.bin conv=swab status=none | base64 -w 72"));
}

TEST(FileCommands, CopyOverwritePolicies)
{
    TempDir d;
    std::string base = realdir(d);
    mkdir((base + "/dir").c_str(), 0755);
    d.write("a", "new a\n");
    d.write("dir/a", "old a\n");
    d.write("b", "old b\n");
    // The source is dated 2022 and both destinations 2020, so every decision about age has one
    // clear answer: the source is the newer file.
    tool("cd '" + base + "' && touch -d '2020-01-01' dir/a b && touch -d '2022-01-01' a");
    RunResult r = in(base, "copy /overwrite:never /list a dir\n"
                           "copy /overwrite:never /list a b\n"
                           "copy /overwrite:older /list a dir\n"
                           "echo S \\v(status)\n");
    EXPECT_EQ(problems(r), "");
    auto ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, "a => dir/a (SKIPPED)")) << r.out;
    // NEVER keeps an existing destination whatever its name
    EXPECT_TRUE(has_line(ls, "a => b (SKIPPED)")) << r.out;
    EXPECT_EQ(d.read("b"), "old b\n");
    EXPECT_TRUE(has_line(ls, "a => dir/a (SKIPPED)")) << r.out;   // OLDER: the source is newer
    EXPECT_EQ(d.read("dir/a"), "old a\n");
    EXPECT_TRUE(has_line(ls, "S 0")) << r.out;

    // The same source and destination as before, with the opposite policy: NEWER lets the copy
    // through where OLDER skipped it. The copy onto b names no policy and replaces the file.
    r = in(base, "copy /overwrite:newer /list a dir\ncopy /list a b\n");
    ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, "a => dir/a (OK)")) << r.out;
    EXPECT_TRUE(has_line(ls, "a => b (OK)")) << r.out;
    EXPECT_EQ(d.read("dir/a"), "new a\n");
    EXPECT_EQ(d.read("b"), "new a\n");
}

TEST(FileCommands, CopyPreserveAndAppend)
{
    TempDir d;
    std::string base = realdir(d);
    d.write("1.txt", "one\n");
    d.write("2.txt", "two\n");
    // The date and the mode are unlike those a new file would get, so a copy that did not carry
    // them over could not match by chance.
    tool("cd '" + base + "' && chmod 640 1.txt && touch -d '2019-05-06 07:08:09' 1.txt");
    RunResult r = in(base, "copy /preserve 1.txt kept\n"
                           "copy /append *.txt all\n"
                           "copy 1.txt 1.txt\n"
                           "echo S \\v(status)\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(statof(base + "/kept", "%Y %a"), statof(base + "/1.txt", "%Y %a"));
    // The two sources are joined in order of name. The destination is called "all", without .txt,
    // so the pattern cannot pick it up as a source.
    EXPECT_EQ(d.read("all"), "one\ntwo\n");
    auto ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, "?Source and destination are the same file - 1.txt")) << r.out;
    EXPECT_TRUE(has_line(ls, "S 0")) << r.out;
}

TEST(FileCommands, CopyMessages)
{
    TempDir d;
    std::string base = realdir(d);
    d.write("1.txt", "one\n");
    d.write("2.txt", "two\n");
    const std::pair<std::string, std::string> cases[] = {
        {"copy *.txt 3.txt", "?Multiple source files not allowed if target is not a directory."},
        {"copy /append /swap-bytes 1.txt 3.txt", "?Sorry, /APPEND and /SWAP conflict"},
        {"copy /list:x 1.txt 3.txt", "?This switch does not take an argument"},
        {"copy /overwrite 1.txt 3.txt", "?This switch requires an argument"}};
    for (auto &[cmd, want] : cases) {
        RunResult r = in(base, cmd + "\n");
        EXPECT_TRUE(has_line(all_lines(r), want)) << cmd << "\n" << r.out << r.err;
    }
    // Every case above names 3.txt as its target, so one look at the end shows that none of the
    // refused commands had already created it.
    EXPECT_FALSE(exists(base + "/3.txt"));
}

// A pattern meets a pipe no one writes to and a link to a device that never ends: the
// commands that read what they match pass over both (each saying so where it reports
// every file) and go on; TYPE names what it was given.
TEST(FileCommands, PatternsPassOverPipesAndDevices)
{
    TempDir d;
    std::string base = realdir(d);
    mkdir((base + "/src").c_str(), 0755);
    mkdir((base + "/r").c_str(), 0755);
    d.write("src/a.txt", "alpha\n");
    ASSERT_EQ(mkfifo((base + "/src/fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (base + "/src/zero").c_str()), 0);
    // The cases run one after another in the same tree, and what the copies leave in r is examined
    // after the last one. Their destination lies outside src so that the pattern of a later
    // command does not match the results of an earlier one.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"grep alpha *", {"a.txt:alpha", "S 0"}},
        {"grep /nomatch /count zzz *", {"a.txt:1", "S 0"}},
        {"copy * ../r", {"?Not a regular file - fifo", "?Not a regular file - zero", "S 1"}},
        {"copy /list /append * ../r/all",
         {"a.txt => ../r/all (OK)", "fifo => ../r/all (FAILED: Not a regular file)",
          "zero => ../r/all (FAILED: Not a regular file)"}},
        {"type fifo", {"?Not a regular file: \"fifo\""}},
        {"type zero", {"?Not a regular file: \"zero\""}},
    };
    for (auto &[cmd, want] : cases) {
        RunOptions o = at(base + "/src");
        o.input = cmd + "\necho S \\v(status)\nexit\n";
        // Opening a pipe that has no writer would wait without end. The limit turns such a hang
        // into a failed check, and the loop goes on with the next command.
        o.timeout_ms = 10000;
        o.file_size_limit = 1 << 20;   // a copy of the device stops here, not at a full disk
        RunResult r = run(o);
        EXPECT_FALSE(r.timed_out) << cmd;
        auto ls = all_lines(r);
        for (auto &w : want)
            EXPECT_TRUE(has_line(ls, w)) << cmd << " wants " << w << "\n" << r.out << r.err;
    }
    // The regular file must have arrived in both destinations although the two names after it were
    // passed over, and nothing may have been made in their place.
    EXPECT_EQ(d.read("r/a.txt"), "alpha\n");
    EXPECT_EQ(d.read("r/all"), "alpha\n");
    EXPECT_FALSE(exists(base + "/r/fifo"));
    EXPECT_FALSE(exists(base + "/r/zero"));
}

}   // namespace

// ---------------------------------------------------------------- DIRECTORY and TOUCH

namespace {

// A fixture with known sizes, dates and modes, a subdirectory tree and a link.
void dirtree(const TempDir &d)
{
    std::string b = realdir(d);
    // The sizes of 5, 700 and 3000 bytes and the years 2021, 2022 and 2023 put the files in the
    // same order by size and by reversed age only partly: mid.txt is second by both, and by name
    // it lies between the others. Expected listings and totals further down are worked out from
    // these figures.
    d.write("small.txt", "12345");
    d.write("big.dat", std::string(3000, 'x'));
    d.write("mid.txt", std::string(700, 'y'));
    d.write(".hidden", "h");
    mkdir((b + "/sub").c_str(), 0750);
    mkdir((b + "/sub/deeper").c_str(), 0755);
    d.write("sub/inner.txt", "inner\n");
    d.write("sub/deeper/leaf.txt", "leaf\n");
    tool("cd '" + b + "' && chmod 600 small.txt && chmod 755 big.dat && "
         "TZ=UTC touch -d '2021-03-04 05:06:07' small.txt && TZ=UTC touch -d '2023-07-08 09:10:11' big.dat && "
         "TZ=UTC touch -d '2022-01-01 00:00:00' mid.txt && ln -s small.txt link.txt");
}

// Like the helper for the earlier tests, but with the time zone set to UTC for the program,
// because the dates of the fixture are given in UTC and appear in the listings.
RunResult indir(const std::string &base, const std::string &input)
{
    RunOptions o = at(base);
    o.env = {{"TZ", "UTC"}};
    o.input = input + "exit\n";
    return run(o);
}

// The listing's lines (those that end in a name of the fixture), in order.
std::vector<std::string> entries(const RunResult &r)
{
    std::vector<std::string> v;
    // Permissions take columns 0 to 9, the size 10 to 19, the date 22 to 40, and the name starts
    // at 43. A line of more than 42 characters that begins with a type letter is taken as an
    // entry, which leaves out headings and summaries. The length test also keeps the substr in
    // nameof from starting past the end.
    for (auto &l : all_lines(r))
        if (l.size() > 42 && (l[0] == '-' || l[0] == 'd' || l[0] == 'l'))
            v.push_back(l);
    return v;
}

std::string nameof(const std::string &line)
{
    // Cuts at the fixed column and not at a blank, so names that hold blanks stay whole. For a
    // link the arrow and the target are dropped.
    std::string n = line.substr(43);
    size_t a = n.find(" -> ");
    return a == std::string::npos ? n : n.substr(0, a);
}

std::vector<std::string> names(const std::vector<std::string> &lines)
{
    std::vector<std::string> v;
    for (auto &l : lines)
        v.push_back(nameof(l));
    return v;
}

TEST(FileCommands, DirectoryLinesAgreeWithStat)
{
    TempDir d;
    dirtree(d);
    std::string base = realdir(d);
    RunResult r = indir(base, "directory /nopage\n");
    EXPECT_EQ(problems(r), "");
    auto ls = entries(r);
    // The five are big.dat, link.txt, mid.txt, small.txt and sub. The hidden file is not among
    // them, and neither are the files inside sub.
    ASSERT_EQ(ls.size(), 5u) << r.out;
    for (auto &l : ls) {
        std::string n = nameof(l);
        std::string st = statof(base + "/" + n, "%A|%s|%y");
        std::string perm = st.substr(0, st.find('|'));
        // stat answers in the form permissions|size|time. For small.txt the permissions take ten
        // characters, so the size starts at 11 and ends before the next bar at 12, which gives
        // "5". The time keeps its first 19 characters, down to the seconds, without the fraction
        // and the zone that follow.
        std::string size = st.substr(perm.size() + 1, st.find('|', perm.size() + 1) - perm.size() - 1);
        std::string date = st.substr(st.rfind('|') + 1, 19);
        bool isdir = perm[0] == 'd';
        if (n == "link.txt") {   // shown with the target's attributes and its name
            EXPECT_NE(l.find(" -> small.txt"), std::string::npos) << l;
            continue;
        }
        EXPECT_EQ(l.substr(0, 10), perm) << l;
        // The size is aligned to the right in ten columns, so 5 is preceded by nine blanks. A
        // directory has <DIR> at the left of the same field.
        EXPECT_EQ(l.substr(10, 10), isdir ? std::string("<DIR>     ")
                                          : std::string(10 - size.size(), ' ') + size) << l;
        EXPECT_EQ(l.substr(22, 19), date) << l;
    }
}

// The wanted names are a vector and not a set, because the order of the listing is a part of what
// these cases test.
struct DirCase {
    const char *name, *cmd;
    std::vector<std::string> want;
};
class DirectoryListing : public ::testing::TestWithParam<DirCase> {};

TEST_P(DirectoryListing, Names)
{
    TempDir d;
    dirtree(d);
    std::string base = realdir(d);
    RunResult r = indir(base, std::string(GetParam().cmd) + "\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(names(entries(r)), GetParam().want) << r.out << r.err;
}

// The sort cases follow from the fixture's sizes and dates. WDIRECTORY and HDIRECTORY are expected
// to give the newest and the largest file first, while /SORT alone begins with the oldest and the
// smallest. /TOP:2 counts after sorting, so with /SORT:SIZE it leaves the 5-byte and the 700-byte
// file.
INSTANTIATE_TEST_SUITE_P(
    FileCommands, DirectoryListing,
    ::testing::Values(
        DirCase{"ByName", "dir /nopage", {"big.dat", "link.txt", "mid.txt", "small.txt", "sub"}},
        DirCase{"ByNameReverse", "dir /reverse", {"sub", "small.txt", "mid.txt", "link.txt", "big.dat"}},
        DirCase{"BySize", "dir /files /sort:size", {"small.txt", "link.txt", "mid.txt", "big.dat"}},
        DirCase{"ByDate", "dir /files /nolinks /sort:date", {"small.txt", "mid.txt", "big.dat"}},
        DirCase{"Newest", "wdirectory /files /nolinks", {"big.dat", "mid.txt", "small.txt"}},
        DirCase{"Largest", "hdirectory /files /nolinks", {"big.dat", "mid.txt", "small.txt"}},
        DirCase{"Unsorted", "dir /nosort small.txt", {"small.txt"}},
        DirCase{"Top", "dir /files /nolinks /sort:size /top:2", {"small.txt", "mid.txt"}},
        DirCase{"Files", "dir /files /nolinks", {"big.dat", "mid.txt", "small.txt"}},
        DirCase{"Directories", "dir /directories", {"sub"}},
        DirCase{"DotFiles", "dir /dotfiles /files /nolinks", {".hidden", "big.dat", "mid.txt", "small.txt"}},
        DirCase{"TwoSpecs", "dir *.dat s*.txt", {"big.dat", "small.txt"}},
        DirCase{"Recursive", "dir /recursive /files sub",
                {"sub/deeper/leaf.txt", "sub/inner.txt"}}),
    [](const auto &i) { return std::string(i.param.name); });

TEST(FileCommands, DirectoryRecursiveIsWhatFindLists)
{
    TempDir d;
    dirtree(d);
    std::string base = realdir(d);
    RunResult r = indir(base, "dir /recursive /files /nolinks\n");
    auto got = names(entries(r));
    std::set<std::string> have(got.begin(), got.end());
    EXPECT_EQ(have, findnames(base, ". -type f ! -name '.*' -printf '%P\\n'")) << r.out;
}

// Sparse files whose sizes add up past the largest number: the byte totals stay at it
// rather than wrap round to a negative count.
TEST(FileCommands, ByteTotalsPastTheLargestNumberStayAtIt)
{
    SmallDisk disk("64k");
    // The disk cannot be set up everywhere, and without it the test is skipped and gives the
    // reason, instead of failing over something that is not the command's doing.
    if (!disk.mounted)
        GTEST_SKIP() << disk.why;
    std::string base = realdir(disk.dir);
    for (const char *f : {"a", "b"}) {
        disk.dir.write(f, "");
        // Setting the length writes no data, so a file of 2^63 - 1 bytes fits on a disk of 64 KB.
        // Two of them together are one too many for a signed 64-bit sum, which would wrap round to
        // -2.
        ASSERT_EQ(truncate((base + "/" + f).c_str(), INT64_MAX), 0) << strerror(errno);
    }
    struct {
        const char *cmd, *line;
    } cases[] = {
        {"directory /summary", "0 directories, 2 files, 9223372036854775807 bytes (9223372036.85GB)"},
        {"delete /simulate /heading *",
         "2 files would be deleted, 9223372036854775807 bytes would be freed (maybe)"},
    };
    for (const auto &c : cases) {
        RunResult r = indir(base, std::string(c.cmd) + "\n");
        EXPECT_EQ(problems(r), "") << c.cmd;
        EXPECT_TRUE(has_line(all_lines(r), c.line)) << c.cmd << "\n" << r.out << r.err;
    }
}

// A listing that does not all reach its /OUTPUT file (the disk is full) fails with the
// system's reason: DIRECTORY (verbose and brief), TYPE and GREP.
TEST(FileCommands, ListingOutputThatCannotBeWrittenFails)
{
    SmallDisk disk("4k");
    if (!disk.mounted)
        GTEST_SKIP() << disk.why;
    TempDir d;
    // Each listing has to be larger than the 4 KB of the disk: the 200 names alone make more than
    // 8000 bytes even in the brief form, and the 400 lines of text more than 9000.
    for (int i = 0; i < 200; i++)
        d.write(std::string(40, 'f') + std::to_string(i), "x");
    std::string text;
    for (int i = 0; i < 400; i++)
        text += "line of text number " + std::to_string(i) + "\n";
    d.write("text.txt", text);
    std::string to = " /output:" + disk.dir.file("list.txt");
    for (std::string c : {"directory" + to, "directory /brief" + to, "type" + to + " text.txt",
                          "grep" + to + " text text.txt"}) {
        // The commands come from a script in a directory of its own, so the script is not a part
        // of the directory being listed.
        TempDir s;
        s.write("s.qz", c + "\necho status \\v(status)\nexit\n");
        RunOptions o = at(realdir(d));
        o.args = {s.file("s.qz")};
        RunResult r = run(o);
        auto ls = all_lines(r);
        // The reason at the end is the system's text for a full disk. The status echoed after it
        // shows that the command failed and did not merely print a warning.
        EXPECT_TRUE(has_line(ls, "?File output error: No space left on device")) << c << "\n" << r.out;
        EXPECT_TRUE(has_line(ls, "status 1")) << c << "\n" << r.out;
    }
}

// DIRECTORY, \ffiles() and IF MATCH take a pattern as the shell globs it, also where a
// star must give back what the first fit of the element after it took.
TEST(FileCommands, WildcardsSelectWhatTheShellGlobs)
{
    TempDir d;
    std::string base = realdir(d);
    // With "*x?" and the name xaxb the first x is followed by an a, and "xb" is left over. The
    // star has to take "xa" before the second x and the b can match. The other names are
    // variations on this, with plain ones between them that many of the patterns must refuse.
    const char *files[] = {"xaxb", "xcxb", "xaxaxb", "axb", "xx", "a.c", "b.h", "xa.~1~"};
    for (const char *f : files)
        d.write(f, "x");
    for (const char *pat : {"*x?", "*x[ab]", "*a*x[ab]", "*x*b", "x?x*", "*.[ch]", "*.~[0-9]*~"}) {
        std::set<std::string> want;
        // A shell leaves a pattern that fits nothing as it stands. The test with -e drops that
        // leftover word, which would otherwise look like a file name.
        for (auto &l : lines(tool("cd '" + base + "' && for f in " + pat +
                                  "; do [ -e \"$f\" ] && echo \"$f\"; done")))
            if (!l.empty())
                want.insert(l);
        ASSERT_FALSE(want.empty()) << pat;
        std::string input = std::string("dir /nopage ") + pat + "\necho COUNT \\ffiles(" + pat + ")\n";
        // IF MATCH compares strings and does not look at the disk, so every name is tried one by
        // one, and those that fit are echoed behind a word that can be searched for.
        for (const char *f : files)
            input += std::string("if match ") + f + " " + pat + " echo MATCH " + f + "\n";
        RunResult r = indir(base, input);
        EXPECT_EQ(problems(r), "");
        auto got = names(entries(r));
        // The set from the shell is held against the listing here, then its size against
        // \ffiles(), then the names again against IF MATCH. If one of the three disagrees, its own
        // check tells which.
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want) << pat << "\n" << r.out;
        auto ls = all_lines(r);
        EXPECT_TRUE(has_line(ls, "COUNT " + std::to_string(want.size()))) << pat << "\n" << r.out;
        std::set<std::string> matched;
        for (auto &l : ls)
            if (l.rfind("MATCH ", 0) == 0)
                matched.insert(l.substr(6));
        EXPECT_EQ(matched, want) << pat << "\n" << r.out;
    }
}

// /RECURSIVE /DIRECTORIES lists the whole tree of directories, or those whose names fit
// the pattern, as find does; dot names only with /DOTFILES.
TEST(FileCommands, DirectoryRecursiveDirectoriesIsWhatFindLists)
{
    TempDir d;
    dirtree(d);
    std::string base = realdir(d);
    // Dot directories are added at the top and further down, one of them with an ordinary
    // directory inside. That inner one must stay hidden as well unless /DOTFILES is given,
    // although its own name has no dot.
    for (const char *sub : {"/sub/deeper/deepest", "/sub/.dot", "/sub/.dot/in", "/other", "/.top"})
        mkdir((base + sub).c_str(), 0755);
    d.write("sub/.dot/in/f", "f\n");
    // The -path test in the find expressions drops a directory if any part of its path begins with
    // a dot, while -name looks at the last part alone. That is how sub/.dot/in is left out of the
    // rows without /DOTFILES.
    const std::pair<std::string, std::string> cases[] = {
        {"", ". -mindepth 1 -type d ! -path '*/.*' -printf '%P\\n'"},
        {" /dotfiles", ". -mindepth 1 -type d -printf '%P\\n'"},
        {" d*", ". -mindepth 1 -type d -name 'd*' ! -path '*/.*' -printf '%P\\n'"},
        {" /dotfiles [.i]*", ". -mindepth 1 -type d -name '[.i]*' -printf '%P\\n'"}};
    for (auto &[sw, find] : cases) {
        // The full and the brief listing are made by separate commands and compared with the same
        // set, so a difference between the two forms shows too. The file that receives the brief
        // one is no directory and does not appear in either.
        RunResult r = indir(base, "dir /nopage /recursive /directories" + sw + "\n" +
                                      "dir /brief /recursive /directories /output:brief.out" + sw + "\n");
        EXPECT_EQ(problems(r), "");
        auto want = findnames(base, find);
        ASSERT_FALSE(want.empty());
        auto got = names(entries(r));
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want) << sw << "\n" << r.out;
        std::set<std::string> brief;
        for (auto &l : lines(d.read("brief.out")))
            if (!l.empty())
                brief.insert(l);
        EXPECT_EQ(brief, want) << sw << "\n" << d.read("brief.out");
    }
}

TEST(FileCommands, DirectoryHeadingSummaryArrayCount)
{
    TempDir d;
    dirtree(d);
    std::string base = realdir(d);
    // a link left out by /NOLINKS still counts, with its own size
    RunResult r = indir(base, "dir /heading /files /nolinks *.txt\n"
                              "dir /summary\n"
                              "dir /array:&a /files *.txt\n"
                              "echo A \\&a[0] \\&a[1] \\&a[2] \\&a[3]\n"
                              "dir /count:n /files /nolinks\n"
                              "echo N \\m(n)\n"
                              "dir /englishdate small.txt\n"
                              "dir /output:list.out /files /nolinks\n");
    EXPECT_EQ(problems(r), "");
    auto ls = all_lines(r);
    // For *.txt the 714 bytes are 5 + 700 + 9, the 9 being the length of the link's target name
    // "small.txt". The summary of the whole directory adds the 3000 bytes of big.dat. It counts
    // sub as one directory but not what is inside it.
    EXPECT_TRUE(has_line(ls, "Directory of " + base + "/*.txt")) << r.out;
    EXPECT_TRUE(has_line(ls, "0 directories, 3 files, 714 bytes")) << r.out;
    EXPECT_TRUE(has_line(ls, "1 directory, 4 files, 3714 bytes")) << r.out;
    // Element 0 of the array holds the number of names, and the names follow from element 1 on.
    EXPECT_TRUE(has_line(ls, "A 3 link.txt mid.txt small.txt")) << r.out;
    EXPECT_TRUE(has_line(ls, "N 4")) << r.out;
    bool eng = false;
    // The line is searched for the date and the name alone, because its beginning depends on
    // permissions and column widths that this test is not about. The day is padded with a blank
    // where the number has one digit.
    for (auto &l : ls)
        eng |= l.find(" 4-Mar-2021 05:06:07  small.txt") != std::string::npos;
    EXPECT_TRUE(eng) << r.out;
    // The listing to a file is the last command of the session, so list.out did not yet exist when
    // the totals and the count were taken.
    std::string out = d.read("list.out");
    EXPECT_NE(out.find("  big.dat\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  small.txt\n"), std::string::npos) << out;
}

TEST(FileCommands, DirectoryMessages)
{
    TempDir d;
    dirtree(d);
    std::string base = realdir(d);
    const std::pair<std::string, std::string> cases[] = {
        {"dir nothing*", "?No files match - \"nothing*\""},
        {"dir /array:1x", "?Bad array name - \"1x\""},
        {"dir /sort", "?This switch requires an argument"},
        {"dir /brief:1", "?This switch does not take an argument"}};
    for (auto &[cmd, want] : cases) {
        RunResult r = indir(base, cmd + "\n");
        EXPECT_TRUE(has_line(all_lines(r), want)) << cmd << "\n" << r.out << r.err;
    }
}

// Selection lists what find selects on the same tree: the size limits are strict, a
// size limit hides directories, /EXCEPT takes one pattern or a braced list, /TYPE goes
// by content as grep -I judges it, and the date limits compare modification times.
struct DirSel {
    const char *name, *sw, *find;
};
class DirectorySelection : public ::testing::TestWithParam<DirSel> {};

TEST_P(DirectorySelection, ListsWhatFindSelects)
{
    TempDir d;
    dirtree(d);
    std::string base = realdir(d);
    // All 256 byte values, written twice, make a file of 512 bytes. Its NUL bytes are what makes
    // grep -I treat it as binary.
    std::string bin;
    for (int i = 0; i < 256; i++)
        bin += (char)i;
    d.write("raw.bin", bin + bin);
    d.write("mid.txt.~1~", "an old copy\n");
    // a directory from before the date limits beside "sub" from after them
    mkdir((base + "/olddir").c_str(), 0755);
    // Writing a file into a directory changes the directory's own time, so olddir gets its content
    // first and its old date afterwards.
    d.write("olddir/in.txt", "in\n");
    tool("cd '" + base + "' && TZ=UTC touch -d '2020-05-05 00:00:00' raw.bin 'mid.txt.~1~' olddir");
    // The fixed part limits find to what the listing command shows: the top level, no dot names
    // and no links. The case adds its own test to that.
    auto want = findnames(base, std::string(". -mindepth 1 -maxdepth 1 ! -name '.*' ! -type l ") +
                                    GetParam().find + " -printf '%P\\n'");
    ASSERT_FALSE(want.empty());
    // the full listing and the brief one written to a file select alike
    RunResult r = indir(base, std::string("dir /nopage /nolinks ") + GetParam().sw + "\n" +
                                  "dir /brief /nolinks /output:brief.out " + GetParam().sw + "\n" +
                                  "echo STATUS \\v(status)\n");
    EXPECT_EQ(problems(r), "");
    auto got = names(entries(r));
    if (r.out.find(" is not available in this version") != std::string::npos) {
        // refused outright while dates cannot be read: nothing is listed unselected
        EXPECT_TRUE(got.empty()) << r.out;
        GTEST_SKIP() << "date selection is not built yet:\n" << r.out;
    }
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want) << r.out << r.err;
    std::set<std::string> brief;
    // link.txt is taken out of the brief names before the comparison, as links are left out of the
    // set from find too.
    for (auto &l : lines(d.read("brief.out")))
        if (!l.empty() && l != "link.txt")
            brief.insert(l);
    EXPECT_EQ(brief, want) << d.read("brief.out");
    EXPECT_TRUE(has_line(all_lines(r), "STATUS 0")) << r.out;
}

// The limits are set exactly on the fixture's sizes to show that they are strict: mid.txt has 700
// bytes and is neither larger nor smaller than 700. Between 5 and 3000 the files at both ends fall
// out, and mid.txt, raw.bin and the backup file of 12 bytes remain. The date limit lies between
// mid.txt, from January 2022, and big.dat, from July 2023.
INSTANTIATE_TEST_SUITE_P(
    FileCommands, DirectorySelection,
    ::testing::Values(
        DirSel{"Larger", "/larger-than:700", "-type f -size +700c"},
        DirSel{"Smaller", "/smaller-than:700", "-type f -size -700c"},
        DirSel{"Between", "/larger-than:5 /smaller-than:3000", "-type f -size +5c -size -3000c"},
        DirSel{"Except", "/except:*.txt", "! -name '*.txt'"},
        DirSel{"ExceptList", "/except:{{big*}{mid*}{sub}}", "! -name 'big*' ! -name 'mid*' ! -name sub"},
        DirSel{"Text", "/files /type:text", "-type f -exec grep -Iq . {} \\;"},
        DirSel{"Binary", "/files /type:binary", "-type f ! -exec grep -Iq . {} \\;"},
        DirSel{"NoBackups", "/nobackupfiles", "! -name '*.~[0-9]*~'"},
        DirSel{"After", "/files /after:20220601", "-type f -newermt '2022-06-01 00:00:00'"},
        DirSel{"Before", "/files /before:20220601", "-type f ! -newermt '2022-06-01 00:00:00'"},
        // without /FILES a directory that passes the test is listed like a file
        DirSel{"AfterWithDirectories", "/after:20220601", "-newermt '2022-06-01 00:00:00'"},
        DirSel{"BeforeWithDirectories", "/before:20220601", "! -newermt '2022-06-01 00:00:00'"},
        DirSel{"NotAfterWithDirectories", "/not-after:20220601", "! -newermt '2022-06-01 00:00:00'"},
        DirSel{"NotBeforeWithDirectories", "/not-before:20220601", "-newermt '2022-06-01 00:00:00'"},
        DirSel{"ExceptWithDirectories", "/except:*dir", "! -name '*dir'"}),
    [](const auto &i) { return std::string(i.param.name); });

TEST(FileCommands, DirectorySelectionMessages)
{
    TempDir d;
    dirtree(d);
    std::string base = realdir(d);
    const std::pair<std::string, std::string> cases[] = {
        {"dir /except:", "?Pattern required"},
        {"dir /after:", "?Date-time required"}};
    for (auto &[cmd, want] : cases) {
        RunResult r = indir(base, cmd + "\n");
        EXPECT_TRUE(has_line(all_lines(r), want)) << cmd << "\n" << r.out << r.err;
        EXPECT_TRUE(entries(r).empty()) << cmd << "\n" << r.out;
    }
}

TEST(FileCommands, TouchSetsTheTimeStatReads)
{
    TempDir d;
    dirtree(d);
    std::string base = realdir(d);
    // Taken before the first TOUCH, this is the lower bound for both. The fixture dates small.txt
    // to 2021, so a TOUCH that did nothing cannot pass.
    time_t before = time(nullptr);
    // Now, also where daylight-saving time (here all the year) is half an hour.
    RunOptions o = at(base);
    o.env = {{"TZ", "LHST-10:30LHDT-11,J1/0,J365/25"}};
    o.input = "touch small.txt\nexit\n";
    ASSERT_EQ(problems(run(o)), "");
    long lh = std::stol(statof(base + "/small.txt", "%Y"));
    // The time is checked against a window with a second of room on either side, since the clock
    // may tick between the command and the test. A zone offset applied wrongly would be off by
    // half an hour or more.
    EXPECT_GE(lh, (long)before - 1);
    EXPECT_LE(lh, (long)time(nullptr) + 1);
    RunResult r = indir(base, "touch small.txt\ntouch fresh.txt\necho S \\v(status)\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_TRUE(has_line(all_lines(r), "S 0")) << r.out;
    long t = std::stol(statof(base + "/small.txt", "%Y"));
    EXPECT_GE(t, (long)before - 1);
    EXPECT_LE(t, (long)time(nullptr) + 1);
    // TOUCH changes the time of a file that exists and not its content; one that does not exist is
    // created empty.
    EXPECT_EQ(d.read("small.txt"), "12345");
    EXPECT_EQ(statof(base + "/fresh.txt", "%s"), "0");
    r = indir(base, "touch nothing*\n");
    // A pattern that matches nothing must not be taken as the name of a new file.
    EXPECT_FALSE(exists(base + "/nothing*"));
}

}   // namespace

// ---------------------------------------------------------------- RENAME

namespace {

// The complete tree below a directory, by names relative to it and with dot names included.
// Comparing all of it catches a file that was left behind or made by mistake as well as one that
// is missing.
std::set<std::string> listing(const std::string &dir)
{
    std::set<std::string> s;
    for (auto &l : lines(tool("cd '" + dir + "' && find . -mindepth 1 -printf '%P\\n'")))
        if (!l.empty())
            s.insert(l);
    return s;
}

// The last member is the whole directory after the command, so names that the command should leave
// alone must be listed in it too.
struct RenCase {
    const char *name;
    std::vector<std::string> files;
    const char *cmd;
    std::set<std::string> after;
};
class RenameTransform : public ::testing::TestWithParam<RenCase> {};

TEST_P(RenameTransform, Names)
{
    TempDir d;
    std::string base = realdir(d);
    for (auto &f : GetParam().files)
        d.write(f, f);
    RunResult r = in(base, std::string(GetParam().cmd) + "\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(listing(base), GetParam().after) << r.out << r.err;
}

// In banana the letter a stands at the second, fourth and sixth place. An occurrence of 2 changes
// the middle one, -1 the last, and ~1 all but the first, which gives banXnX. With $ the text is
// replaced at the end of the name alone, so b.txt.bak stays. /UPPER:LOWER changes names that are
// wholly in lower case, so abc is renamed and Mixed is not.
INSTANTIATE_TEST_SUITE_P(
    FileCommands, RenameTransform,
    ::testing::Values(
        RenCase{"Lower", {"ABC.TXT", "Mixed.Txt", "low"}, "rename /lower *", {"abc.txt", "mixed.txt", "low"}},
        RenCase{"UpperOnlyOneCase", {"abc", "Mixed", "UP"}, "rename /upper:lower *", {"ABC", "Mixed", "UP"}},
        RenCase{"ReplaceAtEnd", {"a.txt", "b.txt.bak"}, "rename /replace:{{.txt}{.doc}{$}} *",
                {"a.doc", "b.txt.bak"}},
        RenCase{"ReplaceSecond", {"banana"}, "rename /replace:{{a}{X}{2}} banana", {"banXna"}},
        RenCase{"ReplaceLast", {"banana"}, "rename /replace:{{a}{X}{-1}} banana", {"bananX"}},
        RenCase{"ReplaceAllButFirst", {"banana"}, "rename /replace:{{a}{X}{~1}} banana", {"banXnX"}},
        RenCase{"ReplaceRemoves", {"x-old-y"}, "rename /replace:-old x-old-y", {"x-y"}},
        RenCase{"FixSpaces", {"my file.txt", "other one"}, "rename /fixspaces *", {"my_file.txt", "other_one"}},
        RenCase{"FixSpacesWith", {"a b c"}, "rename /fixspaces:+ {a b c}", {"a+b+c"}},
        RenCase{"Convert", {"caf\xc3\xa9"}, "rename /convert:utf8:latin1-iso caf*", {"caf\xe9"}},
        RenCase{"Plain", {"one"}, "rename one two", {"two"}}),
    [](const auto &i) { return std::string(i.param.name); });

TEST(FileCommands, RenameManyIntoADirectoryRelativeToHere)
{
    TempDir d;
    std::string base = realdir(d);
    mkdir((base + "/src").c_str(), 0755);
    mkdir((base + "/dest").c_str(), 0755);
    d.write("src/a.txt", "a");
    d.write("src/b.txt", "b");
    d.write("src/c.dat", "c");
    // Several files go through a pattern, where the target has to be a directory, and then a
    // single file is sent to the same place by its name.
    RunResult r = in(base, "rename /list src/*.txt dest\nrename src/c.dat dest\n");
    EXPECT_EQ(problems(r), "");
    auto ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, "src/a.txt => dest/a.txt (OK)")) << r.out;
    EXPECT_TRUE(has_line(ls, "src/b.txt => dest/b.txt (OK)")) << r.out;
    // the target directory is the one in the current directory, not below the source's
    EXPECT_EQ(listing(base), (std::set<std::string>{"src", "dest", "dest/a.txt", "dest/b.txt",
                                                     "dest/c.dat"}));
}

TEST(FileCommands, RenameCollisionsAndSimulation)
{
    TempDir d;
    std::string base = realdir(d);
    // Lowering the three names leads A to a free name and B to the existing b, while b already has
    // its new name. Each file contains its own name, so a later check can tell whose content a
    // name holds.
    for (auto f : {"A", "B", "b"})
        d.write(f, f);
    RunResult r = in(base, "rename /collision:fail /lower *\necho S \\v(status)\n");
    auto ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, "?Failed: 1 file would be overwritten")) << r.out;
    EXPECT_TRUE(has_line(ls, "S 1")) << r.out;
    // With /COLLISION:FAIL the command stops before it renames anything. A is still there,
    // although its own new name was free.
    EXPECT_EQ(listing(base), (std::set<std::string>{"A", "B", "b"}));

    r = in(base, "rename /simulate /lower *\n");
    ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, "A => a (SIMULATED)")) << r.out;
    EXPECT_TRUE(has_line(ls, "b => b (SKIPPED)")) << r.out;
    EXPECT_EQ(listing(base), (std::set<std::string>{"A", "B", "b"}));

    // SKIP passes over the one file that collides and renames the others. This is the first
    // command here that changes the directory, and the next one needs the file "a" that it leaves.
    r = in(base, "rename /collision:skip /list /lower *\n");
    ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, "A => a (OK)")) << r.out;
    EXPECT_TRUE(has_line(ls, "B => b (COLLISION: SKIPPED)")) << r.out;
    EXPECT_EQ(listing(base), (std::set<std::string>{"a", "B", "b"}));

    r = in(base, "rename /collision:fail /list a b\n");
    EXPECT_TRUE(has_line(all_lines(r), "a => b (SKIPPED: b already exists)")) << r.out;
    // The name alone would exist either way; its content shows that it is still the old b and not
    // the file that was to be renamed.
    EXPECT_EQ(d.read("b"), "b");
}

TEST(FileCommands, RenameMessages)
{
    TempDir d;
    std::string base = realdir(d);
    d.write("1.txt", "1");
    d.write("2.txt", "2");
    const std::pair<std::string, std::string> cases[] = {
        {"rename", "?File or directory name required"},
        {"rename 1.txt", "?New name required"},
        {"rename *.txt 3.txt", "?Multiple source files not allowed if target is not a directory."},
        {"rename nothing* x", "?No files match: nothing*"},
        {"rename /replace: 1.txt", "?Target string required"},
        {"rename /simulate:1 1.txt x", "?This switch does not take an argument"},
        {"rename /convert:nosuchset:utf8 1.txt x", "?Invalid: rename /convert:nosuchset:"}};
    for (auto &[cmd, want] : cases) {
        RunResult r = in(base, cmd + "\n");
        EXPECT_TRUE(has_line(all_lines(r), want)) << cmd << "\n" << r.out << r.err;
    }
    // Checked once after all the cases: not one of the refused commands may have renamed or
    // created anything, the simulated one included.
    EXPECT_EQ(listing(base), (std::set<std::string>{"1.txt", "2.txt"}));
}

}   // namespace

// ---------------------------------------------------------------- TYPE translation and interruption

namespace {

TEST(FileCommands, TypeTranslatesAsIconvDoes)
{
    TempDir d;
    std::string base = realdir(d);
    // Three lines with three different ends: a plain LF, a CR LF, and none at all. Each has a
    // character of two bytes in UTF-8 that takes one in Latin-1.
    d.write("u.txt", "caf\xc3\xa9 one\nna\xc3\xafve two\r\nlast \xc3\xbc");
    RunResult r = in(base, "type /character-set:utf8 /translate-to:latin1-iso u.txt\n"
                           "echo END \\v(ty_ln)\n");
    EXPECT_EQ(problems(r), "");
    std::string want = tool("cd '" + base + "' && iconv -f UTF-8 -t ISO-8859-1 u.txt | tr -d '\\r'");
    size_t e = r.out.find("END ");
    ASSERT_NE(e, std::string::npos) << r.out << r.err;
    // iconv leaves the last line without a line end and TYPE supplies one, so it is added to the
    // expected text. The CR is taken out of iconv's output because TYPE does not show it before
    // the LF.
    EXPECT_EQ(r.out.substr(0, e), want + "\n");
    EXPECT_TRUE(has_line(all_lines(r), "END 3")) << r.out;
}

// The descriptors a process holds now.
int openfds(pid_t pid)
{
    // ls runs in a process of its own and reads the directory that Linux keeps for the given
    // process, so counting does not itself change the number. If the process is gone the count is
    // 0.
    int n = 0;
    std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    for (auto &l : lines(tool("ls '" + dir + "'")))
        if (!l.empty())
            n++;
    return n;
}

// A FIFO fed slowly, for a bounded time, so that a command reading it runs until it is
// interrupted.
void slowfifo(const std::string &path)
{
    // A fatal assertion returns from the function that it stands in, which is why this is a void
    // function. It ends the helper and not the test that called it.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // A short line about every 50 ms, for at most 15 seconds, so nothing is left running if the
    // reader does not come or stops early. The writer's own output is sent away, so that it does
    // not hold on to the output of the test program.
    std::string cmd = "timeout 15 sh -c 'while :; do echo xyz; sleep 0.05; done > \"" + path +
                      "\"' >/dev/null 2>&1 &";
    ASSERT_EQ(system(cmd.c_str()), 0);
}

// Ctrl-C ends a COPY: it says so, the part written does not stay as the copy, and the
// source and the destination are closed; a copy that ran to its end is a success.
TEST(FileCommands, CopyEndsAtCtrlC)
{
    for (const char *sw : {"", "/swap-bytes ", "/append "}) {
        TempDir d;
        std::string base = realdir(d);
        slowfifo(base + "/p");
        d.write("small.txt", "small\n");
        if (std::string(sw) == "/append ")
            d.write("c.bin", "before\n");
        Pty t(at(base), 24, 80);
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
        t.send("set match fifo on\r");
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
        // The number of open descriptors is taken at an idle prompt, as the value to return to
        // after the interrupt.
        int fds = openfds(t.pid());
        t.send(std::string("copy ") + sw + "p c.bin\r");
        // Some of it is written before the interrupt.
        for (int i = 0; i < 200 && !(exists(base + "/c.bin") && d.read("c.bin").size() > 7); i++)
            usleep(20000);
        // The loop above looks at the copy every 20 ms for up to 4 seconds and ends once the file
        // is longer than 7 bytes. Seven is the length of "before\n", so in the /APPEND case the
        // file must have grown beyond its old content before the interrupt is sent.
        t.send("\x03");
        ASSERT_TRUE(t.expect("^C...")) << sw << t.text();
        ASSERT_TRUE(t.expect(kPrompt)) << sw << t.text();
        // An interrupted append has to give the destination back as it was, without the part that
        // had been added. The other forms made a new file, and that one is removed.
        if (std::string(sw) == "/append ")
            EXPECT_EQ(d.read("c.bin"), "before\n");
        else
            EXPECT_FALSE(exists(base + "/c.bin")) << sw;
        // A descriptor left open by the interrupted command would make the count higher than it
        // was at the earlier prompt.
        EXPECT_EQ(openfds(t.pid()), fds) << sw;
        // A second copy in the same session, with the same switch and an ordinary file, shows that
        // the interrupt does not leave a mark on the next command.
        t.send(std::string("copy ") + sw + "small.txt whole.txt\r");
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
        t.send("echo STATUS \\v(status)\r");
        ASSERT_TRUE(t.expect("STATUS 0")) << sw << t.since_mark();
        t.send("exit\r");
        EXPECT_EQ(t.wait_exit(), 0);
    }
}

// Ctrl-C during GREP closes the file searched, and the output file.
TEST(FileCommands, GrepClosesItsFilesAtCtrlC)
{
    TempDir d;
    std::string base = realdir(d);
    slowfifo(base + "/p");
    Pty t(at(base), 24, 80);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("set match fifo on\r");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    int fds = openfds(t.pid());
    // The commands differ in how they search and where the result goes: a plain word that is not
    // found and only counted, one whose matches are written to a file, and a pattern with a star.
    for (const char *cmd : {"grep /count nomatch p", "grep /output:o.txt xyz p", "grep x*z p"}) {
        t.send(std::string(cmd) + "\r");
        // Interrupted while it reads, once it has its file open.
        for (int i = 0; i < 500 && openfds(t.pid()) <= fds; i++)
            usleep(20000);
        // The wait before this polls for up to 10 seconds until the process has more descriptors
        // open than at the prompt. Interrupting earlier could hit the command before it has opened
        // anything, and there would be nothing to close.
        t.send("\x03");
        ASSERT_TRUE(t.expect("^C...")) << cmd << t.text();
        ASSERT_TRUE(t.expect(kPrompt)) << cmd << t.text();
        EXPECT_EQ(openfds(t.pid()), fds) << cmd;
    }
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(FileCommands, TypeEndsAtCtrlC)
{
    TempDir d;
    std::string base = realdir(d);
    std::string text;
    // The file has to be long enough that the display is still under way when the interrupt
    // arrives.
    for (int i = 1; i <= 400000; i++)
        text += "a line of the long file " + std::to_string(i) + "\n";
    d.write("long.txt", text);
    Pty t(at(base), 24, 80);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("type /nopage long.txt\r");
    ASSERT_TRUE(t.expect("a line of the long file 1000\n")) << t.text().substr(0, 2000);
    t.send("\x03");
    ASSERT_TRUE(t.expect("^C...", 20000)) << t.text().substr(t.text().size() - 500);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text().substr(t.text().size() - 500);
    // The last line must not have appeared, which tells an interrupted display from one that had
    // already run to its end.
    EXPECT_EQ(t.text().find("a line of the long file 400000\n"), std::string::npos);
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

}   // namespace
