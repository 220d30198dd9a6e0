// The com-port control client's wire forms and its reading of a server's replies, which
// come from outside: speed forms and indexes, masks with 255, malformed answers, and
// the modem signals in the line layer's bits.
#include "net/comport.h"
#include "tests/unit/net_telnet_line.h"

#include <gtest/gtest.h>
#include <climits>
#include <string>

namespace {

std::string b(std::initializer_list<int> v)
{
    std::string s;
    for (int c : v)
        s += (char)c;
    return s;
}

class ComPort : public TelnetLine {
protected:
    void SetUp() override
    {
        TelnetLine::SetUp();
        telopt(44).me = 1;
        tn_init = tn_begun = 1;
    }
    void TearDown() override
    {
        tn_init = tn_begun = 0;
        TelnetLine::TearDown();
    }
    // The server's answer, there before the request waits for it.
    void answer(const std::string &body)
    {
        std::string m = b({255, 250, 44}) + body + b({255, 240});
        ASSERT_EQ(write(fds[1], m.data(), m.size()), (ssize_t)m.size());
    }
    int reply(const std::string &body) { return tnc_tn_sb((const unsigned char *)body.data(), (int)body.size()); }
};

TEST_F(ComPort, SpeedInTheServersForm)
{
    tnc.bps_index = 1;
    answer(b({101, 8}));
    EXPECT_EQ(tnc_set_baud(9600), 9600);
    EXPECT_EQ(sent(), b({255, 250, 44, 1, 8, 255, 240}));
    tnc.bps_index = 0;
    tnc.bps = 0;
    answer(b({101, 0, 0, 37, 128}));
    EXPECT_EQ(tnc_set_baud(9600), 9600);
    EXPECT_EQ(sent(), b({255, 250, 44, 1, 0, 0, 37, 128, 255, 240}));
    EXPECT_EQ(tnc_set_baud(9600), 9600);   // already in force: nothing sent
    EXPECT_EQ(sent(), "");
}

TEST_F(ComPort, IndexOfTheFirstRateNotBelow)
{
    EXPECT_EQ(tnc_rate_index(2000), 6);
    EXPECT_EQ(tnc_rate_index(300), 3);
    EXPECT_EQ(tnc_rate_index(921600), 16);
    EXPECT_EQ(tnc_index_rate(2), -1);
}

TEST_F(ComPort, MaskOf255Doubled)
{
    EXPECT_EQ(tnc_set_ls_mask(255), 0);
    EXPECT_EQ(sent(), b({255, 250, 44, 10, 255, 255, 255, 240}));
}

TEST_F(ComPort, DtrOnWhenOnIsNotSentAgain)
{
    tnc.dtr = 1;
    EXPECT_EQ(tnc_set_dtr_state(1), 1);
    EXPECT_EQ(sent(), "");
    answer(b({105, 9}));
    EXPECT_EQ(tnc_set_dtr_state(0), 0);
    EXPECT_EQ(sent(), b({255, 250, 44, 5, 9, 255, 240}));
}

TEST_F(ComPort, SettingsAsParityDataSizeAndStopBits)
{
    answer(b({103, 3}));
    answer(b({102, 7}));
    answer(b({104, 1}));
    EXPECT_EQ(tnsettings('e', 1), 0);
    EXPECT_EQ(sent(), b({255, 250, 44, 3, 3, 255, 240, 255, 250, 44, 2, 7, 255, 240, 255, 250, 44, 4, 1, 255, 240}));
    EXPECT_EQ(tnc.parity, 3);
    EXPECT_EQ(tnc.datasize, 7);
}

TEST_F(ComPort, RepliesRecordedOrRefused)
{
    EXPECT_EQ(reply(b({101, 2})), 0);
    EXPECT_EQ(tnc.bps, -1);
    EXPECT_EQ(tnc.bps_index, 1);
    tnc.bps = 1200;
    telopt(44).sb.comport.wait_for_sb = 1;
    EXPECT_EQ(reply(b({101, 1, 2, 3})), -1);   // neither form's length
    EXPECT_EQ(tnc.bps, 1200);
    EXPECT_EQ(telopt(44).sb.comport.wait_for_sb, 0);
    // Four-byte speeds too large for the int they are kept in: refused, not wrapped
    // to a negative speed (or to -1, an unknown index).
    for (const std::string &big : {b({101, 0x80, 0, 0, 0}), b({101, 0xff, 0xff, 0xff, 0xff})}) {
        telopt(44).sb.comport.wait_for_sb = 1;
        EXPECT_EQ(reply(big), -1);
        EXPECT_EQ(tnc.bps, 1200);
        EXPECT_EQ(tnc.bps_index, 1);
        EXPECT_EQ(telopt(44).sb.comport.wait_for_sb, 0);
    }
    EXPECT_EQ(reply(b({101, 0x7f, 0xff, 0xff, 0xff})), 0);
    EXPECT_EQ(tnc.bps, INT_MAX);
    EXPECT_EQ(tnc.bps_index, 0);
    tnc.bps = 1200;
    tnc.bps_index = 1;
    telopt(44).sb.comport.wait_for_sb = 1;
    EXPECT_EQ(reply(b({105, 7})), 0);          // DTR asked for: the answer is still to come
    EXPECT_EQ(telopt(44).sb.comport.wait_for_sb, 1);
    tnc.ls_mask = 3;
    EXPECT_EQ(reply(b({111, 255})), 0);
    EXPECT_EQ(tnc.ms_mask, 255);
    EXPECT_EQ(tnc.ls_mask, 3);
    telopt(44).sb.comport.wait_for_ms = 1;
    EXPECT_EQ(reply(b({107})), -1);            // malformed, but the carrier wait ends
    EXPECT_EQ(telopt(44).sb.comport.wait_for_ms, 0);
    EXPECT_EQ(reply(b({105, 99})), -1);
    EXPECT_EQ(reply(b({50, 1})), -1);
    EXPECT_EQ(reply(""), -1);
}

TEST_F(ComPort, SignatureAskedByTheServerIsSent)
{
    EXPECT_EQ(reply(b({100})), 0);
    EXPECT_EQ(sent(), b({255, 250, 44, 0}) + "Quenzo Telnet Com Port Option" + b({255, 240}));
    EXPECT_EQ(reply(b({100}) + "acs v1"), 0);
    EXPECT_STREQ(tnc.signature, "acs v1");
    EXPECT_STREQ(tnc_get_signature(), "acs v1");   // known: not asked again
    EXPECT_EQ(sent(), "");
}

TEST_F(ComPort, ModemSignalsInTheLineBits)
{
    EXPECT_EQ(reply(b({107, 0xB0})), 0);
    EXPECT_EQ(tngmdm(), 7);
    telopt(44).me = 0;
    EXPECT_EQ(tngmdm(), -2);
}

}  // namespace
