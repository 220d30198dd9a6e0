// The fake Hayes-type modem of fake_modem.h.
#include "tests/support/fake_modem.h"
#include <cctype>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace qztest {

// Plays the modem on a background thread. start stores the script, opens the line and the wake
// pipe, then runs loop, which gathers bytes into a line up to CR and passes it to command, which
// writes the answer back to the same line. The records of bytes, commands and dials are shared
// with the caller's thread, so both sides take mu_ and the getters return copies. Destruction goes
// through stop, since the thread uses the members and must be joined before they go.
FakeModem::~FakeModem() { stop(); }

bool FakeModem::start(FakeModemScript s)
{
    s_ = std::move(s);
    if (!line_.open() || pipe2(wake_, O_CLOEXEC) != 0)
        return false;
    t_ = std::thread([this] { loop(); });
    return true;
}

// The wake byte is never read, so the pipe stays readable and every later poll or nap returns at
// once, however deep in a command the thread is. The descriptors are closed only after the join,
// and a second call finds nothing left to do.
void FakeModem::stop()
{
    if (t_.joinable()) {
        char c = 'x';
        (void)!write(wake_[1], &c, 1);
        t_.join();
    }
    for (int &fd : wake_)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
}

std::string FakeModem::received() const
{
    std::lock_guard<std::mutex> g(mu_);
    return got_;
}
std::vector<std::string> FakeModem::commands() const
{
    std::lock_guard<std::mutex> g(mu_);
    return cmds_;
}
std::vector<std::string> FakeModem::dialed() const
{
    std::lock_guard<std::mutex> g(mu_);
    return dials_;
}

int FakeModem::code(const std::string &v)
{
    static const struct { const char *w; int n; } t[] = {
        {"OK", 0}, {"CONNECT 9600", 12}, {"CONNECT 2400", 10}, {"CONNECT", 1}, {"RING", 2},
        {"NO CARRIER", 3}, {"ERROR", 4}, {"NO DIALTONE", 6}, {"BUSY", 7}, {"NO ANSWER", 8}};
    for (auto &e : t)
        if (v == e.w)
            return e.n;
    // A result outside the table, such as a misspelt one in a script, goes out as the code for
    // ERROR.
    return 4;
}

void FakeModem::reply(const std::string &v)
{
    std::string out = numeric_ ? std::to_string(code(v)) + "\r" : "\r\n" + v + "\r\n";
    (void)!write(line_.master, out.data(), out.size());
}

// Sleeps ms unless told to stop; false when stopping.
static bool nap(int wakefd, int ms)
{
    pollfd p{wakefd, POLLIN, 0};
    return poll(&p, 1, ms) == 0;
}

std::string FakeModem::dial(const std::string &num)
{
    std::lock_guard<std::mutex> g(mu_);
    dials_.push_back(num);
    if (s_.dial_results.empty())
        return "";
    // With two results, the third dial has ndial_ 2 and gets index 1, the last one again.
    size_t i = ndial_ < s_.dial_results.size() ? ndial_ : s_.dial_results.size() - 1;
    ndial_++;
    return s_.dial_results[i];
}

void FakeModem::command(const std::string &raw)
{
    std::string c;
    for (char ch : raw)
        c += (char)std::toupper((unsigned char)ch);
    {
        // The lock ends with this block because dial takes mu_ again, and a std::mutex must not be
        // locked twice by one thread.
        std::lock_guard<std::mutex> g(mu_);
        cmds_.push_back(raw);
    }
    if (s_.v25bis) {
        std::string out = "VAL\r\n";
        if (c.compare(0, 3, "CRN") == 0) {
            std::string result = dial(raw.substr(3));
            if (!nap(wake_[0], s_.dial_delay_ms) || result.empty())
                return;
            out = result + "\r\n";
        }
        (void)!write(line_.master, out.data(), out.size());
        return;
    }
    if (c.size() < 2 || c.compare(0, 2, "AT")) {
        return;
    }
    if (!s_.refuse.empty() && raw.find(s_.refuse) != std::string::npos) {
        reply("ERROR");
        return;
    }
    size_t d = c.find('D', 2);
    // In "AT&D2" the first D is at 4 and "&D" at 3, so it is a setting, not a dial. "ATDT555" has
    // its D at 2 and dials "555" once the T is dropped.
    if (d != std::string::npos && c.find("&D") != d - 1) {
        std::string num = raw.substr(d + 1);
        if (!num.empty() && std::strchr("TPtp", num[0]))
            num.erase(0, 1);
        std::string result = dial(num);
        if (!nap(wake_[0], s_.dial_delay_ms))
            return;
        if (!result.empty())
            reply(result);
        return;
    }
    if (c.find("V0") != std::string::npos)
        numeric_ = true;
    if (c.find("V1") != std::string::npos)
        numeric_ = false;
    // Sent after the mode change, so ATV0 itself is already answered "0" and CR.
    reply("OK");
    if (c.find("S0=1") != std::string::npos && s_.ring) {
        if (!nap(wake_[0], 300))
            return;
        reply("RING");
        for (auto &l : s_.callerid) {
            std::string out = "\r\n" + l + "\r\n";
            (void)!write(line_.master, out.data(), out.size());
        }
        if (!nap(wake_[0], 200))
            return;
        reply("RING");
        if (!nap(wake_[0], 200))
            return;
        reply(s_.answer_result);
    }
}

void FakeModem::loop()
{
    std::string cur;
    int plus = 0;
    for (;;) {
        pollfd p[2] = {{line_.master, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        int n = poll(p, 2, plus == 3 ? 900 : -1);
        if (n < 0)
            return;
        if (p[1].revents)
            return;
        if (n == 0) {   // the guard time after "+++": back in command mode
            plus = 0;
            cur.clear();
            reply("OK");
            continue;
        }
        char buf[512];
        ssize_t r = read(line_.master, buf, sizeof buf);
        if (r <= 0) {
            // Nothing could be read; the pause keeps the loop from spinning until data comes.
            if (!nap(wake_[0], 20))
                return;
            continue;
        }
        {
            std::lock_guard<std::mutex> g(mu_);
            got_.append(buf, (size_t)r);
        }
        if (s_.echo)
            (void)!write(line_.master, buf, (size_t)r);
        for (ssize_t i = 0; i < r; i++) {
            char ch = buf[i];
            // Pluses count only at the start of a line. A fourth one puts the three held back into
            // cur and joins them as ordinary text.
            if (ch == '+' && cur.empty() && plus < 3) {
                plus++;
                continue;
            }
            if (plus) {   // not an escape after all
                cur.append((size_t)plus, '+');
                plus = 0;
            }
            if (ch == '\r') {
                command(cur);
                cur.clear();
            } else if (ch != '\n' && ch != '\0') {
                cur += ch;
            }
        }
    }
}

}  // namespace qztest
