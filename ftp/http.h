// The HTTP client as the command interpreter sees it.
#pragma once

int http_isconnected();
int http_close();
extern int httpfd;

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
const char *http_now();                   // the current time as a request header gives it
void http_set_code_reply(const char *s);  // http_code and http_reply_str from a status text
int http_mkarray(char **lines, int count, char letter);   // the lines pass to the array
const char *http_security();
extern int http_code;
extern char http_reply_str[1024];
