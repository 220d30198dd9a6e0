// Host and service look-ups.
#include "net/tcp.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

char myipaddr[IPADDRL + 1] = "";

void getmyaddr(int sock)
{
    struct sockaddr_in a {};
    socklen_t len = sizeof a;
    if (getsockname(sock, (struct sockaddr *)&a, &len) == 0 && a.sin_family == AF_INET)
        inet_ntop(AF_INET, &a.sin_addr, myipaddr, sizeof myipaddr);
}

// PENDING: look-ups come with the network issue; no name can be qualified yet.
const char *qzgetfqhostname(const char *) { return nullptr; }

// PENDING: come with the network issue; nothing can be looked up yet.
int getlocalipaddr() { return -1; }
const char *qzgetpeer() { return nullptr; }
const char *qzaddr2name(const char *) { return ""; }
const char *qzname2addr(const char *) { return ""; }
