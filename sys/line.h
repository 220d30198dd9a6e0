// The communication line: opening, modes and parity, packet-framed input and output.
#pragma once

extern int ttprty;   // parity on the line for packets: 0 none, else "e" "o" "m" "s"

int ttol(const unsigned char *buf, int n);   // bytes written, -1 failed, -3 no line or broken
int ttinl(unsigned char *dest, int max, int timo, int eol, int start, int turn);
int ttchk();                    // bytes waiting on the line, -2 no line
int ttwait(int fd, int secs);   // 1 when fd became readable within secs, else 0
