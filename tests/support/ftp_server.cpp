// The vsftpd fixture: its test user, configuration, start and stop.
#include "tests/support/ftp_server.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qztest {

static const char *kVsftpd = "/usr/sbin/vsftpd";

// The test user, made once per machine; tests running at once take turns.
static bool ensure_user(std::string *why)
{
    int lk = open("/tmp/qzftptest.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lk >= 0)
        flock(lk, LOCK_EX);
    bool ok = true;
    if (!getpwnam(FtpServer::user)) {
        std::string cmd = std::string("useradd -M -d / -s /bin/sh ") + FtpServer::user +
                          " >/dev/null 2>&1 && echo '" + FtpServer::user + ":" + FtpServer::pass +
                          "' | chpasswd >/dev/null 2>&1";
        ok = std::system(cmd.c_str()) == 0;
        if (!ok && why)
            *why = "cannot create the test user";
    }
    if (lk >= 0)
        close(lk);
    return ok;
}

bool FtpServer::start(const std::string &extra, std::string *why)
{
    if (geteuid() != 0) {
        if (why)
            *why = "the FTP server tests need root";
        return false;
    }
    if (access(kVsftpd, X_OK) != 0) {
        if (why)
            *why = "vsftpd is not installed";
        return false;
    }
    if (!ensure_user(why))
        return false;
    mkdir(root().c_str(), 0777);
    chmod(root().c_str(), 0777);
    std::string empty = dir.path + "/empty";
    mkdir(empty.c_str(), 0555);
    chmod(dir.path.c_str(), 0755);
    port = free_port();
    std::string conf = dir.path + "/vsftpd.conf";
    {
        std::ofstream f(conf);
        f << "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" << port
          << "\nbackground=NO\nanonymous_enable=NO\nlocal_enable=YES\nwrite_enable=YES\n"
             "local_umask=022\nlocal_root="
          << root() << "\nsecure_chroot_dir=" << empty
          << "\npam_service_name=vsftpd\nseccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
             "xferlog_enable=NO\nvsftpd_log_file="
          << dir.path << "/vsftpd.log\npasv_enable=YES\nport_enable=YES\n"
             "connect_from_port_20=NO\nuse_localtime=NO\n"
          << extra;
    }
    chmod(conf.c_str(), 0600);
    pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        setpgid(0, 0);
        int dn = open("/dev/null", O_RDWR);
        if (dn >= 0) {
            dup2(dn, 0);
            dup2(dn, 1);
            dup2(dn, 2);
        }
        execl(kVsftpd, kVsftpd, conf.c_str(), (char *)nullptr);
        _exit(127);
    }
    setpgid(pid, pid);
    if (!wait_listening(port, 10000)) {
        if (why)
            *why = "vsftpd did not start";
        stop();
        return false;
    }
    return true;
}

void FtpServer::stop()
{
    if (pid <= 0)
        return;
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    int st = 0;
    for (int i = 0; i < 200; i++) {
        if (waitpid(pid, &st, WNOHANG) == pid) {
            pid = -1;
            break;
        }
        usleep(10000);
    }
    if (pid > 0) {
        kill(-pid, SIGKILL);
        waitpid(pid, &st, 0);
        pid = -1;
    }
}

FtpServer::~FtpServer() { stop(); }

}  // namespace qztest
