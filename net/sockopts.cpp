// Socket options.
#include "net/tcp.h"

int tcp_nodelay = 0, tcp_keepalive = 1, tcp_linger = 0, tcp_linger_tmo = 0,
    tcp_dontroute = 0, tcp_sendbuf = -1, tcp_recvbuf = -1;

// PENDING: socket options come with the network issue; none is set yet.
int no_delay(int, int) { return -1; }
int keepalive(int, int) { return -1; }
int qz_linger(int, int, int) { return -1; }
int dontroute(int, int) { return -1; }
int sendbuf(int, int) { return -1; }
int recvbuf(int, int) { return -1; }
