// The protocol engine's surface: negotiated parameters, settings, counters and
// the engine operations other subsystems call. Each global is defined once in the
// proto/*.cpp file of the topic that owns it.
#pragma once
#include <cstdint>
#include "charset/charsets.h"   // byte sources and sinks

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
extern int pktnum;                            // newest sequence number sent or to send
int nxtpkt();                                 // next sequence number and its send slot: 0, -1, -2

// ---- State machine shared state (driver.cpp) ----
extern int nakstate;                          // this side receives (it NAKs on time-out)
extern int server;                            // server mode is on
extern int fatalio;                           // the connection broke
constexpr int EPKTMSGSIZ = 1024;
extern char epktmsg[EPKTMSGSIZ];
extern int epktsent, epktrcvd;
extern int cxseen, czseen;                    // stop the current file; stop the batch
extern int discard;                           // the current file is being discarded
extern int xflg;                              // the data is REMOTE-command text, not a file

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

// ---- Transfer in progress ----
extern int qactive;                           // a protocol transfer is in progress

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
// ---- The state machine (qzcpro.w) and its actions ----
// States, numbered as declared in qzcpro.w (the generated module checks the numbers).
enum {
    ST_IPKT = 1, ST_RFILE, ST_RATTR, ST_RDPKT, ST_SSSPKT, ST_SSFILE, ST_SSATTR, ST_SSDATA,
    ST_SSEOF, ST_SSEOT, ST_SERVE, ST_GENERIC, ST_RSPKT, ST_RGEN, ST_SSOPKT, ST_ROPKT
};
extern int state;             // the machine's state (generated)
int drev();                   // runs the machine until an action returns
int input();                  // the machine's next input letter (exchange.cpp)
// Steps shared by the actions. Each returns what the action returns: -1 keep going,
// 0 or more end drev with it, -9 a failed tinit.
int resume();                 // ends a transaction, or goes back to serving
int rtoserve();               // the return-to-serve step
int quitstep();               // closes the files, takes the time, returns success

extern int vstate, vcmd;      // state after the I exchange; command to send then
extern int retrieve, reget, opkt;   // flavour of a GET request
constexpr int IPKTACKSIZ = 32;
extern char ipktack[IPKTACKSIZ];
extern int ipktlen;
extern int urserver, lastxfer, cancel, xferstat;
extern int cxseen, czseen, discard;   // file cancelled, group cancelled, file being dropped
extern int idletmo;                   // the server's idle time ran out
extern int myjob;                     // start letter of this transaction
extern int s_timint, c_save, p_save, r_save, ss_save;   // settings saved by proto
int en_permitted(int flag);            // the permission word allows the current role
extern int srvidl, srvtim;            // server idle limit; server packet time-out
extern int oopts, omode;              // options of a GET options request
extern int xflg;                      // the transfer is a text reply (X) rather than a file

// Transfer actions (transfer_actions.cpp), named by the packets they answer.
int a_rcv_s_pkt(int fromrgen);
int a_ipkt_ack();
int a_opkt_ack();
int a_ipkt_refused();
int a_rspkt_stray();
int a_rgen_quit();
int a_shortreply();
int a_fileheader();
int a_textheader();
int a_attributes();
int a_firstdata();
int a_eot();
int a_data();
int a_eofnodata();
int a_rcv_interrupt();
int a_eof();
int a_sinit_ack();
int a_crossed();
int a_fhdr_ack();
int a_attr_ack();
int a_snd_interrupt();
int a_data_ack();
int a_eof_ack();
int a_eot_ack();
// Start-letter and error actions (transfer_actions.cpp).
int a_start(int letter);
int a_error();
int a_unexpected();
// Server actions (server_actions.cpp).
int s_ipkt();
int s_get(int type);
int s_opkt(int first);
int s_generic();
int s_host();
int s_quit();
int s_nak();
int s_other();
int s_gencmd(int letter);             // generic commands (generic_commands.cpp)
void srvlog(const char *word, const char *text);   // the server's system-log record
void srvrecord(int activity, const char *label, const char *a, const char *b);   // session database
bool srvloginneeded();                // a login is required and not yet done
// Server command handlers (server_commands.cpp).
int syscmd(const char *cmd, const char *arg);   // sinit result; 0 empty or not started
int snddir(const char *name);          // REMOTE DIRECTORY: sinit result, -1 nothing matches
int snddel(const char *name);          // REMOTE DELETE: sinit result, 0 empty, -1 nothing matches
int sndtype(const char *name);         // REMOTE TYPE: sinit result, 0 a directory or unreadable
int sndhlp();                          // REMOTE HELP: sinit result
int sndstring(const char *text);       // a text from memory: sinit result
void srvsources();                     // back to reading files: no string or function source
int cwd(char *vdir);                   // REMOTE CD: 1 changed and answered, 2 a message file, 0 failed
int remset(char *field);               // REMOTE SET: 1 applied, 0 unknown or refused

