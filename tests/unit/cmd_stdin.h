// Test helper: standard input taken from another descriptor for the life of an object.
#pragma once
#include <unistd.h>
#include "sys/console.h"

// The console's record of its modes describes the terminal on descriptor 0, so a new
// standard input starts with nothing known about it, and the old record comes back
// with the old descriptor: modes taken from a terminal that is gone never reach
// the next test.
struct StdinFrom {
    int saved;
    int s_cgmf = cgmf, s_constate = constate, s_qzxech = qzxech, s_escchr = escchr;
    explicit StdinFrom(int fd) : saved(dup(0))
    {
        dup2(fd, 0);
        cgmf = 0;
        constate = 0;
    }
    ~StdinFrom()
    {
        dup2(saved, 0);
        close(saved);
        cgmf = s_cgmf, constate = s_constate, qzxech = s_qzxech, escchr = s_escchr;
    }
    StdinFrom(const StdinFrom &) = delete;
    StdinFrom &operator=(const StdinFrom &) = delete;
};

#include <pty.h>
#include <termios.h>

// Standard input a pseudo-terminal in character mode; keys typed through master.
struct PtyStdin {
    int master = -1, slave = -1;
    StdinFrom *in = nullptr;
    PtyStdin()
    {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            return;
        struct termios t;
        tcgetattr(slave, &t);
        t.c_lflag &= ~(ICANON | ECHO | IEXTEN);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(slave, TCSANOW, &t);
        in = new StdinFrom(slave);
    }
    ~PtyStdin()
    {
        delete in;
        close(master);
        close(slave);
    }
    bool type(const char *keys, size_t n) { return write(master, keys, n) == (ssize_t)n; }
    PtyStdin(const PtyStdin &) = delete;
    PtyStdin &operator=(const PtyStdin &) = delete;
};
