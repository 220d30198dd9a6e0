// Shell commands and command pipes on file channels.
#pragma once

extern int pexitstat;   // exit status of the last foreground or piped command

int zsyscmd(const char *command);
int zxcmd(int n, const char *command);
int zclosf(int n);
// s as one shell word in single quotes into out (size n): the length, -1 when it does
// not fit. Every name put into a command text goes through this.
int shquote(const char *s, char *out, int n);
