// The communication line.
#pragma once

extern int local;   // this program drives the line (0: remote mode, the console is the line)

int ttchk();                    // bytes waiting on the line, -2 no line
int ttwait(int fd, int secs);   // 1 when fd became readable within secs, else 0
