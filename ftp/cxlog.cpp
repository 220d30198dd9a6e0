// Connection-log records of FTP sessions: begun when a session opens or a login is
// tried, completed with the elapsed time and written when the session ends.
#include "ftp/ftp.h"
#include "conn/connections.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/functions.h"

#include <string>
#include <unistd.h>

char ftplogbuf[1024] = "";
int ftplogactive = 0;
long ftplogprev = 0;

void dologftp()
{
    ftplogend();
    ftplogprev = 0;
    ftplogactive = 1;
    // Never the password: only the user, the host and the port go into the record.
    std::string r = qzdate();
    r += " ";
    r += strval(ftp_logname, "");
    r += " " + std::to_string(getpid()) + " T=FTP N=" + strval(ftp_host, "") + " H=" + qzmyhost() +
         " P=" + std::to_string(ftp_port) + " ";
    qzstrncpy(ftplogbuf, r.c_str(), sizeof ftplogbuf);
}

void ftplogend()
{
    if (!ftplogactive || !ftplogbuf[0])
        return;
    ftplogactive = 0;
    cxlogfinish(ftplogbuf, sizeof ftplogbuf, &ftplogprev);
}
