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

// Gives FTP client tests two servers to talk to. The first half runs vsftpd as a child process:
// start() checks what it needs, makes the user, writes a configuration, forks and waits for the
// port, and stop() ends the process group and reaps the child. The second half answers from a
// thread inside the test process, one control connection at a time, with a new data socket for
// each PASV. The test and that thread share the file map and the command log, both under one
// mutex, and a stop flag that the thread looks at between short polls.
static const char *kVsftpd = "/usr/sbin/vsftpd";

// The test user, made once per machine; tests running at once take turns.
static bool ensure_user(std::string *why)
{
    // The exclusive flock spans the lookup and the useradd, since two processes that both found
    // the user absent would both try to add it. The lock goes when the descriptor is closed.
    // Without a lock file the work goes on unlocked.
    int lk = open("/tmp/qzftptest.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lk >= 0)
        flock(lk, LOCK_EX);
    bool ok = true;
    if (!getpwnam(FtpServer::user)) {
        // The shell reports useradd's failure, or else the status of chpasswd, the last command of
        // the pipe, so zero means both worked.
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
    // Both checks come before the user, the directories and the child are made, so a refusal
    // leaves nothing for stop() to undo.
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
    // The umask trims the mode given to mkdir but not the one given to chmod, and the test user
    // must be able to write here.
    chmod(root().c_str(), 0777);
    std::string empty = dir.path + "/empty";
    mkdir(empty.c_str(), 0555);
    // mkdtemp makes the directory with mode 0700; the test user has to pass through it to reach
    // root().
    chmod(dir.path.c_str(), 0755);
    port = free_port();
    std::string conf = dir.path + "/vsftpd.conf";
    {
        // The block closes the stream, so the whole file is on disk before the child reads it.
        std::ofstream f(conf);
        // background=NO keeps vsftpd in the forked process, so pid stays the listener that stop()
        // signals and waits for.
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
        // Parent and child both set the group, so it exists whichever runs first. stop() signals
        // the group to reach session processes as well as the listener.
        setpgid(0, 0);
        int dn = open("/dev/null", O_RDWR);
        if (dn >= 0) {
            dup2(dn, 0);
            dup2(dn, 1);
            dup2(dn, 2);
        }
        execl(kVsftpd, kVsftpd, conf.c_str(), (char *)nullptr);
        // _exit leaves the parent's exit handlers and unflushed stdio buffers alone. A failed exec
        // shows in the parent as a port that never opens.
        _exit(127);
    }
    setpgid(pid, pid);
    if (!wait_listening(port, 10000)) {
        if (why)
            *why = "vsftpd did not start";
        // Reaps the child and resets pid, so a failed start leaves no process behind.
        stop();
        return false;
    }
    return true;
}

void FtpServer::stop()
{
    // Needed before the negated kill: with pid 0 it would signal the tests' own group, and with -1
    // it would signal process 1. It also makes a second stop() do nothing.
    if (pid <= 0)
        return;
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    int st = 0;
    // Up to 200 polls of 10 ms give about 2 seconds for a normal end before SIGKILL.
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

// ---- The scripted server --------------------------------------------------------

#include <fnmatch.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>

namespace qztest {

FakeFtp::FakeFtp(FakeFtpStyle style) : style_(std::move(style))
{
    // The socket already listens when the constructor returns, so a client may connect before the
    // thread reaches accept. On failure no thread is started and port() stays 0.
    lsock_ = listen_local(&port_);
    if (lsock_ >= 0)
        thr_ = std::thread([this] { loop(); });
}

FakeFtp::~FakeFtp()
{
    // The order matters: the flag ends the thread's waits, the join proves it is done, and only
    // then is its listening socket closed.
    stop_ = true;
    if (thr_.joinable())
        thr_.join();
    if (lsock_ >= 0)
        close(lsock_);
}

void FakeFtp::put(const std::string &name, const std::string &data)
{
    // STOR calls this from the server thread, so mu_ must not be held by the caller; the mutex is
    // not recursive.
    std::lock_guard<std::mutex> g(mu_);
    files_[name] = data;
}

bool FakeFtp::has(const std::string &name)
{
    std::lock_guard<std::mutex> g(mu_);
    return files_.count(name) != 0;
}

std::string FakeFtp::get(const std::string &name)
{
    std::lock_guard<std::mutex> g(mu_);
    auto it = files_.find(name);
    // A missing name and an empty file both give ""; has() tells them apart.
    return it == files_.end() ? "" : it->second;
}

std::vector<std::string> FakeFtp::commands()
{
    std::lock_guard<std::mutex> g(mu_);
    return cmds_;
}

// Waits up to ms for fd to be readable, watching the stop flag.
static bool ready(int fd, const std::atomic<bool> &stop, int ms)
{
    // Polls in slices of 50 ms, so a stop is noticed within about one slice; 1000 ms makes 20 of
    // them. A hangup also counts as ready, and the caller's read or accept finds out.
    for (int waited = 0; !stop && waited < ms; waited += 50) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0)
            return true;
    }
    return false;
}

void FakeFtp::loop()
{
    while (!stop_) {
        if (!ready(lsock_, stop_, 1000))
            continue;
        int fd = accept(lsock_, nullptr, nullptr);
        if (fd >= 0) {
            // Runs to its end before the next accept; a second client waits in the listen queue.
            session(fd);
            close(fd);
        }
    }
}

static void say(int fd, const std::string &line)
{
    // MSG_NOSIGNAL turns a vanished client into a failed send rather than a SIGPIPE that could end
    // the test process.
    std::string l = line + "\r\n";
    (void)!send(fd, l.data(), l.size(), MSG_NOSIGNAL);
}

void FakeFtp::session(int fd)
{
    say(fd, "220 Scripted server ready");
    std::string in;
    int pasv = -1;
    bool text = true;
    // Takes the one connection a PASV allows and closes its listener whatever the outcome, so each
    // transfer needs a new PASV. Gives -1 without a PASV, after 10 seconds or on stop.
    auto data_conn = [&]() {
        int d = -1;
        if (pasv >= 0 && ready(pasv, stop_, 10000))
            d = accept(pasv, nullptr, nullptr);
        if (pasv >= 0)
            close(pasv);
        pasv = -1;
        return d;
    };
    auto send_data = [&](const std::string &body) {
        int d = data_conn();
        if (d < 0) {
            say(fd, "425 No data connection");
            return;
        }
        say(fd, "150 Here it comes");
        std::string out;
        // In text type "a\nb" goes out as four bytes: a, CR, LF, b.
        for (char c : body) {
            if (text && c == '\n')
                out += '\r';
            out += c;
        }
        (void)!send(d, out.data(), out.size(), MSG_NOSIGNAL);
        // Closing the data connection is what marks the end of the file, so it comes before the
        // 226.
        close(d);
        say(fd, "226 Transfer complete");
    };
    for (;;) {
        size_t eol;
        // One read may bring part of a line or several lines; what follows the first CR LF stays
        // in the buffer for the next round.
        while ((eol = in.find("\r\n")) == std::string::npos) {
            if (!ready(fd, stop_, 60000))
                return;
            char buf[4096];
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                return;
            in.append(buf, (size_t)n);
        }
        std::string line = in.substr(0, eol);
        in.erase(0, eol + 2);
        while (!line.empty() && (unsigned char)line[0] >= 0xf0)   // Telnet IP, DM
            line.erase(0, 1);
        {
            std::lock_guard<std::mutex> g(mu_);
            cmds_.push_back(line);
        }
        size_t sp = line.find(' ');
        // Splits at the first space only, so "RETR a b.txt" asks for "a b.txt". Without a space
        // the whole line is the command.
        std::string cmd = line.substr(0, sp), arg = sp == std::string::npos ? "" : line.substr(sp + 1);
        for (auto &c : cmd)
            c = (char)toupper((unsigned char)c);
        // Works on a copy, so the lock is not held during slow transfers, STOR can call put(), and
        // the iterator stays valid while the test changes the files.
        std::map<std::string, std::string> files;
        {
            std::lock_guard<std::mutex> g(mu_);
            files = files_;
        }
        auto it = files.find(arg);
        if (cmd == "USER") {
            say(fd, "331 Password required");
        } else if (cmd == "PASS") {
            say(fd, "230 Logged in");
        } else if (cmd == "SYST") {
            say(fd, style_.syst);
        } else if (cmd == "FEAT") {
            say(fd, "211-Features:");
            if (style_.mlsd)
                say(fd, " MLST type*;size*;modify*;");
            say(fd, " SIZE\r\n MDTM\r\n REST STREAM\r\n211 End");
        } else if (cmd == "REST") {
            say(fd, "350 Restarting at " + arg);
        } else if (cmd == "TYPE") {
            // "A" and "A N" both turn text type on; "I" turns it off.
            text = !arg.empty() && toupper((unsigned char)arg[0]) == 'A';
            say(fd, "200 TYPE is now " + arg);
        } else if (cmd == "MODE" || cmd == "STRU" || cmd == "NOOP" || cmd == "OPTS") {
            say(fd, "200 OK");
        } else if (cmd == "PWD") {
            say(fd, "257 \"/\" is your current location");
        } else if (cmd == "CWD") {
            say(fd, arg == "/" ? "250 OK" : "550 Can't change directory to " + arg);
        } else if (cmd == "CDUP") {
            say(fd, "250 OK");
        } else if (cmd == "PASV") {
            if (pasv >= 0)
                close(pasv);
            int p = 0;
            pasv = listen_local(&p);
            // The port goes as two decimal bytes: 50000 is sent as 195,80, since 195 * 256 + 80 =
            // 50000.
            say(fd, "227 Entering Passive Mode (127,0,0,1," + std::to_string(p / 256) + "," +
                        std::to_string(p % 256) + ")");
        } else if (cmd == "NLST" || cmd == "MLSD" || cmd == "LIST") {
            bool mlsd = cmd == "MLSD";
            if (mlsd && !style_.mlsd) {
                say(fd, "500 Unknown command");
            } else if (!arg.empty() && style_.refuses_named_listing && cmd != "LIST") {
                say(fd, "550 Can't check for file existence");
            } else if (mlsd && !arg.empty()) {
                say(fd, "501 Not a directory");
            } else {
                std::string body;
                int n = 0;
                for (const auto &[name, data] : files)
                    if (arg.empty() || fnmatch(arg.c_str(), name.c_str(), FNM_PERIOD) == 0) {
                        n++;
                        if (mlsd)
                            body += "type=file;size=" + std::to_string(data.size()) +
                                    ";modify=20260101000000; " + name + "\r\n";
                        else if (cmd == "LIST")
                            body += "-rw-r--r-- 1 u g " + std::to_string(data.size()) + " Jan 1 2026 " +
                                    name + "\r\n";
                        else
                            body += name + "\r\n";
                    }
                // A pattern that matches nothing is an error, while a plain listing of no files is
                // a successful empty transfer.
                if (n == 0 && !arg.empty()) {
                    say(fd, "550 No files found");
                } else {
                    bool t = text;
                    text = false;   // the lines already end in CR LF
                    send_data(body);
                    text = t;
                }
            }
        } else if (cmd == "RETR") {
            if (it == files.end())
                say(fd, "550 " + arg + ": No such file");
            else
                send_data(it->second);
        } else if (cmd == "STOR") {
            int d = data_conn();
            if (d < 0) {
                say(fd, "425 No data connection");
                continue;
            }
            say(fd, "150 Send it");
            std::string got;
            char buf[4096];
            ssize_t n;
            while (ready(d, stop_, 10000) && (n = read(d, buf, sizeof buf)) > 0)
                got.append(buf, (size_t)n);
            close(d);
            if (text)
                for (size_t at; (at = got.find("\r\n")) != std::string::npos;)
                    got.erase(at, 1);
            put(arg, got);
            say(fd, "226 Stored");
        } else if (cmd == "SIZE") {
            say(fd, it == files.end() ? "550 No such file" : "213 " + std::to_string(it->second.size()));
        } else if (cmd == "MDTM") {
            say(fd, it == files.end() ? "550 No such file" : "213 20260101000000");
        } else if (cmd == "DELE") {
            if (it == files.end()) {
                say(fd, "550 Could not delete " + arg + ": No such file");
            } else {
                {
                    std::lock_guard<std::mutex> g(mu_);
                    files_.erase(arg);
                }
                say(fd, "250 Deleted " + arg);
            }
        } else if (cmd == "QUIT") {
            say(fd, "221 Goodbye");
            break;
        } else {
            say(fd, "502 Command not implemented");
        }
    }
    if (pasv >= 0)
        close(pasv);
}

}  // namespace qztest
