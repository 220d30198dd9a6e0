// Requests to a server: the GET request packets, GET options and server commands.
#include "proto/protocol.h"

char *srimsg = nullptr;

// PENDING: requests to a server come with the remote-requests issue; none can be sent yet.
int srinit(int, int, int)
{
    srimsg = const_cast<char *>("Requests to a server are not available in this version");
    return -1;
}
int scmd(int, const char *)
{
    srimsg = const_cast<char *>("Server commands are not available in this version");
    return -1;
}
int sopkt()
{
    srimsg = const_cast<char *>("Requests to a server are not available in this version");
    return -1;
}
