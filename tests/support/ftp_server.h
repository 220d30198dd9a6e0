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

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace qztest {

// How the scripted server answers, as one server or another does.
struct FakeFtpStyle {
    std::string syst = "215 UNIX Type: L8";   // the whole SYST reply
    bool mlsd = true;                          // offers MLST in FEAT and answers MLSD
    // NLST and MLSD with an argument are refused ("550 Can't check for file existence"),
    // as some servers do for a file name.
    bool refuses_named_listing = false;
};

// A scripted FTP server on 127.0.0.1 (passive data connections only) holding its files
// in memory under their names as bytes; any user and password log in. In text type a
// download's LF goes as CR LF and an upload's CR LF is stored as LF. Every command line
// is recorded as received.
class FakeFtp {
public:
    explicit FakeFtp(FakeFtpStyle style = {});
    ~FakeFtp();
    FakeFtp(const FakeFtp &) = delete;
    FakeFtp &operator=(const FakeFtp &) = delete;
    int port() const { return port_; }
    void put(const std::string &name, const std::string &data);
    bool has(const std::string &name);
    std::string get(const std::string &name);
    std::vector<std::string> commands();   // "CMD arg" lines, without CR LF

private:
    void loop();
    void session(int fd);
    FakeFtpStyle style_;
    int lsock_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mu_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> cmds_;
    std::thread thr_;
};

}  // namespace qztest
