// The FTP control connection.
#include "ftp/ftp.h"

int ftpcode = -1;
char ftp_reply_str[FTPREPLYL] = "";
char ftp_srvtyp[64] = "";

// PENDING: the FTP client is not built yet; no connection can be opened.
int ftpopen(const char *, const char *, int) { return -1; }
const char *ftp_cpl_mode() { return "clear"; }
const char *ftp_dpl_mode() { return "clear"; }
const char *ftp_authtype() { return "NULL"; }
