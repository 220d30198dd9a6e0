// The attribute record of a file in transfer, shared by the protocol engine,
// the file layer and COPY.
#pragma once
#include <cstdint>

// A counted text: the length is what counts (negative in a local protection:
// the digits apply whatever system sent them).
struct attrval {
    int len;
    char *val;
};

struct fileattr {
    int64_t lengthk;     // length in kilobytes; -1 none; -2 too large
    attrval type;        // "AMJ" text, "B8" binary
    attrval date;        // "yyyymmdd hh:mm:ss"
    attrval creator;
    attrval account;
    attrval area;
    attrval password;
    int blksize;         // -1 none
    attrval access;
    attrval encoding;
    attrval disposition;
    attrval lprotect;    // octal permission digits
    attrval gprotect;    // one character: 32 plus 1 read, 2 write, 4 execute, 16 delete
    attrval systemid;    // "U1" for this system
    attrval recfm;
    attrval sysparam;
    int64_t length;      // length in bytes; -1 none; -2 too large
    attrval reply;
};

int initattr(fileattr *yy);                 // every text empty, every number -1: 0
// Sends the next attribute packet of the file (flag: the first one; xp: the source is
// not a file): 0 nothing left to send, -1 no sequence number, else spack's result.
int sattr(int xp, int flag);
// Reads a received attribute packet into yy and leaves the answer in yy->reply:
// 0 accept, -1 refuse.
int gattr(unsigned char *s, fileattr *yy);
int rsattr(unsigned char *s);               // the answer to ours: -1 refused, else 0
const char *getreason(const char *s);       // why a reply refuses, "" when it does not
void adebu(const char *f, fileattr *zz);    // the record to the debug log
