// The scripted Telnet peer: one reader thread parses what the caller sends.
#include "tests/support/telnet_peer.h"
#include "tests/support/harness.h"

#include <chrono>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qztest {

namespace {
// Plays the far end of one Telnet connection and starts a real telnetd behind socat. A reader
// thread accepts the caller, sends the greeting, then splits the incoming bytes into plain data,
// commands and subnegotiations, answering as it goes. What it records is shared with the test
// thread under mu_, and cv_ wakes the waiting methods after each read. Output passes through
// write_locked(), which also notes the options this peer has asked for or offered, and answer()
// relies on those notes.
constexpr int IAC = 255, SB = 250, SE = 240, WILL = 251, WONT = 252, DO = 253, DONT = 254;
const char *verbname(int v)
{
    switch (v) {
    case WILL: return "WILL";
    case WONT: return "WONT";
    case DO: return "DO";
    case DONT: return "DONT";
    case 246: return "AYT";
    case 243: return "BRK";
    case 241: return "NOP";
    default: return "CMD";
    }
}
}  // namespace

TelnetPeer::TelnetPeer()
{
    ls_ = listen_local(&port_);
    if (ls_ < 0) {
        port_ = 0;
        return;
    }
    th_ = std::thread([this] { run(); });
}

TelnetPeer::~TelnetPeer()
{
    {
        // The lock must be released before the join, because run() takes mu_ to read the flag.
        // Both sockets are closed after the join, so the reader never polls a closed descriptor.
        std::lock_guard<std::mutex> g(mu_);
        stop_ = true;
    }
    if (th_.joinable())
        th_.join();
    if (fd_ >= 0)
        close(fd_);
    if (ls_ >= 0)
        close(ls_);
}

std::string TelnetPeer::iac(int verb, int opt)
{
    std::string s;
    s += (char)IAC;
    s += (char)verb;
    // A negative opt gives a two-byte command: iac(241, -1) yields 255 241.
    if (opt >= 0)
        s += (char)opt;
    return s;
}

std::string TelnetPeer::sbmsg(int opt, const std::string &body)
{
    std::string s;
    s += (char)IAC;
    s += (char)SB;
    s += (char)opt;
    // A 255 in the body is doubled so that it cannot be taken for the closing IAC: option 24 with
    // body 1 255 becomes 255 250 24 1 255 255 255 240.
    for (char c : body) {
        s += c;
        if ((unsigned char)c == IAC)
            s += c;
    }
    s += (char)IAC;
    s += (char)SE;
    return s;
}

