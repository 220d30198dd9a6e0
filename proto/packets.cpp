// Packets on the line: building and writing (spack), reading and checking
// (rpack), the four block checks, parity, and the packet log.
#include "proto/packets.h"

int mystch = 1, stchr = 1;
int pktpaus = 0;
int sndtyp = 0, spktl = 0, rpktl = 0;
unsigned char *recpkt = nullptr, *rdatap = nullptr;
int rln = -1, rsn = -1, maxsend = 0, dontsend = 0;
int spackets = 0, rpackets = 0, retrans = 0, autopar = 0;
int64_t flco = 0, flci = 0, tlco = 0, tlci = 0;
