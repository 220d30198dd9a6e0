// The FTP command and the FTP forms of the transfer commands.
#include "ftp/ftp.h"
#include "interp/commands.h"

// PENDING: the FTP client is not built yet.
int doxftp() { return cmdpending("FTP"); }
int doftpput(int, int) { return cmdpending("FTP PUT"); }
int doftprmt(int, int) { return cmdpending("FTP REMOTE"); }
int doftpacct() { return cmdpending("FTP ACCOUNT"); }
int doftpsite() { return cmdpending("FTP SITE"); }
int dosetftppsv() { return cmdpending("FTP PASSIVE"); }
// PENDING: the FTP GET family comes with the FTP client.
int doftpget(int, int) { return cmdpending("FTP GET"); }
// PENDING: directory changes on the server come with the FTP commands.
int doftpcwd(const char *, int) { return 0; }
int doftpcdup() { return 0; }
