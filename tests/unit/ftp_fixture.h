// A session logged in to a real FTP server on loopback, for the FTP client's tests.
#pragma once
#include "ftp/ftp.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "tests/support/ftp_server.h"
#include <gtest/gtest.h>
#include <string>

class FtpLoggedIn : public ::testing::Test {
protected:
    qztest::FtpServer srv;
    // Configuration lines the server starts with.
    virtual std::string serverconf() const { return ""; }
    void SetUp() override
    {
        std::string why;
        if (!srv.start(serverconf(), &why))
            GTEST_SKIP() << why;
        quiet = 1;
        ftp_deb = 0;
        ftp_log = 1;
        ftp_xla = 0;
        makestr(&ftp_logname, qztest::FtpServer::user);
        makestr(&ftp_tmp, qztest::FtpServer::pass);
        ASSERT_EQ(ftpopen("127.0.0.1", std::to_string(srv.port).c_str(), 0), 1);
        ASSERT_EQ(ftpisloggedin(), 1);
    }
    void TearDown() override
    {
        ftpclose();
        quiet = 0;
    }
};
