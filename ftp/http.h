// The HTTP client as the command interpreter sees it.
#pragma once

int http_isconnected();
int http_close();             // 0, or the close result; empties the receive buffer
extern int httpfd;            // the HTTP socket, -1 when closed
extern char http_ip[];        // dotted address connected to; empty through a proxy
extern int http_port;         // port of the server
extern int http_ssl;          // a secure connection was asked for (remembered only)
int http_tol(const char *s, int len);   // writes all of s: len, or -1
// The next byte received: 0-255; -1 on time-out or error; -2 when the connection closed
// (it is then closed here too). timo 0 no limit, >0 seconds, <0 milliseconds.
int http_inc(int timo);
// Up to max bytes at once (never 0), or the negative code http_inc would give.
int http_read(char *buf, int max, int timo);
long long http_get_chunk_len();   // the size of the next chunk; -1 on a bad size line
#include <ctime>
time_t http_date(const char *date);   // seconds of an HTTP date header value, 0 unreadable

// 1 when the service asks for a secure connection (https, 443), which http_open refuses.
int http_issecure(const char *svc);
int http_open(const char *host, const char *svc, int secure, char *rdns, int rdnslen, const char *agent);
int http_reopen();
int http_get(const char *agent, char **hdrlist, const char *user, const char *pwd, char array,
             const char *local, const char *remote, int stdio);
int http_head(const char *agent, char **hdrlist, const char *user, const char *pwd, char array,
              const char *local, const char *remote, int stdio);
int http_index(const char *agent, char **hdrlist, const char *user, const char *pwd, char array,
               const char *local, const char *remote, int stdio);
int http_put(const char *agent, char **hdrlist, const char *mime, const char *user,
             const char *pwd, char array, const char *local, const char *remote,
             const char *dest, int stdio);
int http_post(const char *agent, char **hdrlist, const char *mime, const char *user,
              const char *pwd, char array, const char *local, const char *remote,
              const char *dest, int stdio);
int http_delete(const char *agent, char **hdrlist, const char *user, const char *pwd,
                char array, const char *remote);
const char *http_host();
// Asks the proxy on the connected socket fd for a tunnel to target (host:port), with Basic
// authentication when a user is given (the password is asked for when none is). 0 when
// the tunnel stands; -1 otherwise, the socket then closed, tcp_http_proxy_errno the code.
int http_connect(int fd, const char *agent, char **hdrlist, const char *user, const char *pwd,
                 char array, const char *target);
#include <string>
// Appends name, the Base64 of user ":" password and CR LF to req; the password is asked
// for when none is given, and every copy of it is wiped. false when it cannot be encoded.
// Appends the Host line and, when an agent is given, the User-agent line.
void http_hosthdrs(std::string &req, const char *host, const char *agent);
extern char http_server[];   // host:port of the HTTP connection as opened
bool http_basic(std::string &req, const char *name, const char *user, const char *pwd);
const char *http_now();                   // the current time as a request header gives it
void http_set_code_reply(const char *s);  // http_code and http_reply_str from a status text
int http_mkarray(char **lines, int count, char letter);   // the lines pass to the array
const char *http_security();
extern int http_code;
extern char http_reply_str[1024];
