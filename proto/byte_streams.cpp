// Byte sources and byte sinks of the protocol engine: the file being sent, strings,
// the SEND array, the output file, the screen, the server command buffer; and the
// running CRC-16 of the files in transfer.
#include <cstring>
#include "core/logs.h"
#include "core/startup.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "proto/packets.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "xfercmd/xfer.h"

int crc16 = 0;
int docrc = 0;
int64_t offc = 0;
int sndxin = -1, sndxlo = -1, sndxhi = -1;
int query = 0;
char querybuf[QBUFSIZ + 1];
char *qbufp = querybuf;
int qbufn = 0;
unsigned char *srvptr = nullptr;

void dofilcrc(int c)
{
    unsigned char b = static_cast<unsigned char>(c);
    crc16 = static_cast<int>(crcupd(static_cast<unsigned>(crc16), &b, 1));
}

// ---- Sources ----

int qgetf()
{
    if (funcstr)
        return funcptr();
    return sndarray ? agnbyte() : zminchar();
}

int qgetm()
{
    if (!memptr || !*memptr)
        return -1;
    return *memptr++;
}

namespace {

// Where agnbyte stands in the array being sent.
char **atab = nullptr;   // the element table in use, null before the first call
int aidx = 0, alast = 0;
const char *aptr = nullptr;
int asaved = -1;         // the LF of a CR LF line end

void aend()
{
    sndarray = nullptr;
    atab = nullptr;
}

} // namespace

void agnreset()
{
    atab = nullptr;
}

int agnbyte()
{
    if (atab != sndarray || !atab) {
        if (!sndarray) {
            atab = nullptr;
            return -1;
        }
        int dim = (sndxin >= 0 && sndxin < ASLOTS) ? a_dim[sndxin] : -1;
        atab = sndarray;
        aidx = sndxlo < 0 ? 0 : sndxlo;
        asaved = -1;
        if (aidx > dim) {
            aend();
            return -1;
        }
        alast = (sndxhi >= 0 && sndxhi < dim) ? sndxhi : dim;
        aptr = atab[aidx];
    }
    if (asaved >= 0) {
        int c = asaved;
        asaved = -1;
        return c;
    }
    for (;;) {
        if (aidx > alast) {
            aend();
            return -1;
        }
        if (aptr && *aptr)
            return *aptr++ & 0xFF;
        // End of an element (or an element never set).
        if (!binary) {
            ++aidx;
            aptr = aidx <= alast ? atab[aidx] : nullptr;
            if (feol)
                return feol;
            asaved = 10;
            return 13;
        }
        // Binary: the elements are joined, unset and empty ones skipped.
        ++aidx;
        aptr = aidx <= alast ? atab[aidx] : nullptr;
    }
}

// ---- Sinks ----

namespace {

// One byte to a file channel; a write error cancels the whole transfer.
int putchan(int n, char c)
{
    if (zchout(n, c & fmask) < 0) {
        czseen = 1;
        debug(F101, "put to file channel write error", "", n);
        return -1;
    }
    return 0;
}

} // namespace

int putfil(char c)
{
    return putchan(ZOFILE, c);
}

int putfilblk(const char *s, int n)
{
    if ((fmask & 0xff) != 0xff) {
        for (int i = 0; i < n; i++)
            if (putchan(ZOFILE, s[i]) < 0)
                return -1;
        return 0;
    }
    if (zmchoutn(s, n) < 0) {
        czseen = 1;
        debug(F101, "put to file channel write error", "", ZOFILE);
        return -1;
    }
    return 0;
}

int zputfil(char c)
{
    return putchan(ZOFILE, c);
}

int putmfil(char c)
{
    return putchan(ZMFILE, c);
}

int puttrm(char c)
{
    if (query) {
        if (qbufn < QBUFSIZ) {
            querybuf[qbufn++] = c;
            querybuf[qbufn] = '\0';
            qbufp = querybuf + qbufn;
        }
        if (xcmdsrc)
            return 0;
    }
    if (!(quiet && rcdactive))
        conoc(c);
    return 0;
}

int putsrv(char c)
{
    // A command that would pass the buffer is refused, whatever repeat counts made it.
    if (!srvcmd || !srvptr || srvptr < srvcmd || srvptr >= srvcmd + srvcmdlen)
        return -1;
    *srvptr++ = static_cast<unsigned char>(c);
    *srvptr = '\0';
    return 0;
}

int putnowhere(char)
{
    return 0;
}

void pncount(char c)
{
    if ((what & (W_FTP | W_SEND)) != (W_FTP | W_SEND)) {
        offc++;
        ffc++;
    }
    if (docrc && !xflg && !remfile)
        dofilcrc(c);
}

int pnbyte(char c, bytesink fn)
{
    int r;
    if (fn == putfil) {
        r = zmchout(static_cast<unsigned char>(c));
    } else if (!fn) {
        r = conoc(c) < 0 ? -1 : 0;
    } else {
        r = fn(c);
    }
    if (r < 0)
        return r;
    pncount(c);
    return 1;
}

