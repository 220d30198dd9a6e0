// Transfer commands and their logs.
#pragma once

extern int pktlog;    // the packet log (channel 6) is open
extern char **sndarray;   // element table of the array being sent (SEND /ARRAY), null when none

int debopn(const char *name, int x);   // opens the debug log: non-zero when open
int dotype(const char *file, int paging, int first, int count, const char *pattern, int width,
           const char *prefix, int fcs, int tcs, const char *outfile, int number);
void initpat();
extern int en_hos;            // ENABLE HOST (shell access)
extern int b_save, f_save;    // transfer mode and name conversion before the last transfer command
extern int bye_active;        // a BYE is being sent
extern int diractive, cdactive;   // DIRECTORY lists, CD is being parsed
extern char *pktfil;          // packet log name
