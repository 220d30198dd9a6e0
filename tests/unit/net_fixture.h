// Opens the line as a raw TCP connection to a one-shot loopback peer that closes
// at once; the name used is left in name.
#pragma once
#include "net/tcp.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "tests/support/harness.h"
#include <cstdio>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

inline int open_loopback_line(char *name, size_t n, int *port_out = nullptr)
{
    int port = 0;
    int ls = qztest::listen_local(&port);
    if (ls < 0)
        return -1;
    std::thread t([ls] {
        int s = accept(ls, nullptr, nullptr);
        if (s >= 0)
            close(s);
    });
    snprintf(name, n, "127.0.0.1:%d", port);
    int lcl = -1;
    ttnproto = 8;
    int r = ttopen(name, &lcl, -1, 0);
    t.join();
    close(ls);
    if (port_out)
        *port_out = port;
    return r;
}
