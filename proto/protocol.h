// The protocol engine's surface: negotiated parameters, settings, counters and
// the engine operations other subsystems call. Each global is defined once in the
// proto/*.cpp file of the topic that owns it.
#pragma once
#include <cstdint>

// Printable forms used throughout the protocol.
constexpr int tochar(int n) { return n + 32; }
constexpr int unchar(int c) { return (c - 32) & 0xff; }
constexpr int ctl(int c) { return c ^ 64; }

// ---- Send-Init parameters and negotiated values (sendinit.cpp) ----
extern int rpsiz, urpsiz;                     // receive length announced; asked for
extern int spsiz, spsizr, spsizf, spmax, lastspmax;
extern int slostart;                          // begin long packets at 244
extern int rtimo, pkttim, timef, timint;      // time-outs: ours, announced, fixed, in use
extern int mypadn, mypadc, npad, padch;       // padding asked for by us / by the peer
constexpr int PADBUFSIZ = 96;
extern unsigned char padbuf[PADBUFSIZ];       // the peer's pad bytes with parity applied
extern int eol, seol;                         // end of line we want / we send
extern int myctlq, ctlq;                      // control prefix ours / the peer's
extern int sq, rq, rqf, ebq, ebqflg, ebqsent, q8flag;
extern int bctr, bctu, bctl;                  // block check requested, in use, its length
extern int rptena, myrptq, rptq, rptflg;
extern int atcapb, atcapr, atcapu;            // capabilities: bit, wanted, in use
extern int lpcapb, lpcapr, lpcapu;
extern int swcapb, swcapr, swcapu;
extern int rscapb, rscapr, rscapu;
extern int lscapb, lscapr, lscapu;
extern int capas;                             // position of the CAPAS field
extern int wslotr, wslotn, maxtry;
extern int streamrq, clearrq, reliable;
extern int streamok, streamed, streaming, urclear, cleared;
extern int whatru, whatru2;
constexpr int SYSIDSIZ = 16;
extern char whoareu[SYSIDSIZ];                // the peer's system id
extern char qzsysid[SYSIDSIZ];                // this side's system id
extern int sysindex;                          // the peer's row in sysidlist, -1 unknown
extern int wearealike;
extern int rprmlen, sprmlen;
constexpr int MYINITSIZ = 100;
extern char myinit[MYINITSIZ];
extern int xfermode;                          // 0 automatic, 1 manual
extern int fnrpath, autopath;

char *rpar();
int spar(const unsigned char *s);
int maxdata();
int adjpkl(int len, int slots, int bufsize);
int whoarewe();

// ---- Packets and block checks (packets.cpp) ----
extern int mystch, stchr;                     // start of packet sent / expected
extern int pktpaus;                           // milliseconds to pause before each packet
extern int sndtyp, spktl, rpktl;
extern unsigned char *recpkt, *rdatap;
extern int rln, rsn, maxsend, dontsend;
extern int spackets, rpackets, retrans, autopar;
extern int64_t flco, flci, tlco, tlci;
unsigned int chk3(const unsigned char *buf, int len);  // CRC-16, also behind the string CRC function
int parchk(const unsigned char *buf, int start, int n); // parity sensed on a packet read
int dopar(int c);                                       // a byte with the line's parity applied

// ---- Window slots and packet buffers (windows.cpp); the slot tables are in packets.h ----
extern int wslots, wcur, wmax;
extern int bigsbsiz, bigrbsiz;
int inibufs(int s, int r);
int dofast();

// ---- Packet exchange (exchange.cpp) ----
extern int srttbl[64], rrttbl[64];            // send / arrival times by sequence number
extern int winlo;                             // low end of the window
extern int rcvtimo;                           // receive time-out in use
extern int numerrs, crunched, timeouts;
extern int rcvtyp;                            // type of the packet the parameters came in
int chktimo(int t, int fixed);

// ---- State machine shared state (driver.cpp) ----
extern int nakstate;                          // this side receives (it NAKs on time-out)
extern int server;                            // server mode is on
extern int fatalio;                           // the connection broke
constexpr int EPKTMSGSIZ = 1024;
extern char epktmsg[EPKTMSGSIZ];
extern int epktsent, epktrcvd;

// ---- Packet-start recognition (autodownload.cpp) ----
constexpr int QSBUFSIZ = 96;
extern unsigned char qsbuf[QSBUFSIZ];         // a packet seen in terminal data
// The packet-start recognizer, offered each byte typed at the prompt or shown in a
// terminal session: 0 nothing complete yet, 1 a Send-Init, -1 a request to serve one
// command. qstartactive is set while a packet start is being collected.
int qstart(int c);
extern int qstartactive;

// ---- Sending files (send_file.cpp) ----
extern int binary, gnf_binary;                // transfer mode of the file; of the batch
extern int fncnv;                             // file names converted
extern int recursive;

// ---- Transfer in progress and byte sources ----
extern int qactive;                           // a protocol transfer is in progress
int agnbyte();                                // next byte of the array being sent, -1 at its end

// ---- The driver (driver.cpp) ----
int proto();            // one transaction (or server session) from the start state `sstate`
extern int xitsta;      // exit-status bits of failed transactions: 2 send, 4 receive, 8 other
extern int justone;     // leave receive or server mode after one transaction

extern char filnam[];   // the file being sent or received
extern int xreliable, setreliable, xfinish, myindex;

// ---- Used by the file layer, the logs and the command reader ----
extern int atlpri, atlpro, atgpri, atgpro;    // permission attributes in and out (local, generic)
extern int64_t ffc;                           // file bytes of the current file
extern double fpxfsecs;                       // seconds of the last file transfer
int errpkt(const char *s);                    // sends an error packet carrying the text
int qzmkdir(int mode, const char *path, char **result, int msg, int x);   // 0 make, 1 remove

// ---- The pending request, filled by the transfer commands and the command line (transaction.cpp) ----
extern char *cmarg, *cmarg2;                  // file specification or operand; as-name
extern int nfils;                             // names in the send list, negative: cmarg is a pattern
extern int sendmode;                          // 2 while sending with RESEND
extern int64_t sendstart;                     // offset of a partial send (PSEND)
extern int epktflg;                           // an error packet is to be sent (E-PACKET)
extern int pipesend, usepipes;                // a command's output is sent; commands allowed as sources
extern int qzdelay;                           // seconds to wait before sending in remote mode
extern int stdouf, stdinf;                    // received data to standard output; sent from standard input
extern int filepeek, nolinks;                 // scan file contents; leave symbolic links alone

// Puts one byte in front of the packet data still to be decoded (a receive-side
// translator's second character): 0, or -1 when no packet is being decoded.
int zdstuff(int c);
// Settings kept here for their later consumers.
extern int atenco, atenci, atdato, atdati, atdiso, atdisi, atleno, atleni, atblko, atblki,
    attypo, attypi, atsido, atsidi, atsyso, atsysi, atfrmo, atfrmi;   // attribute switches out/in
extern int maxrps, maxsps;    // longest packets receivable / sendable
