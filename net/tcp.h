// TCP transport as the rest of the program sees it.
#pragma once
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <vector>

// 0 connected, -1 failed. The name may be rewritten (at most 80 characters): the
// canonical host and port, and never the user name or password of a URL-like name.
int netopen(const char *name, int *lcl, int nett);
// The IPv4 addresses of a host name (" DNS Lookup... " shown unless quiet; "Can't get
// address for %s" on standard error when none), to be freed with freeaddrinfo; or null.
struct addrinfo;
struct addrinfo *netlookup(const char *host);
int netclos();              // closes the network line; 0, or -1 from close
int netflui();              // drops waiting input, obeying Telnet commands in it
int netbreak();             // 1 IAC BRK sent, 0 not Telnet, -1 write error
int gettcpport();           // port of the current connection
int nettchk();              // bytes waiting, -1 when the connection is gone
int netgetc(int timo);      // one byte from the line, as ttinc
void setnproto(const char *p);   // the protocol of a port or service name
int qzgetservice(const char *host, const char *service, char *hostbuf, int size);
int tcpsrv_open(char *name, int *lcl, int nett, int timo);   // 0 a caller accepted, -1 failed
extern int tcpsrfd;         // the listening socket, -1 none
constexpr int IPADDRL = 20;
constexpr int NAMECPYL = 1024;
extern char ipaddr[IPADDRL + 1], myipaddr[IPADDRL + 1];   // peer's and own address
extern char namecopy[NAMECPYL], http_host_port[NAMECPYL];
extern int svcnum;
extern int tcp_http_proxy_errno;
// Connects s to a through the one poll wait, so that an interrupt can end it: 0, or -1
// with errno (SO_ERROR checked).
int tcpconnect(int s, const struct sockaddr_in *a);
// The local address to bind: SET TCP ADDRESS when set, else any. 0, or -1 with errno
// EADDRNOTAVAIL when the setting is not an address this build can bind.
int tcplocaladdr(struct in_addr *a);
void applysockopts(int sock);   // the TCP settings onto a new socket
void getmyaddr(int sock);       // the socket's local address into myipaddr
extern int tcp_incoming;   // the connection was accepted by the program's own server

extern int tcp_nodelay, tcp_keepalive, tcp_linger, tcp_linger_tmo, tcp_dontroute,
    tcp_sendbuf, tcp_recvbuf;
int no_delay(int sock, int onoff);
void streamdelay(int streaming);   // streamed data packets may share segments
int keepalive(int sock, int onoff);
int qz_linger(int sock, int onoff, int timo);
int dontroute(int sock, int onoff);
int sendbuf(int sock, int size);
int recvbuf(int sock, int size);
int rlog_naws();            // the window size to an rlogin server that asked: 0, -1 write error
int rlog_ini();             // the rlogin handshake on the new connection: 0, or -1 closed
void rlogoobh(int sig);     // an out-of-band control byte from the rlogin server
const char *qzgetfqhostname(const char *name);

int getlocalipaddr();                       // this host's address into myxipaddr and myipaddr
const char *qzgetpeer();                    // the peer's name or address, null when none
int getlocalipaddrs(char *buf, int size, int n);   // n-th address of this host: 0, or -1
extern uint32_t myxipaddr, peerxipaddr;     // own and peer's address, host byte order
const char *qzaddr2name(const char *addr);  // host name of a dotted address, empty when unknown
const char *qzname2addr(const char *name);  // dotted address of a host, empty when unknown
// DNS SRV: the addresses of the targets of _service._protocol.host, best first; 1 with at
// least one address, else 0.
int locate_srv_dns(const char *host, const char *service, const char *protocol,
                   std::vector<struct sockaddr_in> &addrs);
struct srvtarget {
    int prio = 0, weight = 0;
    uint16_t port = 0;
    std::string name;
};
bool srv_answer(const unsigned char *ans, int len, std::vector<srvtarget> &out);

// Settings kept here for their later consumers.
extern int tcp_rdns, tcp_dns_srv;
extern char *tcp_address, *tcp_http_proxy, *tcp_http_proxy_user, *tcp_http_proxy_pwd,
    *tcp_http_proxy_agent;
