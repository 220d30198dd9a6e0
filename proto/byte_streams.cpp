// Byte sources and sinks of the protocol engine.
#include "proto/protocol.h"
#include "core/logs.h"

// PENDING: sending an array comes with the byte-source issue; no array is ever set yet.
int agnbyte()
{
    debug(F100, "agnbyte not available", "", 0);
    return -1;
}

// PENDING: the decoder's push-back comes with the data-field decoding; until then the
// second character of a receive-side transliteration is dropped.
int zdstuff(int) { return -1; }
