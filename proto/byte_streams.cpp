// Byte sources and sinks of the protocol engine.
#include "proto/protocol.h"
#include "core/logs.h"

// PENDING: sending an array comes with the byte-source issue; no array is ever set yet.
int agnbyte()
{
    debug(F100, "agnbyte not available", "", 0);
    return -1;
}

unsigned short crc16 = 0;
unsigned char *srvptr = nullptr;

// PENDING: the byte sinks come with the byte-streams issue; every write fails until then.
int putfil(char) { return -1; }
int zputfil(char) { return -1; }
int puttrm(char) { return -1; }
int putsrv(char) { return -1; }
