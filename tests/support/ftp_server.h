// A real FTP server (vsftpd) on 127.0.0.1 for the FTP client's tests: started on a free
// port with a configuration of its own in a temporary directory, with a local test
// user whose files live in root(); stopped with its sessions when the object goes.
#pragma once
#include "tests/support/harness.h"
#include <string>
#include <sys/types.h>

namespace qztest {

struct FtpServer {
    TempDir dir;
    int port = -1;
    pid_t pid = -1;
    static constexpr const char *user = "qzftptest";
    static constexpr const char *pass = "Qz-test-pw1";
    FtpServer() = default;
    ~FtpServer();
    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;
    // Starts it, extra configuration lines added; false (with why) when it cannot run.
    bool start(const std::string &extra = "", std::string *why = nullptr);
    void stop();
    std::string root() const { return dir.path + "/root"; }
    std::string file(const std::string &name) const { return root() + "/" + name; }
};

}  // namespace qztest