// ---- Packet exchange (exchange.cpp) ----
extern int pktnum;                    // newest sequence number sent or to be sent
extern int rttflg, rttdelay, mintime, maxtime, bestlen;
int nack(int n);
int resend(int n);
int ackns(int n, const char *text);
int ack1(const char *text);
int ackdata(const unsigned char *d, int len);   // ACK of winlo carrying len bytes (an encoded field)
int ack();
int ackn(int n);
int fastack();
int nxtpkt();
int getrtt(int side, int n);
void rttinit();
void pktadapt(int k, int grow);       // send-packet length: cut (0) or grow (1) after slot k's answer

// ---- Transaction start, reset and summary (transaction.cpp) ----
extern int sndsrc, filcnt, filrej, sendipkts, havefs;
extern char *filefile;
extern char *cmargbuf;
int tinit(int flag);
void resetc();
int sinit();
int rinit(unsigned char *d);
int sipkt(int type);
int xsinit();
void fnlist();
int sgetinit(int recover, int opkt);
void streamon();
void rdebug();
void wheremsg();
const char *xnm(int n);

// ---- Sending files (send_file.cpp) ----
extern int64_t fsize;
extern int gnferror, i_isopen, hcflg, first, rejection, moving, fnspath, tcs_save, fcs_save;
extern char *sndfilter;
extern char psfspec[], psrfspec[], sfspec[], srfspec[];
extern char refused[];
constexpr int EPKTMSGMAX = 1023;
int gnfile();
// A name template (an as-name or rename template such as \v(filename).bak) filled in
// when backslash quoting is on, else copied; cut to size. With shell, the template is a
// command: the file name it takes in is one word of it.
void xfertmpl(const char *tmpl, char *out, int size, bool shell = false);
int sfile(int x);
int openi(const char *name);
int clsif();
int seof(int x);
int sxeof(int x);
int szeof(const char *s);
int canned(const unsigned char *buf);
int seot();

// ---- Receiving files (receive_file.cpp) ----
struct fileattr;
struct zfcb;
extern int fncact, fncsav, dispos, opnerr, o_isopen, dest, fackpath, fackbug;
extern int64_t rs_len;
extern int fblksiz;                   // block size announced for files, -1 none
extern int frecfm, forg, fcctrl;      // record format, organization, carriage control of files
extern char *rcvfilter;
extern char rf_err[];
extern char ofn1[], ofilnam[], prfspec[], rfspec[], prrfspec[], rrfspec[];
extern char *ofn2;
int rcvfil(char *n);
int opena(char *f, fileattr *zz);
int openo(char *name, fileattr *zz, zfcb *fcb);
int opent(fileattr *zz);
int openc(int n, const char *s);
int qzopenx();
int reof(char *f, fileattr *yy);
int clsof(int disp);
int reot();

// ---- Used from the neighbouring parts of the engine ----
extern fileattr iattr;                // attributes of the file being received
int initattr(fileattr *yy);
int sattr(int xp, int flag);
int gattr(unsigned char *s, fileattr *yy);
int rsattr(unsigned char *s);
const char *getreason(const char *s);
// Sources and requests for a server.
extern char *srimsg;
int srinit(int reget, int retrieve, int opkt);
int scmd(int t, const char *dat);
int sopkt();
constexpr int OFPERMSIZ = 24;
extern char ofperms[OFPERMSIZ];       // permissions of the file a received one replaces
extern long fsecs;                    // start of the current file, seconds
extern char *cmdstr_x;                // text named in an X header
extern char *dldir;                   // download directory, null for none
constexpr const char *MAILCMD = "mail";
// Small helpers shared by the engine's files (transaction.cpp).
bool dshown();                                   // the transfer display is to be fed
void vtlog(const char *label, const char *text); // one verbose transaction-log line
// One file's outcome: display status (negative: none) and the brief log line.
void fileresult(int status, const char *name, int64_t size, int failed, const char *text);
// ---- Data-field encoding and decoding (encoding.cpp) ----
// A byte source returns the next byte 0-255, -1 at its end, -2 on an input error,
// -3 when no data is available yet. A byte sink returns a negative value on failure.
extern int first;                             // source: 1 new file or string, 0 running, -1 ended
extern int64_t calibrate;                     // calibration run of that many generated bytes
extern int lsstate;                           // locking shift: 1 shifted out, 0 in
extern int lsquote;                           // the last control decoded was a DLE quote
extern int uflag;                             // UCS-2 or UTF-8 transfer set: no repeats, no line ends
extern int memstr;                            // the source is the string at memptr
extern unsigned char *memptr;
extern int funcstr;                           // the source is funcptr
extern bytesource funcptr;
extern unsigned char cal_a[256];              // calibration generation bytes
extern int cal_j;
extern int rptn;                              // bytes saved or restored by repeat counts
extern int ccp, ccu;                          // control characters with and without a prefix
extern int lastchar;                          // last byte decoded
extern unsigned char *xdbuf;                  // read position in the field being decoded
extern int xdleft;                            // bytes of that field still to decode
extern int bytewise;                          // 1: encode and decode by the plain steps, never 16
                                              // bytes or a line end at once (the same wire form;
                                              // tests compare the two)
