// The transfer display: which calls show anything, and the exact text of the serial,
// crt and brief styles for each object and status.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "conn/connections.h"
#include "core/options.h"
#include "core/startup.h"
#include "charset/charsets.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/timers.h"
#include "xfercmd/display.h"

namespace {

struct Call {
    int object, c;
    int64_t n;
    const char *text;
};

struct DisplayFixture : ::testing::Test {
    int s_local, s_displa, s_fdispla, s_what, s_dest, s_bel, s_cols, s_server, s_bgset;
    void SetUp() override
    {
        s_local = local, s_displa = displa, s_fdispla = fdispla, s_what = what, s_dest = dest;
        s_bel = xfrbel, s_cols = cmd_cols, s_server = server, s_bgset = bgset;
        bgset = 0;   // the test's console is no terminal: it counts as background
        local = 1, displa = 1, what = 2, dest = 0, xfrbel = 0, cmd_cols = 80, server = 0;
        binary = 1, streaming = 0, fsize = 0, ffc = tfc = 0, sendstart = rs_len = 0;
        cxseen = czseen = discard = 0, filcnt = 1, filrej = 0;
        spktl = rpktl = 0;   // the crt line shows the last packet's length
        fdispla = 1;
        run(1, {{17, 0, 0, "reset"}});   // leaves the column counter at 0
    }
    void TearDown() override
    {
        local = s_local, displa = s_displa, fdispla = s_fdispla, what = s_what, dest = s_dest;
        xfrbel = s_bel, cmd_cols = s_cols, server = s_server, bgset = s_bgset;
    }
    static std::string run(int style, const std::vector<Call> &calls)
    {
        fdispla = style;
        testing::internal::CaptureStdout();
        for (const Call &k : calls)
            qzscreen(k.object, k.c, k.n, k.text);
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
};

struct LineCase {
    const char *name;
    int style;
    std::vector<Call> calls;
    const char *out;
};
void PrintTo(const LineCase &c, std::ostream *os) { *os << c.name; }

const LineCase line_cases[] = {
    {"serial_ok", 1, {{1, 'F', 0, "a.txt"}, {5, 0, 0, ""}},
     "\r\nSending: a.txt\r\nSize: 0, Type: binary\r\n [OK]\r\n"},
    {"crt_ok_writes_z", 3, {{1, 'F', 0, "a.txt"}, {2, 0, 0, "A.TXT"}, {5, 0, 0, ""}},
     "\r\nSending: a.txt => A.TXT\r\nSize: 0, Type: binary\r\n"
     "    File   Percent       Packet\r\n    Bytes  Done     CPS  Length\r\n"
     "\r        0  100%       0       0  [OK]\r\nZ"},
    {"serial_packets", 1, {{7, 'S', 0, ""}, {7, 'Y', 0, ""}, {7, 'Z', 0, ""}}, "SZ"},
    {"crt_hides_z", 3, {{7, 'S', 0, ""}, {7, 'Z', 0, ""}}, "S"},
    {"serial_skipped", 1, {{1, 'F', 0, "b"}, {5, 3, 5, ""}}, " b [skipped]\r\n"},
    {"crt_skipped_names", 3, {{1, 'F', 0, "b"}, {2, 0, 0, "c"}, {2, 0, 0, "d"}, {5, 3, 5, ""}},
     "\r\nSending: b => c => d [skipped]\r\n"},
    {"crt_refused", 3, {{1, 'F', 0, "b"}, {5, 5, 0, "no"}}, "\r\nSending: b\r\nRefused: no\r\n"},
    {"serial_refused", 1, {{5, 5, 0, "no"}}, "\r\nRefused: no\r\n"},
    {"statuses", 1, {{5, 1, 0, ""}, {5, 2, 0, ""}, {5, 6, 0, ""}, {5, 4, 0, "bad"}, {5, 7, 0, "hi"}},
     " [discarded]\r\n [interrupted]\r\n [incomplete]\r\n\r\nError: bad\r\n\r\nMessage: hi\r\n"},
    {"bad_status", 1, {{5, 9, 0, ""}}, "*** screen() called with bad status ***\r\n"},
    {"bad_object", 1, {{99, 0, 0, ""}}, "*** screen() called with bad object ***\r\n"},
    {"error_null_text", 1, {{9, 0, 0, nullptr}}, "\r\n?\r\n"},
    {"texts", 1, {{12, 0, 0, "ab"}, {11, 0, 0, "cd"}, {13, 0, 0, "ef"}, {14, 0, 42, "Count"}},
     "\r\nabcdef\r\nCount: 42\r\n"},
    {"message", 3, {{17, 0, 0, "done"}, {15, 0, 0, ""}, {16, 0, 0, "/tmp"}}, "\r\ndone\r\n"},
    {"complete", 1, {{8, 0, 0, ""}}, "\r\n"},
};

class LineDisplay : public DisplayFixture, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineDisplay, ExactOutput)
{
    EXPECT_EQ(run(GetParam().style, GetParam().calls), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Styles, LineDisplay, ::testing::ValuesIn(line_cases),
                         [](const auto &i) { return std::string(i.param.name); });

struct BriefCase {
    const char *name;
    std::vector<Call> calls;
    const char *out;
};
void PrintTo(const BriefCase &c, std::ostream *os) { *os << c.name; }

const BriefCase brief_cases[] = {
    {"one_byte", {{1, 'F', 0, "x"}, {3, 0, 1, ""}, {5, 1, 0, ""}}, " SEND x (binary) (1 byte): DISCARDED\n"},
    {"sizes_plural", {{3, 0, 2, ""}}, " (binary) (2 bytes)"},
    {"skip_reasons",
     {{5, 3, 14, ""}, {5, 3, 13, ""}, {5, 3, 12, ""}, {5, 3, 5, ""}, {5, 3, 0, ""}, {5, 3, 15, ""}},
     ": WOULD BE TRANSFERRED (New file)\n: WOULD BE TRANSFERRED (Remote file older)\n"
     ": WOULD BE TRANSFERRED\n: SKIPPED (Name collision)\n: SKIPPED\n: SKIPPED\n"},
    {"others",
     {{5, 2, 0, ""}, {5, 4, 0, "e"}, {5, 5, 0, ""}, {5, 6, 0, ""}, {5, 7, 0, "m"}, {9, 0, 0, "x"},
      {17, 0, 0, "y"}, {7, 'D', 0, ""}, {11, 0, 0, "z"}},
     ": INTERRUPTED\n: ERROR: e\n: REFUSED\n: INCOMPLETE\n ERROR: x\n MESSAGE: y\n"},
    {"one_file_no_summary", {{8, 0, 0, ""}}, ""},
};

class BriefDisplay : public DisplayFixture, public ::testing::WithParamInterface<BriefCase> {};

TEST_P(BriefDisplay, ExactOutput) { EXPECT_EQ(run(4, GetParam().calls), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(Brief, BriefDisplay, ::testing::ValuesIn(brief_cases),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(DisplayFixture, BriefSummaryAndRate)
{
    filcnt = 3, filrej = 1, tfc = 1, fptsecs = 0.5, tfcps = 2;
    EXPECT_EQ(run(4, {{8, 0, 0, ""}}), " SUMMARY: 2 files, 1 byte, 0.500 sec, 2 cps.\n");
    ffc = 1000, fpxfsecs = 2.0, fsize = 1000;
    EXPECT_EQ(run(4, {{5, 0, 0, ""}}), ": OK (2.000 sec, 500 cps)\n");
}

// The brief style's one line holds no progress dots and no header, whatever the size,
// and even after a serial display left its header due.
TEST_F(DisplayFixture, BriefLineHasNoDotsNorHeader)
{
    run(1, {{1, 'F', 0, "old.bin"}});
    ffc = fsize = 16777216, fpxfsecs = 2.0;
    EXPECT_EQ(run(4, {{1, 'F', 0, "big.bin"}, {3, 0, fsize, ""}, {7, 'D', 0, ""}, {5, 0, 0, ""}}),
              " SEND big.bin (binary) (16777216 bytes): OK (2.000 sec, 8388608 cps)\n");
}

TEST_F(DisplayFixture, NothingShownWhenOffOrToScreen)
{
    EXPECT_EQ(run(0, {{17, 0, 0, "m"}}), "");
    EXPECT_EQ(run(0, {{9, 0, 0, "e"}}), "\r\n?e\r\n");   // errors pass the style check
    displa = 0;
    EXPECT_EQ(run(1, {{17, 0, 0, "m"}}), "");
    EXPECT_EQ(run(1, {{9, 0, 0, "e"}}), "\r\n?e\r\n");   // errors still shown
    displa = 1, dest = 1;
    EXPECT_EQ(run(1, {{9, 0, 0, "e"}}), "");
    dest = 0, local = 0;
    EXPECT_EQ(run(1, {{9, 0, 0, "e"}}), "");
    server = 1, local = 1, srvdis = 0;
    EXPECT_EQ(run(1, {{17, 0, 0, "m"}}), "");
    srvdis = 1;
}

// A resumed receive whose position starts at 10 MiB prints the dots for what is present.
TEST_F(DisplayFixture, SerialDotsForResumedFile)
{
    what = 4, fsize = 20 << 20, rs_len = 10 << 20, ffc = 0, cmd_cols = 100000;
    std::string out = run(1, {{1, 'F', 0, "big"}, {7, 'D', 0, ""}});
    EXPECT_EQ(out, "\r\nReceiving: big\r\nSize: 20971520, Type: binary\r\n" + std::string(10240, '.'));
}

TEST_F(DisplayFixture, CrtProgressAndZeroSize)
{
    fsize = 0;
    EXPECT_EQ(run(3, {{1, 'F', 0, "e"}, {7, 'D', 0, ""}}).find('%'), std::string::npos);
    fsize = -1, ffc = 10;
    std::string out = run(3, {{1, 'F', 0, "u"}, {7, 'D', 0, ""}});
    EXPECT_NE(out.find("Size: unknown, Type: binary"), std::string::npos);
    EXPECT_NE(out.find("\r       10    0%"), std::string::npos);
}

}  // namespace
