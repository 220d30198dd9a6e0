// Packets on the line and the window slots that hold them: building, reading
// and checking packets, the packet log, and the send and receive slot tables.
#pragma once
#include <cstddef>
#include "proto/protocol.h"

constexpr int MAXWS = 32;        // window slots each way
constexpr int NSEQ = 64;         // sequence numbers
constexpr int DATAOFF = 7;       // the data field of a send slot starts here

// One slot of the send or receive window.
struct pktinfo {
    unsigned char *bf_adr;       // the slot's part of the packet buffer
    int bf_len;                  // bytes in that part
    unsigned char *pk_adr;       // send: the packet's MARK; receive: its data field
    int pk_len;                  // send: bytes written, end of line included; receive: data
                                 // bytes (the data may hold NULs); 0 empty
    int pk_typ;                  // packet type; blank when the slot holds none
    int pk_seq;                  // sequence number served; -1 free
    int pk_rtr;                  // retransmissions (send) or copies received again (receive)
};

extern pktinfo *s_pkt, *r_pkt;   // MAXWS slots each, allocated once
// A send slot outside the window, for the acknowledgement of a packet acknowledged
// before: nothing waits on it, and every slot of the window may be waiting on a NAK.
extern pktinfo s_spare;
extern int sseqtbl[NSEQ], rseqtbl[NSEQ], sacktbl[NSEQ];
extern int sbufuse[MAXWS], rbufuse[MAXWS];
extern int sbufnum, rbufnum;
extern unsigned char *bigbufp, *bigsbuf, *bigrbuf;
extern unsigned char *srvcmd;
extern int srvcmdlen;
extern unsigned char *data;      // where the next data field to send is encoded
extern void *(*pktbufalloc)(size_t);  // allocates the packet buffer (replaced by tests of a short memory)

// Packets.
int spack(int type, int n, int len, unsigned char *src);
int rpack();
int rpkchk(int k, int n);        // validate the n bytes read into receive slot k, as rpack does
int chk1(const unsigned char *buf, int len);
int chk2(const unsigned char *buf, int len);
void logpkt(int dir, int seq, const unsigned char *text, int len);
int pktlogline(char *out, int size, int dir, int seq, const unsigned char *text, int len);

// Slots.
int makebuf(int n, int size, unsigned char *buf, pktinfo *table);
int mksbuf(int n);
int mkrbuf(int n);
int window(int n);
int getsbuf(int n);
int getrbuf();
int freesbuf(int n);
int freerbuf(int i);
void freerpkt(int n);
int chkwin(int n, int lo, int s);
int dumpsbuf();
int dumprbuf();
