// FTP settings.
#include "interp/commands.h"
#include "ftp/ftp.h"

int ftpget = 2;

// PENDING: SET FTP is not built yet.
int dosetftp() { return cmdpending("SET FTP"); }

// PENDING: HELP FTP is not built yet.
int doftphlp() { return cmdpending("HELP FTP"); }
int dosetftphlp() { return cmdpending("HELP SET FTP"); }

// PENDING: the FTP client's display is not built yet.
int shoftp(int) { return cmdpending("SHOW FTP"); }

int ftp_deb = 0;
int ftp_csl = -1, ftp_csx = -1;
