// Opening and closing TCP connections.
#include "net/tcp.h"

// PENDING: comes with the network issue; no connection can be opened yet.
int netopen(const char *, int *, int) { return -1; }
int netclos() { return 0; }

// Settings kept here for their later consumers.
int tcp_rdns = 2, tcp_dns_srv = 0;
char *tcp_address = nullptr, *tcp_http_proxy = nullptr, *tcp_http_proxy_user = nullptr,
     *tcp_http_proxy_pwd = nullptr, *tcp_http_proxy_agent = nullptr;
