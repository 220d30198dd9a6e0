// Byte sources and sinks of the protocol engine.
#include "proto/protocol.h"
#include "core/logs.h"

// PENDING: sending an array comes with the byte-source issue; no array is ever set yet.
int agnbyte()
{
    debug(F100, "agnbyte not available", "", 0);
    return -1;
}
