// The HTTP client as the command interpreter sees it.
#pragma once

int http_isconnected();
int http_close();
extern int httpfd;