void TelnetPeer::write_locked(const std::string &s)
{
    // Our own requests: the caller's answer to them is not answered again.
    for (size_t i = 0; i + 2 < s.size(); i++) {
        // char may be signed, and 255 would then compare as -1; hence the cast.
        if ((unsigned char)s[i] != IAC)
            continue;
        int v = (unsigned char)s[i + 1], o = (unsigned char)s[i + 2];
        if (v == WILL)
            me_[o] = true;
        else if (v == DO)
            u_[o] = true;
        else if (v == IAC)
            i++;
    }
    // send may take only part of the bytes, so the rest is retried. MSG_NOSIGNAL turns a vanished
    // caller into an error return instead of a SIGPIPE that would end the test program.
    size_t done = 0;
    while (fd_ >= 0 && done < s.size()) {
        ssize_t w = ::send(fd_, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (w <= 0)
            return;
        done += (size_t)w;
    }
}

void TelnetPeer::send(const std::string &bytes)
{
    // Before the caller is accepted the bytes wait for it.
    for (int i = 0; i < 1000; i++) {
        {
            std::lock_guard<std::mutex> g(mu_);
            if (fd_ >= 0 || closed_) {
                write_locked(bytes);
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void TelnetPeer::close_now()
{
    std::lock_guard<std::mutex> g(mu_);
    // Only a shutdown: the descriptor stays valid for the reader, whose next read then returns 0
    // and sets closed_. wait_closed() therefore also succeeds after this call.
    if (fd_ >= 0)
        shutdown(fd_, SHUT_RDWR);
}

void TelnetPeer::answer_sb(std::function<std::string(int, const std::string &)> f)
{
    std::lock_guard<std::mutex> g(mu_);
    on_sb_ = std::move(f);
}

void TelnetPeer::answer_data(std::function<std::string(const std::string &)> f)
{
    std::lock_guard<std::mutex> g(mu_);
    on_data_ = std::move(f);
}

void TelnetPeer::release()
{
    std::lock_guard<std::mutex> g(mu_);
    hold = false;
    auto h = held_;
    held_.clear();
    // Still under mu_, so the held answers go out in order of arrival before the reader can handle
    // anything newer.
    for (auto [v, o] : h)
        answer(v, o);
}

// Answers once per change of state, so the two ends cannot loop (mu_ held).
void TelnetPeer::answer(int verb, int opt)
{
    switch (verb) {
    case WILL: {
        Answer a = will_.count(opt) ? will_[opt] : dflt;
        if (a == Silent)
            return;
        // Agreeing sends DO through write_locked(), which sets u_[opt]; a repeated WILL then stops
        // here. A WONT clears the entry, so a later WILL is answered afresh.
        if (u_[opt])
            return;   // the answer to our DO
        if (a == Agree) {
            write_locked(iac(DO, opt));
        } else if (a == Refuse) {
            write_locked(iac(DONT, opt));
        }
        return;
    }
    case DO: {
        Answer a = do_.count(opt) ? do_[opt] : dflt;
        if (a == Silent)
            return;
        if (me_[opt])
            return;   // the answer to our WILL
        if (a == Agree)
            write_locked(iac(WILL, opt));
        else if (a == Refuse)
            write_locked(iac(WONT, opt));
        return;
    }
    case WONT:
        u_[opt] = false;
        return;
    case DONT:
        me_[opt] = false;
        return;
    }
}

void TelnetPeer::got(int verb, int opt)
{
    char t[32];
    std::snprintf(t, sizeof t, "%s %d", verbname(verb), opt);
    // Recorded even while answers are held, so a test can wait for the command before it calls
    // release().
    cmds_.push_back(t);
    if (hold)
        held_.push_back({verb, opt});
    else
        answer(verb, opt);
}

void TelnetPeer::run()
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        {
            std::lock_guard<std::mutex> g(mu_);
            if (stop_)
                return;
        }
        struct pollfd p = {ls_, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            int s = accept(ls_, nullptr, nullptr);
            if (s >= 0) {
                // fd_ is set and the greeting written under one lock, so a send() waiting for the
                // caller cannot get ahead of the greeting.
                std::lock_guard<std::mutex> g(mu_);
                fd_ = s;
                write_locked(greeting);
                break;
            }
        }
        if (std::chrono::steady_clock::now() > deadline)
            return;
    }
    // The state lives outside the read loop, because a command or subnegotiation may be split over
    // several reads.
    enum { DATA, GOTIAC, VERB, SBOPT, SBDATA, SBIAC } st = DATA;
    int verb = 0, sbopt = 0;
    std::string body;
    unsigned char buf[4096];
    for (;;) {
        {
            std::lock_guard<std::mutex> g(mu_);
            if (stop_)
                return;
        }
        struct pollfd p = {fd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        ssize_t n = read(fd_, buf, sizeof buf);
        // Held while the whole buffer is parsed, callbacks included. A callback that calls a
        // method locking mu_, such as send() or data(), would deadlock.
        std::lock_guard<std::mutex> g(mu_);
        if (n <= 0) {
            closed_ = true;
            cv_.notify_all();
            return;
        }
        size_t had = data_.size();
        for (ssize_t i = 0; i < n; i++) {
            int c = buf[i];
            switch (st) {
            case DATA:
                if (c == IAC)
                    st = GOTIAC;
                else
                    data_ += (char)c;
                break;
            case GOTIAC:
                if (c == IAC) {
                    data_ += (char)c;
                    st = DATA;
                } else if (c >= WILL && c <= DONT) {
                    verb = c;
                    st = VERB;
                } else if (c == SB) {
                    st = SBOPT;
                } else {
                    cmds_.push_back(verbname(c));
                    st = DATA;
                }
                break;
            case VERB:
                got(verb, c);
                st = DATA;
                break;
            case SBOPT:
                sbopt = c;
                body.clear();
                st = SBDATA;
                break;
            case SBDATA:
                if (c == IAC)
                    st = SBIAC;
                else
                    body += (char)c;
                break;
            case SBIAC:
                if (c == IAC) {
                    body += (char)c;
                    st = SBDATA;
                } else {
                    std::string t = "SB " + std::to_string(sbopt);
                    // Exactly a space, two hex digits and the terminating zero.
                    char h[4];
                    for (unsigned char b : body) {
                        std::snprintf(h, sizeof h, " %02x", b);
                        t += h;
                    }
                    // IAC followed by something other than SE or IAC also ends the body, but is
                    // marked and not passed to on_sb_: option 24, body 1, then 255 241 is recorded
                    // as "SB 24 01 (ended by 241)".
                    if (c != SE)
                        t += " (ended by " + std::to_string(c) + ")";
                    cmds_.push_back(t);
                    if (on_sb_ && c == SE)
                        write_locked(on_sb_(sbopt, body));
                    st = DATA;
                }
                break;
            }
        }
        // Only the data bytes added by this read are passed on; a read holding nothing but
        // commands does not trigger the callback.
        if (on_data_ && data_.size() > had)
            write_locked(on_data_(data_.substr(had)));
        cv_.notify_all();
    }
}

std::vector<std::string> TelnetPeer::commands()
{
    std::lock_guard<std::mutex> g(mu_);
    return cmds_;
}

std::string TelnetPeer::data()
{
    std::lock_guard<std::mutex> g(mu_);
    return data_;
}

bool TelnetPeer::connected()
{
    std::lock_guard<std::mutex> g(mu_);
    return fd_ >= 0;
}

bool TelnetPeer::wait_cmd(const std::string &cmd, int ms)
{
    std::unique_lock<std::mutex> g(mu_);
    // The whole record is searched and nothing is consumed, so a command that came earlier
    // satisfies the wait at once, and waiting twice for the same text does not prove it came
    // twice.
    return cv_.wait_for(g, std::chrono::milliseconds(ms), [&] {
        for (auto &c : cmds_)
            if (c == cmd)
                return true;
        return false;
    });
}

bool TelnetPeer::wait_data(const std::string &text, int ms)
{
    std::unique_lock<std::mutex> g(mu_);
    return cv_.wait_for(g, std::chrono::milliseconds(ms),
                        [&] { return data_.find(text) != std::string::npos; });
}

bool TelnetPeer::wait_closed(int ms)
{
    std::unique_lock<std::mutex> g(mu_);
    return cv_.wait_for(g, std::chrono::milliseconds(ms), [&] { return closed_; });
}

bool Telnetd::start()
{
    if (access("/usr/sbin/telnetd", X_OK) != 0 || access("/usr/bin/socat", X_OK) != 0)
        return false;
    port = free_port();
    RunOptions o;
    o.program = "/usr/bin/socat";
    o.args = {"TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
              "EXEC:/usr/sbin/telnetd -h -E /bin/cat"};
    return socat.start(o) && wait_listening(port);
}

}  // namespace qztest
