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
