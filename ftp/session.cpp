// The FTP session state.
#include "ftp/ftp.h"

// PENDING: the FTP client comes with its own issue; no session can be open yet.
int ftpbye() { return 0; }
int ftpisopen() { return 0; }
int ftpisconnected() { return 0; }
int ftpisloggedin() { return 0; }
