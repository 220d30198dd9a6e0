// FTP from the command line.
#include "ftp/ftp.h"
#include "sys/console.h"

char *ftp_host = nullptr;
char *ftp_logname = nullptr;
int ftp_action = 0;
int ftp_cmdlin = 0;

// PENDING: the FTP client is not built yet.
int cmdlinget(int)
{
    qzxprintf("?Sorry, FTP is not available in this version\n");
    return -1;
}
int cmdlinput(int)
{
    qzxprintf("?Sorry, FTP is not available in this version\n");
    return -1;
}
int doftparg(char) { return -1; }
