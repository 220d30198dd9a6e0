// The transfer display call protocol and the line displays.
#include "xfercmd/display.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "sys/console.h"
#include "xfercmd/xfer.h"

int fdispla = 2;

// PENDING: the transfer display comes with its own issue; nothing is shown yet.
int qzscreen(int, int, int64_t, const char *) { return 0; }

// Settings kept here for their later consumers.
int ftp_dis = -1;
int thermometer = 1;

void ermsg(const char *msg)
{
    if (local && !backgrd && fdispla)
        qzscreen(9, 0, 0, msg);
    if (tralog && tlogfmt)
        dotlog(6, "Protocol Error:", msg, 0);
}
