// A scripted Telnet peer on 127.0.0.1 for negotiation tests: it takes one caller,
// answers the caller's requests by a per-option table (or holds its answers until the
// test releases them), records every command it receives as text and the data bytes
// apart, and sends whatever the test gives it.
#pragma once
#include "tests/support/harness.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qztest {

class TelnetPeer {
public:
    enum Answer { Agree, Refuse, Silent };
    TelnetPeer();    // listens at once; port() is 0 when it could not
    ~TelnetPeer();
    TelnetPeer(const TelnetPeer &) = delete;
    TelnetPeer &operator=(const TelnetPeer &) = delete;

    int port() const { return port_; }
    // How the caller's WILL (answered DO/DONT) and DO (answered WILL/WONT) of an option
    // are answered; options not named get dflt.
    void on_will(int opt, Answer a) { will_[opt] = a; }
    void on_do(int opt, Answer a) { do_[opt] = a; }
    Answer dflt = Refuse;
    // Answers the caller's subnegotiations: given the option and the body (doubling
    // undone), the bytes to send back ("" none). Runs on the peer's reader thread.
    void answer_sb(std::function<std::string(int opt, const std::string &body)> f);
    // Answers the caller's data: given what came in one read, the bytes to send back.
    void answer_data(std::function<std::string(const std::string &data)> f);
    bool hold = false;           // answer nothing until release()
    std::string greeting;        // sent as soon as the caller is accepted
    void release();              // answers what was held back, and from now on at once
    void send(const std::string &bytes);
    void close_now();            // closes the connection

    // Commands received so far, as "WILL 24", "DONT 1", "AYT", "SB 24 00 56 54" (the body
    // in hex, IAC doubling undone).
    std::vector<std::string> commands();
    std::string data();          // the data bytes received
    // Waits until a command (or data containing text) has arrived; false after ms.
    bool wait_cmd(const std::string &cmd, int ms = 10000);
    bool wait_data(const std::string &text, int ms = 10000);
    bool wait_closed(int ms = 10000);   // the caller closed its end
    bool connected();

    static std::string iac(int verb, int opt);                     // IAC verb opt
    static std::string sbmsg(int opt, const std::string &body);    // IAC SB opt body IAC SE

private:
    void run();
    void got(int verb, int opt);
    void answer(int verb, int opt);
    void write_locked(const std::string &s);
    int ls_ = -1, fd_ = -1, port_ = 0;
    bool closed_ = false, stop_ = false;
    std::map<int, Answer> will_, do_;
    std::function<std::string(int, const std::string &)> on_sb_;
    std::function<std::string(const std::string &)> on_data_;
    std::map<int, bool> me_, u_;      // the peer's own side / the caller's side agreed
    std::vector<std::pair<int, int>> held_;
    std::vector<std::string> cmds_;
    std::string data_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::thread th_;
};

// The system's Telnet server on 127.0.0.1, run by socat for each connection with
// cat as its login program (what the caller types comes back); stopped with the object.
struct Telnetd {
    int port = 0;
    Proc socat;
    bool start();   // false when telnetd or socat is not installed or does not listen
};

}  // namespace qztest
