// Server command handlers and the directory operations they share with MKDIR and RMDIR.
#include "proto/protocol.h"
#include "sys/console.h"

// PENDING: making and removing directories comes with the server-commands issue.
int qzmkdir(int mode, const char *, char **, int msg, int)
{
    if (msg)
        qzxprintf("?Sorry, %s is not available in this version\n", mode ? "RMDIR" : "MKDIR");
    return -1;
}

// PENDING: REMOTE SET FILE BLOCKSIZE sets it with the server-commands issue.
int fblksiz = -1;
