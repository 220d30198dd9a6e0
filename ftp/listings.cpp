// Remote file listings: NLST or MLSD into temporary files, one name per call.
#include "ftp/ftp.h"

int mlsdepth = 0;

void mlsreset()
{
    mlsdepth = 0;
}
