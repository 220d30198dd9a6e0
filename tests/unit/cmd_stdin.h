// Test helper: standard input taken from another descriptor for the life of an object.
#pragma once
#include <unistd.h>

struct StdinFrom {
    int saved;
    explicit StdinFrom(int fd) : saved(dup(0)) { dup2(fd, 0); }
    ~StdinFrom()
    {
        dup2(saved, 0);
        close(saved);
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
