// File dates, sizes and permissions: date text and system time across time
// zones, the attributes of a file to send, a received file's date and permissions,
// and the listing texts.
#include "sys/files.h"
#include "proto/attributes.h"
#include "xfercmd/xfer.h"
#include "tests/unit/sys_tempcwd.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <utime.h>

namespace {

// Checks how file times, permissions and sizes become the texts sent to a peer or shown in a
// listing, and how received texts are applied to a file. The time zone belongs to the whole
// process, so SetUp saves TZ, zone() changes it and TearDown puts it back. Some results pass from
// call to call through globals: zsattr works on the file last checked by zchki, and ziperm can
// depend on the last zgetfs.
struct Attrs : TempCwd {
    std::string oldtz;
    bool hadtz = false;
    void SetUp() override
    {
        TempCwd::SetUp();
        // getenv points into the environment, which zone() changes later, so the text is copied.
        // hadtz keeps an unset TZ apart from an empty one.
        if (const char *tz = std::getenv("TZ")) {
            hadtz = true;
            oldtz = tz;
        }
    }
    void TearDown() override
    {
        if (hadtz)
            setenv("TZ", oldtz.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps the zone it worked out earlier, so it has to be told that TZ
        // changed.
        tzset();
        diractive = 0;
        TempCwd::TearDown();
    }
    static void zone(const char *tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }
    // Gives the permission bits with set-user-id, set-group-id and sticky, but without the file
    // type. stat follows links, so a link yields the mode of its target.
    mode_t modeof(const char *rel)
    {
        struct stat st;
        EXPECT_EQ(stat(at(rel).c_str(), &st), 0) << rel;
        return st.st_mode & 07777;
    }
};

// Borrows s without copying it, so the text must outlive the attribute; the callers here pass
// string literals, which must not be written to through val.
attrval text(const char *s)
{
    return attrval{(int)std::strlen(s), const_cast<char *>(s)};
}

// Makes an attribute set with nothing given: the texts are empty but valid pointers, and the sizes
// are -1, since 0 would be the real length of an empty file.
fileattr blank()
{
    fileattr a{};
    attrval *texts[] = {&a.type, &a.date, &a.creator, &a.account, &a.area, &a.password, &a.access,
                        &a.encoding, &a.disposition, &a.lprotect, &a.gprotect, &a.systemid,
                        &a.recfm, &a.sysparam, &a.reply};
    for (attrval *t : texts)
        *t = text("");
    a.lengthk = a.length = -1;
    a.blksize = -1;
    return a;
}

// Takes each date through zstrdt and, if it is valid, back through zdtstr to the same text. For
// example, 07:00:00 in XST+5 is 12:00:00 UTC, so 15 January 2024 gives 1705320000. A refused date
// gives -1, which is also the time value one second before 1970.
TEST_F(Attrs, DateTextToTimeAcrossZones)
{
    struct Case {
        // POSIX form, where the sign is reversed: XST-1 is ahead of UTC and XST+5 is behind it.
        const char *tz;
        const char *text;
        time_t t;
    } cases[] = {
        {"UTC0", "19700101 00:00:00", 0},
        {"UTC0", "20000229 12:00:00", 951825600},
        {"UTC0", "20240101 00:00:00", 1704067200},
        {"UTC0", "21000301 00:00:00", 4107542400},   // 2100 is no leap year
        {"XST-1", "19700101 01:00:00", 0},             // one hour east
        {"XST+5", "20240115 07:00:00", 1705320000},
        {"EST5EDT,M3.2.0,M11.1.0", "20240115 12:00:00", 1705338000},   // standard time
        {"EST5EDT,M3.2.0,M11.1.0", "20240701 12:00:00", 1719849600},   // daylight-saving time
        {"EST5EDT,M3.2.0,M11.1.0", "20240310 03:30:00", 1710055800},   // just after the change
        // Half an hour of daylight-saving time: the zone's own offset, not one hour.
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", "20240115 12:00:00", 1705280400},
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", "20240715 12:00:00", 1721007000},
        {"UTC0", "19691231 23:59:59", -1},
        {"UTC0", "2024010100:00:00", -1},
        {"UTC0", "20240101 00:00:000", -1},
        {"UTC0", "2024-01-01 00:00", -1},
        {"UTC0", "20241301 00:00:00", -1},
        {"UTC0", "20240132 00:00:00", -1},
        {"UTC0", "20240100 00:00:00", -1},
        {"UTC0", "20240101 24:00:00", -1},
        {"UTC0", "20240101 00:60:00", -1},
        {"UTC0", "20240101 00:00:60", -1},
        {"UTC0", "2024010a 00:00:00", -1},
    };
    for (const auto &c : cases) {
        zone(c.tz);
        EXPECT_EQ(zstrdt(c.text, (int)std::strlen(c.text)), c.t) << c.tz << " " << c.text;
        if (c.t >= 0) {
            EXPECT_STREQ(zdtstr(c.t), c.text) << c.tz << " " << c.text;
        }
    }
    // The given length decides, not the NUL: the text has 17 characters.
    EXPECT_EQ(zstrdt("19700101 00:00:00", 16), -1);
    EXPECT_EQ(zstrdt(nullptr, 17), -1);
    EXPECT_STREQ(zdtstr(-1), "");
    // A time past the year 9999 has no date text: no digits cut off the year.
    EXPECT_STREQ(zdtstr((time_t)253402300800 + 2 * 86400), "");
    EXPECT_STREQ(zdtstr((time_t)1000000000000000), "");
}

// Reads the text as UTC and writes it in the zone now set: 16:00:00 on 1 July, less four hours, is
// 12:00:00. Bad input gives a null pointer here, where zdtstr gives an empty text.
TEST_F(Attrs, UtcDateTextInLocalTime)
{
    zone("XST-1");
    EXPECT_STREQ(zlocaltime("20240101 00:00:00"), "20240101 01:00:00");
    zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_STREQ(zlocaltime("20240701 16:00:00"), "20240701 12:00:00");
    EXPECT_EQ(zlocaltime("20240101 00:00"), nullptr);
    EXPECT_EQ(zlocaltime(nullptr), nullptr);
}

TEST_F(Attrs, AttributesOfAFileToSend)
{
    zone("UTC0");
    // One byte more than 1K, so rounding up gives a lengthk of 2 where cutting off would give 1.
    dir.write("f", std::string(1025, 'x'));
    chmod(at("f").c_str(), 0750);
    struct utimbuf tb = {1000, 951825600};
    utime(at("f").c_str(), &tb);
    // zsattr takes no file name, so this check has to come first: it settles which file is meant.
    ASSERT_EQ(zchki("f"), 1025);
    fileattr a = blank();
    EXPECT_EQ(zsattr(&a), 0);
    EXPECT_EQ(a.lengthk, 2);
    EXPECT_EQ(a.length, 1025);
    EXPECT_STREQ(a.date.val, "20000229 12:00:00");
    EXPECT_EQ(a.date.len, 17);
    EXPECT_STREQ(a.lprotect.val, "750");
    ASSERT_EQ(a.gprotect.len, 1);
    EXPECT_EQ(a.gprotect.val[0], 32 + 1 + 2 + 16 + 4);
    EXPECT_STREQ(a.systemid.val, "U1");
    EXPECT_EQ(a.blksize, -1);
    EXPECT_EQ(a.encoding.len, 0);
    EXPECT_EQ(a.type.len, 0);
}

// Permissions a peer sends never add set-user-id, set-group-id or sticky bits,
// and the umask still holds.
TEST_F(Attrs, ReceivedPermissionsAreSafeAndFollowTheUmask)
{
    // Each row gives the mode left on a file that starts at 0600. Of 4755 the last three digits
    // count, so umask 022 leaves 0755 and umask 077 leaves 0700. The local digits 640 stay 0640
    // even under umask 077.
    struct Case {
        const char *what;
        const char *lprotect;
        int neglen;   // a negative length: the local file's own digits
        const char *sysid;
        const char *gprotect;
        mode_t umask;
        mode_t expect;
    } cases[] = {
        {"octal from this system", "4755", 0, "U1", "", 022, 0755},
        {"umask applies", "4755", 0, "U1", "", 077, 0700},
        {"every special bit dropped", "7777", 0, "U1", "", 022, 0755},
        {"not octal applies nothing", "75x", 0, "U1", "", 022, 0600},
        {"other system uses the generic code", "777", 0, "UX", "'", 022, 0755},   // 32+7: rwx
        {"generic read only", "", 0, "UX", "!", 022, 0644},
        {"generic execute", "", 0, "UX", "%", 022, 0755},
        {"generic under a strict umask", "", 0, "UX", "'", 077, 0700},
        {"local digits whatever the system", "640", 1, "XX", "", 077, 0640},
        {"a long run of digits keeps its last three", "7777777777777777777777644", 0, "U1", "", 022, 0644},
    };
    for (const auto &c : cases) {
        dir.write("r", "x");
        chmod(at("r").c_str(), 0600);
        fileattr a = blank();
        a.lprotect = text(c.lprotect);
        // The sign carries the flag and the size still counts the digits: 640 gets the length -3.
        if (c.neglen)
            a.lprotect.len = -a.lprotect.len;
        a.systemid = text(c.sysid);
        a.gprotect = text(c.gprotect);
        a.date = text("20200101 00:00:00");
        // The umask is process-wide, so it is changed for this one call and put back before the
        // next file is written.
        mode_t old = umask(c.umask);
        EXPECT_EQ(zstime("r", &a, 0), 0) << c.what;
        umask(old);
        EXPECT_EQ(modeof("r"), c.expect) << c.what;
    }
}

// A last argument of 0 sets the file's time and 1 compares it: 1 comes back when the sent date
// equals the file's, 0 when it is a second newer. Without a date both modes return 0, while a
// malformed date is an error.
TEST_F(Attrs, ReceivedDateIsSetOrCompared)
{
    zone("UTC0");
    dir.write("r", "x");
    // The access time comes first in utimbuf. Its odd value shows later that setting the
    // modification time leaves it alone.
    struct utimbuf tb = {12345, 1000000000};
    utime(at("r").c_str(), &tb);
    fileattr a = blank();
    a.date = text("20010909 01:46:40");   // the file's own time
    EXPECT_EQ(zstime("r", &a, 1), 1);
    a.date = text("20010909 01:46:41");   // one second newer
    EXPECT_EQ(zstime("r", &a, 1), 0);
    EXPECT_EQ(zstime("r", &a, 0), 0);
    struct stat st;
    ASSERT_EQ(stat(at("r").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000001);
    EXPECT_EQ(st.st_atime, 12345);
    fileattr none = blank();
    EXPECT_EQ(zstime("r", &none, 1), 0);
    EXPECT_EQ(zstime("r", &none, 0), 0);
    a.date = text("20010909 01:46");
    EXPECT_EQ(zstime("r", &a, 0), -1);
    // A valid date again, so the failures below come from the name, the mode or the null pointer.
    a.date = text("20010909 01:46:41");
    EXPECT_EQ(zstime("missing", &a, 0), -1);
    EXPECT_EQ(zstime("r", &a, 2), -1);
    EXPECT_EQ(zstime("", &a, 0), -1);
    EXPECT_EQ(zstime("r", nullptr, 0), -1);
}

// The modes are set with chmod because the umask would cut those given at creation. Set-user-id
// without execute shows as a capital S (04644), set-group-id with execute as a small s (02750).
TEST_F(Attrs, ListingTextsOfTypesAndPermissions)
{
    dir.write("f", "0123456789");
    mkdir("d", 0755);
    chmod(at("d").c_str(), 01777);
    dir.write("suid", "x");
    chmod(at("suid").c_str(), 04644);
    dir.write("sgid", "x");
    chmod(at("sgid").c_str(), 02750);
    chmod(at("f").c_str(), 0644);
    mkfifo(at("p").c_str(), 0600);
    symlink("f", at("lnk7").c_str());
    struct {
        const char *name;
        const char *perm;
    } cases[] = {
        {"f", "-rw-r--r--"}, {"d", "drwxrwxrwt"}, {"suid", "-rwSr--r--"},
        {"sgid", "-rwxr-s---"}, {"p", "prw-------"}, {"lnk7", "-rw-r--r--"},
        {"missing", "----------"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(ziperm(c.name), c.perm) << c.name;
    EXPECT_EQ(ziperm(""), nullptr);
    EXPECT_STREQ(zgperm("f"), "100644");
    EXPECT_STREQ(zgperm("missing"), "----------");
    EXPECT_STREQ(zgperm(""), "----------");

    EXPECT_EQ(zgetfs("lnk7"), 1);   // the link's own size: its text "f" is 1 byte
    // The link text has 7 bytes and its target 10, so the size returned tells which of them was
    // measured.
    symlink("0123456", at("seven").c_str());
    dir.write("0123456", "0123456789");
    EXPECT_EQ(zgetfs("seven"), 7);
    EXPECT_EQ(zgfs_link, 1);
    EXPECT_STREQ(linkname, "0123456");
    diractive = 1;   // a listing shows the link's target type from the last zgetfs
    EXPECT_STREQ(ziperm("seven"), "-rw-r--r--");
    diractive = 0;
    EXPECT_EQ(zgetfs("f"), 10);
    EXPECT_EQ(zgfs_link, 0);
    EXPECT_EQ(zgetfs("d/"), zgetfs("d"));
    EXPECT_EQ(zgfs_dir, 1);
    // The link itself exists, but zgetfs also needs its target.
    symlink("nowhere", at("dangling").c_str());
    EXPECT_EQ(zgetfs("dangling"), -1);
    EXPECT_EQ(zgetfs("/dev/null"), 0);
    EXPECT_EQ(zgetfs(""), -1);
    EXPECT_EQ(zsetperm("f", 0600), 1);
    EXPECT_EQ(modeof("f"), 0600u);
    EXPECT_EQ(zsetperm("missing", 0600), 0);
}

// The same f that gives a date before the root is set gives none afterwards. zsetroot also moves
// into the root, so ../f does name that file.
TEST_F(Attrs, FileDateAndItsConfinement)
{
    zone("UTC0");
    dir.write("f", "x");
    struct utimbuf tb = {0, 1704067200};
    utime(at("f").c_str(), &tb);
    EXPECT_STREQ(zfcdat("f"), "20240101 00:00:00");
    EXPECT_STREQ(zfcdat("missing"), "");
    EXPECT_STREQ(zfcdat(""), "");
    mkdir("root", 0755);
    ASSERT_EQ(zsetroot("root"), 1);
    EXPECT_STREQ(zfcdat("../f"), "");
    // This fixture's TearDown does not lift the root, so the test does it here.
    qzrootset = 0;
}

}  // namespace
