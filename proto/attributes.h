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
