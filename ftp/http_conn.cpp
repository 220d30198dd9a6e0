// The HTTP connection.
#include "ftp/http.h"

int httpfd = -1;

// PENDING: the HTTP client is not built yet; no connection can be open yet.
int http_isconnected() { return 0; }
int http_close() { return 0; }
