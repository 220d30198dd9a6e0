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
const char *http_security();
extern int http_code;
extern char http_reply_str[1024];
