// TCP transport as the rest of the program sees it.
#pragma once

int netopen(const char *name, int *lcl, int nett);
int netclos();
int netflui();
int netbreak();
extern int tcp_incoming;   // the connection was accepted by the program's own server

extern int tcp_nodelay, tcp_keepalive, tcp_linger, tcp_linger_tmo, tcp_dontroute,
    tcp_sendbuf, tcp_recvbuf;
int no_delay(int sock, int onoff);
int keepalive(int sock, int onoff);
int qz_linger(int sock, int onoff, int timo);
int dontroute(int sock, int onoff);
int sendbuf(int sock, int size);
int recvbuf(int sock, int size);
int rlog_naws();
const char *qzgetfqhostname(const char *name);

int getlocalipaddr();                       // this host's address into myxipaddr and myipaddr
const char *qzgetpeer();                    // the peer's name, null or empty when unknown
const char *qzaddr2name(const char *addr);  // host name of a dotted address, empty when unknown
const char *qzname2addr(const char *name);  // dotted address of a host, empty when unknown

// Settings kept here for their later consumers.
extern int tcp_rdns, tcp_dns_srv;
extern char *tcp_address, *tcp_http_proxy, *tcp_http_proxy_user, *tcp_http_proxy_pwd,
    *tcp_http_proxy_agent;