constexpr int ENCMAX = 32;                    // longest encoding of one character, doubled pairs too
// Fills `data` with the next data field from the current source: its length; 0 at the
// end of the source; -3 no data yet and nothing collected; -1 no packet buffer.
int getpkt(int bufmax, int xlate);
// Sends data packets of the current file while the window has room: 1 sent (window
// full or input waiting), 0 waiting, -1 end of file with nothing outstanding, -2 line
// error, -9 the user asked to abandon the transfer.
int sdata();
int getpktb();                                // the binary fast path of sdata: as getpkt
int encstr(const char *s);                    // one data field from a string: length, or -1
int enchdr(const char *s);                    // the same at the whole agreed length (headers, requests)
int decode(unsigned char *buf, bytesink fn, int xlate);   // rln bytes to the sink: 0, or -1
int bdecode(unsigned char *buf, bytesink fn);  // binary fast path of decode
int lslook(unsigned int b);                   // 1 when a locking shift pays off for b

// ---- Byte sources, sinks and the file CRC (byte_streams.cpp) ----
extern int crc16;                             // CRC-16 over the bytes transferred
extern int docrc;                             // SET TRANSFER CRC-CALCULATION
extern int64_t offc;                          // bytes written by the translating sink
extern int sndxin, sndxlo, sndxhi;            // the SEND array: which, first and last element
extern char *sndxnam;                         // its name as shown and sent
extern int query;                             // a REMOTE QUERY reply is being collected
constexpr int QBUFSIZ = 1024;
extern char querybuf[QBUFSIZ + 1];            // the reply collected
extern char *qbufp;
extern int qbufn;
extern unsigned char *srvptr;                 // where putsrv stores the next byte
int qgetf();                                  // next byte of the file being sent
int qgetm();                                  // next byte of the string at memptr
int agnbyte();                                // next byte of the array being sent, -1 at its end
void agnreset();                              // the next agnbyte starts the array afresh
int putfil(char c);                           // to the output file (channel 3)
int putfilblk(const char *s, int n);         // n bytes as putfil, a block at a time
int zputfil(char c);                          // REMOTE output redirected to a file
int putmfil(char c);                          // to channel 11
int puttrm(char c);                           // REMOTE replies to the screen
int putsrv(char c);                           // into the server command buffer
int putnowhere(char c);
int pnbyte(char c, bytesink fn);              // the translating stream's sink: 1, or the failure
void pncount(char c);                         // counts one byte the translating stream wrote
void dofilcrc(int c);                         // folds one byte into crc16
unsigned int crcupd(unsigned int crc, const unsigned char *buf, int len);   // CRC-16 continued

// ---- Transfer statistics (stats.cpp) ----
extern int64_t tfc;                           // file characters of the transaction
extern int filcnt, filrej;                    // files handled, refused (transaction.cpp)
extern double fpfsecs;                        // timer value when the current file started
extern int xfsecs, filcps, tsecs, tfcps;
extern double fptsecs;
void fstats();                                // adds the file to the transaction totals
void fcps();                                  // the file's time and rate
void tstats();                                // the transaction's time and rate, and its summary

// ---- Packet-start recognition and autodownload (autodownload.cpp) ----
int chkspkt(const char *line);                // 1 a Send-Init, 2 an I packet, 0 neither
int zstart(int c);                            // 6 when c completes the ZMODEM start
void autodown(int c);                         // the INPUT hook: may queue a command
// Splits a server GET request into msfiles (backslash codes decoded); the count.
int fnparse(char *s);
