// Line modes, speeds, flow control, parity and modem signals.
#include "sys/line.h"

int ttprty = 0;

// PENDING: packet and terminal modes come with the line issue.

long speed = -1;

// PENDING: speeds and modem signals come with the line issue.
long ttgspd() { return -1; }
int ttgmdm() { return -1; }
// The speeds the line can be set to: element 0 the count, then the speeds in bit/s,
// -1 in the slots not used.
int *ttspdlist()
{
    static int list[64] = {20,    50,    75,    110,    134,    150,    200,
                           300,   600,   1200,  1800,   2400,   4800,   9600,
                           19200, 38400, 57600, 115200, 230400, 460800, 921600};
    static bool filled = false;
    if (!filled) {
        for (int i = 21; i < 64; i++)
            list[i] = -1;
        filled = true;
    }
    return list;
}

// PENDING: packet mode comes with the line issue; the line cannot be conditioned yet.
int ttpkt(long, int, int) { return -1; }
int ttres() { return -1; }
int ttruncmd(const char *) { return 0; }
