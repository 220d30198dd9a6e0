// FTP settings.
#include "ftp/ftp.h"

int ftpget = 2;
