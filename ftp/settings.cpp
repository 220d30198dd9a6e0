// FTP settings.
#include "interp/commands.h"
#include "ftp/ftp.h"

int ftpget = 2;

// PENDING: SET FTP is not built yet.
int dosetftp() { return cmdpending("SET FTP"); }

// PENDING: HELP FTP comes with the FTP issue.
int doftphlp() { return cmdpending("HELP FTP"); }
