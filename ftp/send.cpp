// Sending one local file to the FTP server, and modification times with MDTM.
#include "ftp/ftp.h"

struct ftpsndreq ftpsnd {};
int ftpsndret = 0;
char *havemdtm = nullptr;
