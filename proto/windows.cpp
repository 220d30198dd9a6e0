// Window slots and the packet buffer they share: allocation at start-up,
// division per transaction, taking and releasing slots, the window test.
#include "proto/packets.h"

pktinfo *s_pkt = nullptr, *r_pkt = nullptr;
int sseqtbl[NSEQ], rseqtbl[NSEQ], sacktbl[NSEQ];
int sbufuse[MAXWS], rbufuse[MAXWS];
int sbufnum = 0, rbufnum = 0;
int wslots = 1, wcur = 0, wmax = 0;
unsigned char *bigbufp = nullptr, *bigsbuf = nullptr, *bigrbuf = nullptr;
int bigsbsiz = 290000, bigrbsiz = 290000;
unsigned char *srvcmd = nullptr;
int srvcmdlen = 0;
unsigned char *data = nullptr;

// PENDING: packet buffers and the FAST preset come with the packet issue.
int inibufs(int, int) { return -1; }
int dofast() { return 0; }
