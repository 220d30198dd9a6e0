// Byte-level input and output of the FTP data connection: the buffered reader of
// received data, the text writer with network line ends, the flush at the end of a
// send, and the readiness wait used when cancelling or resetting.
#include "ftp/ftp.h"
#include "core/logs.h"
#include "proto/protocol.h"
#include "sys/files.h"
#include "sys/timers.h"
#include "xfercmd/display.h"

#include <cstring>
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

// Moves bytes between the FTP data socket and one heap buffer that both directions share. When
// receiving, secure_getc and secure_read take bytes from the buffer and call secure_fill once it
// is used up. When sending, xxout collects bytes until the buffer is full, zzsend sends it, and
// secure_flush must follow the last byte to send the remainder. Waits go through
// check_data_connection, except in secure_flush and empty.
unsigned char *ucbuf = nullptr;
int actualbuf = 0, ucbufsiz = 0, nout = 0, dout = -1;
int ftp_timed_out = 0;
static int rcvcnt = 0, rcvidx = 0;

static constexpr int FTP_DATABUF = 8192;
static constexpr int BRIEF = 4;   // the display style that shows no blocks

int ftpbufalloc()
{
    if (ucbuf)
        return 0;
    // Tries ever smaller sizes when memory is short: 8192, 2048, 512 and so on down to 2 bytes.
    for (int size = FTP_DATABUF; size > 0; size /= 4) {
        ucbuf = (unsigned char *)std::malloc((size_t)size);
        if (ucbuf) {
            actualbuf = size;
            break;
        }
    }
    ucbufsiz = actualbuf;
    return ucbuf ? 0 : -1;
}

// Fills the data input buffer from fd: 0, or the negative code secure_getc returns.
static int secure_fill(int fd)
{
    // Emptied first, so that after a failure no stale bytes are handed out.
    rcvcnt = rcvidx = 0;
    if (!ucbuf && ftpbufalloc() < 0)
        return -2;
    if (iscanceled())
        return -9;
    if (check_data_connection(fd, 0) < 0) {
        ftp_timed_out = 1;
        return -3;
    }
    ssize_t n;
    do
        n = recv(fd, ucbuf, (size_t)actualbuf, 0);
    while (n < 0 && errno == EINTR);
    // The peer closed the connection: -1 means end of data, while -2 is a real error, -3 a timeout
    // and -9 a cancel.
    if (n == 0)
        return -1;
    if (n < 0)
        return -2;
    rcvcnt = (int)n;
    rpackets++;
    pktnum++;
    if (fdispla != BRIEF) {
        rpktl = rcvcnt;
        ftscreen(7, 'D', rpackets, nullptr);
    }
    return 0;
}

int secure_getc(int fd, int reset)
{
    if (reset) {
        rcvcnt = rcvidx = 0;
        return 0;
    }
    if (rcvidx < rcvcnt)
        return ucbuf[rcvidx++];
    int rc = secure_fill(fd);
    // Bytes come back as 0 to 255, so they never collide with the negative codes.
    return rc < 0 ? rc : ucbuf[rcvidx++];
}

int secure_read(int fd, char *buf, int max)
{
    if (rcvidx >= rcvcnt) {
        int rc = secure_fill(fd);
        if (rc < 0)
            return rc;
    }
    int n = rcvcnt - rcvidx;
    if (n > max)
        n = max;
    std::memcpy(buf, ucbuf + rcvidx, (size_t)n);
    rcvidx += n;
    return n;
}

int netgetc()
{
    return secure_getc(globaldin, 0);
}

static int putone(unsigned char c)
{
    // With an 8192-byte buffer, byte 8193 triggers the send and becomes the first byte of the next
    // load.
    if (nout < ucbufsiz) {
        ucbuf[nout++] = c;
    } else if (zzsend(dout, c) < 0) {
        return -1;
    }
    ftpsnd.bytes++;
    return 0;
}

int xxout(char c)
{
    if (dout < 0 || (!ucbuf && ftpbufalloc() < 0))
        return -1;
    // A line feed thus adds two to ftpsnd.bytes.
    if (c == '\n' && putone('\r') < 0)
        return -1;
    return putone((unsigned char)c);
}

int ftp_sendall(int fd, const char *p, size_t n)
{
    while (n > 0) {
        ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return -1;
        p += w;
        n -= (size_t)w;
    }
    return 0;
}

// A buffer always goes out whole: a short send would lose the rest of it.
static int sendall(int fd, const unsigned char *p, int n)
{
    return ftp_sendall(fd, (const char *)p, (size_t)n) < 0 ? -1 : n;
}

int zzsend(int fd, unsigned char c)
{
    // On cancel or timeout the buffer is left as it was and c is not stored.
    if (iscanceled())
        return -9;
    if (check_data_connection(fd, 1) < 0) {
        ftp_timed_out = 1;
        return -3;
    }
    int r = sendall(fd, ucbuf, nout);
    ucbuf[0] = c;
    nout = 1;
    spackets++;
    pktnum++;
    if (r >= 0 && fdispla != BRIEF) {
        spktl = 1;
        ftscreen(7, 'D', spackets, nullptr);
    }
    return r;
}

int secure_flush(int fd)
{
    if (nout <= 0)
        return 0;
    int count = nout;
    int r = sendall(fd, ucbuf, nout);
    // Cleared even when the send failed, so a second flush does not repeat these bytes.
    nout = 0;
    if (r >= 0 && fdispla != BRIEF) {
        spackets++;
        spktl = count;
        ftscreen(7, 'D', spackets, nullptr);
    }
    return r;
}

int empty(const int *fds, int nfds, int seconds)
{
    std::vector<struct pollfd> p((size_t)(nfds > 0 ? nfds : 0));
    for (int i = 0; i < nfds; i++) {
        p[(size_t)i].fd = fds[i];
        p[(size_t)i].events = POLLIN;
    }
    int r;
    // An interrupted wait starts again with the full time.
    do
        r = poll(p.data(), (nfds_t)p.size(), seconds * 1000);
    while (r < 0 && errno == EINTR);
    return r;
}
