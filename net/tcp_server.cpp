// Listening for and accepting TCP connections.
#include "net/tcp.h"

int tcp_incoming = 0;
