// The state machine's receiving actions as the sender hears them: what the
// acknowledgement of an end-of-file packet says, read off a socket that stands in
// for the line.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include "conn/connections.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "proto/attributes.h"
#include "proto/packets.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/files.h"
#include "sys/line.h"
#include "tests/support/harness.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

namespace {

// The data field of the one packet waiting on fd (normal form, type-1 check).
std::string field_of(int fd)
{
    char b[200];
    ssize_t n = read(fd, b, sizeof b);
    if (n < 6 || b[0] != 1)
        return "?";
    int len = b[1] - 32;   // SEQ, TYPE, the data and the check
    return std::string(b + 4, static_cast<size_t>(len - 3));
}

// The end of a file that this side stopped with the X key before the sender knew:
// the sender learns it from the answer, and does not take the file for sent (and
// so never deletes its source). Otherwise the answer is as before.
TEST(ReceiverEndOfFile, AFileStoppedHereIsAnsweredWithX)
{
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    int s_fd = ttyfd, s_mdm = ttmdm, s_net = nettype;
    ttyfd = sv[0], ttmdm = -1, nettype = 0;
    struct {
        const char *name;
        int cxseen, czseen;
        const char *zdata;   // the end-of-file packet's data
        const char *answer;
    } cases[] = {
        {"stopped here", 1, 0, "", "X"},
        {"the sender knew", 1, 0, "D", ""},
        {"not stopped", 0, 0, "", ""},
        {"group stopped", 0, 1, "", "Z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(inibufs(2000, 2000), 0);
        ASSERT_EQ(window(1), 0);
        bctu = bctl = 1;
        parity = 0;
        streaming = 0;
        dontsend = 0;
        npad = 0;
        local = 0;
        fdispla = 0;
        what = W_RECV;
        winlo = 7;
        o_isopen = 0;
        discard = 0;
        filnam[0] = '\0';
        cxseen = c.cxseen;
        czseen = c.czseen;
        static unsigned char z[4];
        qzstrncpy(reinterpret_cast<char *>(z), c.zdata, sizeof z);
        rdatap = z;
        rln = static_cast<int>(strlen(c.zdata));
        a_eof();
        EXPECT_EQ(field_of(sv[1]), c.answer);
    }
    cxseen = czseen = 0;
    dontsend = 0;
    ttyfd = s_fd, ttmdm = s_mdm, nettype = s_net;
    close(sv[0]);
    close(sv[1]);
}

// A binary file ends where its sender ends it: the length attribute of a partial send
// (from a starting position, or a recovery) is the whole file's size, and this side
// cannot tell such a send from a short file, so a file shorter than announced, or
// longer (it grew while it was sent), is answered and counted as any other.
TEST(ReceiverEndOfFile, ABinaryFileEndsWhereItsSenderEndsIt)
{
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    int s_fd = ttyfd, s_mdm = ttmdm, s_net = nettype, s_keep = keep, s_binary = binary;
    ttyfd = sv[0], ttmdm = -1, nettype = 0;
    qztest::TempDir dir;
    struct {
        const char *name;
        int64_t present, stored, announced;   // present: the part a recovery found here
    } cases[] = {
        {"sent from a position", 0, 60000, 100000},
        {"far less than announced", 0, 2036, 100000000000000000},
        {"grew while sent", 0, 12, 10},
        {"whole", 0, 10, 10},
        {"no length announced", 0, 4, -1},
        {"recovered rest", 6, 4, 10},
        {"recovery with no file here", -1, 10, 10},
        {"recovery short", 5, 4, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(inibufs(2000, 2000), 0);
        ASSERT_EQ(window(1), 0);
        bctu = bctl = 1;
        parity = 0, streaming = 0, dontsend = 0, npad = 0, local = 0, fdispla = 0;
        what = W_RECV;
        winlo = 7;
        discard = cxseen = czseen = 0;
        keep = 1;
        binary = 1;
        std::string path = dir.file("m");
        ASSERT_GT(zopeno(ZOFILE, path.c_str(), nullptr, nullptr), 0);
        qzstrncpy(filnam, path.c_str(), QZ_MAXPATH + 1);
        o_isopen = 1;
        initattr(&iattr);
        iattr.length = c.announced;
        ffc = c.stored;
        rs_len = c.present;
        static unsigned char z[1];
        rdatap = z;
        rln = 0;
        a_eof();
        EXPECT_EQ(field_of(sv[1]), "");
        EXPECT_EQ(success, 1);
    }
    cxseen = czseen = 0;
    ttyfd = s_fd, ttmdm = s_mdm, nettype = s_net, keep = s_keep, binary = s_binary;
    close(sv[0]);
    close(sv[1]);
}

// The acknowledgement of a file header carries the name as stored, encoded: with
// 8th-bit prefixing and control prefixing off a byte 0x80 is the prefix and a bare
// NUL, and the field goes whole, NUL and all, not as a string cut at the NUL.
TEST(ReceiverFileHeader, TheStoredNameGoesBackWhole)
{
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    int s_fd = ttyfd, s_mdm = ttmdm, s_net = nettype, s_fncnv = fncnv, s_ebqflg = ebqflg, s_ebq = ebq,
        s_level = prefixing, s_fackpath = fackpath;
    ttyfd = sv[0], ttmdm = -1, nettype = 0;
    ASSERT_EQ(inibufs(2000, 2000), 0);
    ASSERT_EQ(window(1), 0);
    bctu = bctl = 1;
    parity = 0, streaming = 0, dontsend = 0, npad = 0, local = 0, fdispla = 0, dest = 0;
    what = W_RECV;
    winlo = 1;
    discard = cxseen = czseen = 0;
    fncnv = 0, fackbug = 0, fackpath = 0;
    setprefix(3);
    ebqflg = 1, ebq = '&';
    ASSERT_EQ(getsbuf(winlo), winlo);   // where the packet before it was built
    freesbuf(winlo);
    static unsigned char f[] = "qz&#@x";   // qz, 0x80, x
    rdatap = f;
    rln = 6;
    a_fileheader();
    EXPECT_EQ(field_of(sv[1]), std::string("qz&\0x", 5));
    ttyfd = s_fd, ttmdm = s_mdm, nettype = s_net, fncnv = s_fncnv, ebqflg = s_ebqflg, ebq = s_ebq;
    fackpath = s_fackpath;
    setprefix(s_level);
    close(sv[0]);
    close(sv[1]);
}

} // namespace
