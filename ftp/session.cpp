// The FTP session state.
#include "ftp/ftp.h"

// PENDING: the FTP client is not built yet; no session can be open yet.
int ftpbye() { return 0; }
int ftpisopen() { return 0; }
int ftpisconnected() { return 0; }
int ftpisloggedin() { return 0; }
