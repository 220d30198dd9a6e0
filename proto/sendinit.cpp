// Send-Init parameters: building this side's parameter string and settling
// the peer's, and the negotiated values they leave.
#include "proto/protocol.h"

int rpsiz = 4095, urpsiz = 4095;
int spsiz = 90, spsizr = 90, spsizf = 0, spmax = 90, lastspmax = 90;
int slostart = 1;
int rtimo = 8, pkttim = 15, timef = 0, timint = 8;
int mypadn = 0, mypadc = 0, npad = 0, padch = 0;
unsigned char padbuf[PADBUFSIZ];
int eol = 13, seol = 13;
int myctlq = '#', ctlq = '#';
int sq = 'Y', rq = 0, rqf = -1, ebq = '&', ebqflg = 0, ebqsent = 0, q8flag = 0;
int bctr = 3, bctu = 1, bctl = 1;
int rptena = 1, myrptq = '~', rptq = '~', rptflg = 0;
int atcapb = 8, atcapr = 1, atcapu = 0;
int lpcapb = 2, lpcapr = 1, lpcapu = 0;
int swcapb = 4, swcapr = 1, swcapu = 0;
int rscapb = 16, rscapr = 1, rscapu = 0;
int lscapb = 32, lscapr = 1, lscapu = 0;
int capas = 10;
int wslotr = 30, wslotn = 1, maxtry = 10;
int streamrq = 2, clearrq = 2, reliable = 2;
int streamok = 0, streamed = 0, streaming = 0, urclear = 0, cleared = 0;
int whatru = 0, whatru2 = 0;
char whoareu[SYSIDSIZ];
char qzsysid[SYSIDSIZ] = "U1";
int sysindex = -1;
int wearealike = 0;
int rprmlen = -1, sprmlen = -1;
char myinit[MYINITSIZ];
int xfermode = 0;
int fnrpath = 4, autopath = 0;
