// A Hayes-type modem on the master side of a pseudo-terminal: the program under test opens
// the slave as its line. The modem answers AT commands (OK, ERROR, verbal or numeric
// results after ATV0), answers a dial with a scripted result, rings and sends caller ID
// after autoanswer is set, and records everything it was sent.
#pragma once
#include "tests/support/harness.h"
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qztest {

struct FakeModemScript {
    // What each dial answers, in turn (the last repeats): a verbal result ("CONNECT 9600",
    // "BUSY", "NO CARRIER", "NO DIALTONE", "OK" ...), or "" to stay silent (a dial time-out).
    std::vector<std::string> dial_results = {"CONNECT 9600"};
    int dial_delay_ms = 100;
    // Commands containing this text get ERROR (e.g. an init string the modem refuses).
    std::string refuse;
    // After autoanswer is turned on: RING, these caller-ID lines, RING, then the result.
    bool ring = false;
    std::vector<std::string> callerid;
    std::string answer_result = "CONNECT 9600";
    bool echo = false;   // echo commands as E1 does
    // Speak V.25bis instead: "VAL" to every command, and a CRN dial answered with
    // dial_results given as V.25bis indications ("CNX", "CFI ET", "INC" ...).
    bool v25bis = false;
};

class FakeModem {
public:
    FakeModem() = default;
    ~FakeModem();
    FakeModem(const FakeModem &) = delete;
    FakeModem &operator=(const FakeModem &) = delete;
    bool start(FakeModemScript s = {});
    void stop();
    const std::string &line() const { return line_.slave_name; }
    std::string received() const;                 // every byte sent to the modem
    std::vector<std::string> commands() const;    // each command line up to its CR
    std::vector<std::string> dialed() const;      // the argument of each ATD
    // Numeric code of a verbal result, as ATV0 answers it.
    static int code(const std::string &verbal);

private:
    void loop();
    void reply(const std::string &verbal);
    void command(const std::string &cmd);
    std::string dial(const std::string &num);   // records a dial; the result it gets
    PtyLine line_;
    FakeModemScript s_;
    int wake_[2] = {-1, -1};
    std::thread t_;
    mutable std::mutex mu_;
    std::string got_;
    std::vector<std::string> cmds_, dials_;
    bool numeric_ = false;
    size_t ndial_ = 0;
};

}  // namespace qztest
