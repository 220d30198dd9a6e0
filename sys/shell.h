// Shell commands and command pipes on file channels.
#pragma once

extern int pexitstat;   // exit status of the last foreground or piped command

int zsyscmd(const char *command);
int zxcmd(int n, const char *command);
int zclosf(int n);
