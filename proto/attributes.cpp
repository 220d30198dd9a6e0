// File attributes of the transfer and the switches that govern them.
#include "proto/attributes.h"
#include "proto/protocol.h"

int atlpri = 1, atlpro = 1, atgpri = 1, atgpro = 1;

// PENDING: attribute packets come with the attributes issue; none are sent or read yet.
int initattr(fileattr *) { return 0; }
int sattr(int, int) { return -1; }
int gattr(unsigned char *, fileattr *) { return -1; }
int rsattr(unsigned char *) { return -1; }
const char *getreason(const char *) { return "unknown"; }
