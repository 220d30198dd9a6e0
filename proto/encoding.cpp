// Data-field encoding and decoding.
#include "proto/protocol.h"

int lsstate = 0;

// PENDING: the data-field encoder and decoder come with their own issue; no data can
// be encoded or decoded until then, so every transfer fails cleanly.
int getpkt(int, int) { return -1; }
int sdata() { return -2; }
int encstr(const char *) { return -1; }
int decode(unsigned char *, int (*)(char), int) { return -1; }
int bdecode(unsigned char *, int (*)(char)) { return -1; }
