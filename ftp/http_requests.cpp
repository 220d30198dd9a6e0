// HTTP requests.
#include "ftp/http.h"

int http_code = 0;
char http_reply_str[1024] = "";

// PENDING: the HTTP client is not built yet; no request can be made yet.
int http_open(const char *, const char *, int, char *rdns, int rdnslen, const char *)
{
    if (rdns && rdnslen > 0)
        rdns[0] = '\0';
    return -1;
}
int http_reopen() { return -1; }
int http_get(const char *, char **, const char *, const char *, char, const char *,
             const char *, int) { return -1; }
int http_head(const char *, char **, const char *, const char *, char, const char *,
              const char *, int) { return -1; }
int http_index(const char *, char **, const char *, const char *, char, const char *,
               const char *, int) { return -1; }
int http_put(const char *, char **, const char *, const char *, const char *, char,
             const char *, const char *, const char *, int) { return -1; }
int http_post(const char *, char **, const char *, const char *, const char *, char,
              const char *, const char *, const char *, int) { return -1; }
int http_delete(const char *, char **, const char *, const char *, char, const char *)
{
    return -1;
}
const char *http_host() { return ""; }
const char *http_security() { return "NULL"; }
