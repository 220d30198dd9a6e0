// FILE channels read by line from their stream's block buffer: positions, seeks and
// other reads and writes on the same channel between the lines.
#include "xfercmd/xfer.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct FileLines : ::testing::Test {
    qztest::TempDir dir;
    std::vector<char> buf = std::vector<char>(4096);
    int line(int ch, int count) { return z_in(ch, buf.data(), (int)buf.size(), count, 0); }
    int block(int ch, int count) { return z_in(ch, buf.data(), (int)buf.size(), count, 1); }
    std::string text(int n) const { return std::string(buf.data(), n > 0 ? (size_t)n : 0); }
};

TEST_F(FileLines, LongLinesSeeksAndBlocksBetweenLines)
{
    const std::string longline(10000, 'x');
    const std::string nul("a\0b", 3);
    const std::string all = "alpha\n" + longline + "\n" + nul + "\nbeta\nlast";
    dir.write("f", all);
    int ch = z_open(dir.file("f").c_str(), ZF_READ);
    ASSERT_GE(ch, 0);

    EXPECT_EQ(line(ch, 4095), 5);
    EXPECT_EQ(text(5), "alpha");
    EXPECT_EQ(z_getpos(ch), 6);
    EXPECT_EQ(z_count(ch, 1), (int64_t)all.size());   // counted, and back where it was
    EXPECT_EQ(z_getpos(ch), 6);
    // A line longer than the stream's block and than the count: the rest is left for
    // the next reads, and the line end is taken with the last piece.
    EXPECT_EQ(line(ch, 4095), 4095);
    EXPECT_EQ(z_getpos(ch), 6 + 4095);
    EXPECT_EQ(line(ch, 4095), 4095);
    EXPECT_EQ(line(ch, 4095), 10000 - 2 * 4095);
    EXPECT_EQ(text(10000 - 2 * 4095), std::string(10000 - 2 * 4095, 'x'));
    EXPECT_EQ(z_getpos(ch), 6 + 10001);
    EXPECT_EQ(line(ch, 4095), 3);   // a NUL is data
    EXPECT_EQ(text(3), nul);

    // Bytes after a line, then a line after the bytes.
    EXPECT_EQ(block(ch, 2), 2);
    EXPECT_EQ(text(2), "be");
    EXPECT_EQ(line(ch, 4095), 2);
    EXPECT_EQ(text(2), "ta");

    // A seek drops what the block holds ahead.
    ASSERT_EQ(z_seek(ch, 0), 0);
    EXPECT_EQ(line(ch, 4095), 5);
    EXPECT_EQ(text(5), "alpha");
    ASSERT_EQ(z_seek(ch, 6 + 10001 + 4 + 5), 0);
    EXPECT_EQ(line(ch, 4095), 4);   // the last line, without a line end
    EXPECT_EQ(text(4), "last");
    EXPECT_EQ(line(ch, 4095), -2);
    EXPECT_EQ(z_close(ch), 0);
}

TEST_F(FileLines, WritesBetweenReadsOnAnUpdateChannel)
{
    dir.write("u", "one\ntwo\nthree\n");
    int ch = z_open(dir.file("u").c_str(), ZF_READ | ZF_WRITE);
    ASSERT_GE(ch, 0);
    EXPECT_EQ(line(ch, 100), 3);
    EXPECT_EQ(z_out(ch, "TWO", -1, 0), 4);   // over the second line, where reading stopped
    EXPECT_EQ(line(ch, 100), 5);
    EXPECT_EQ(text(5), "three");
    ASSERT_EQ(z_seek(ch, 0), 0);
    std::string all;
    for (int n; (n = line(ch, 100)) >= 0;)
        all += text(n) + "|";
    EXPECT_EQ(all, "one|TWO|three|");
    EXPECT_EQ(z_close(ch), 0);
}

}  // namespace
