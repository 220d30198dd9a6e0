// TCP transport as the rest of the program sees it.
#pragma once

int netopen(const char *name, int *lcl, int nett);
int netclos();
int netflui();
int netbreak();
extern int tcp_incoming;   // the connection was accepted by the program's own server
