// Remote file listings: names from a real server's NLST matched by pattern, the
// fall-back from MLSD to NLST, MLSD facts, and the temporary files left behind.
#include "ftp/ftp.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "settings/set.h"
#include "tests/support/ftp_server.h"
#include "tests/support/harness.h"
#include "tests/unit/ftp_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

class FtpListings : public FtpLoggedIn {
protected:
    qztest::TempDir tmp;
    void SetUp() override
    {
        makestr(&tempdir, tmp.path.c_str());
        FtpLoggedIn::SetUp();
        for (const char *f : {"alpha.txt", "beta.txt", "Gamma.TXT", "delta.bin"})
            srv.dir.write(std::string("root/") + f, f);
    }
    void TearDown() override
    {
        FtpLoggedIn::TearDown();
        makestr(&tempdir, nullptr);
    }
    std::vector<std::string> names(const char *name, const char *pattern)
    {
        std::vector<std::string> v;
        for (const char *p = remote_files(1, name, pattern); p; p = remote_files(0, name, pattern))
            v.push_back(p);
        std::sort(v.begin(), v.end());
        return v;
    }
    int tempfiles() const
    {
        int n = 0;
        if (DIR *d = opendir(tmp.path.c_str())) {
            while (struct dirent *e = readdir(d))
                n += std::string(e->d_name).rfind("qz", 0) == 0;
            closedir(d);
        }
        return n;
    }
};

TEST_F(FtpListings, NamesMatchedByPattern)
{
    EXPECT_EQ(names("", "*.txt"), (std::vector<std::string>{"alpha.txt", "beta.txt"}));
    EXPECT_EQ(names(".", "*.TXT"), (std::vector<std::string>{"Gamma.TXT"}));   // case counts on UNIX
    EXPECT_EQ(names("", "").size(), 4u);
    EXPECT_EQ(mgetmethod, FTPLS_NLST);
    EXPECT_EQ(tempfiles(), 0);   // listing files go once read
}

TEST_F(FtpListings, RefusedMlsdFallsBackToNlst)
{
    sfttab[0] = 1;
    sfttab[SFT_MLST] = 1;
    mlstok = 1;
    EXPECT_EQ(names("", "b*"), (std::vector<std::string>{"beta.txt"}));
    EXPECT_EQ(sfttab[SFT_MLST], 0);
    EXPECT_EQ(mlstok, 0);
    EXPECT_EQ(names("", "d*"), (std::vector<std::string>{"delta.bin"}));
    mlstok = 1;
}

TEST_F(FtpListings, ForcedMethodNotSupported)
{
    mgetforced = 1;
    mgetmethod = FTPLS_MLSD;
    quiet = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(remote_files(1, "", ""), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    // the server's own refusal shows; the listing yields nothing and no fall-back is tried
    EXPECT_NE(out.find("Unknown command."), std::string::npos) << out;
    EXPECT_EQ(out.find("NLST"), std::string::npos) << out;
    mgetforced = 0;
    EXPECT_EQ(tempfiles(), 0);
}

TEST(FtpMlsd, FactsOfOneLine)
{
    char line[] = "type=file;size=12;modify=20200913122640; my file name.txt";
    EXPECT_STREQ(mlsdfacts(line), "my file name.txt");
    EXPECT_EQ(havetype, 1);
    EXPECT_EQ(havesize, 12);
    EXPECT_STREQ(havemdtm, "20200913122640");
    char dir[] = "Type=dir;perm=el; sub";
    EXPECT_STREQ(mlsdfacts(dir), "sub");
    EXPECT_EQ(havetype, 2);
    char odd[] = "a;b=c d";   // a ";" before the "=" once read before the start of the value
    EXPECT_STREQ(mlsdfacts(odd), "d");
    char plain[] = "size=3; untyped";
    EXPECT_STREQ(mlsdfacts(plain), "untyped");
    EXPECT_EQ(havetype, -1);
}

}  // namespace
