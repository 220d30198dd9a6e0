// Owners of an open descriptor or stream: closed on every way out of the function that
// holds them, the interrupt's jump back to the prompt too.
#pragma once
#include <cstdio>
#include <memory>
#include <unistd.h>

struct fdowner {
    int fd = -1;
    explicit fdowner(int f = -1) : fd(f) {}
    ~fdowner() { (void)reset(); }
    fdowner(const fdowner &) = delete;
    fdowner &operator=(const fdowner &) = delete;
    // Closes now: the close's own result (-1 with errno), 0 when nothing was open.
    int reset()
    {
        int rc = fd >= 0 ? close(fd) : 0;
        fd = -1;
        return rc;
    }
};

// Standard output is never closed through an owner.
struct filecloser {
    void operator()(FILE *f) const
    {
        if (f && f != stdout)
            (void)std::fclose(f);
    }
};
using fileowner = std::unique_ptr<FILE, filecloser>;
