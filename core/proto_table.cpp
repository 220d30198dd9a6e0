// The transfer-protocol table, the control-prefix table and the system ids.
#include "core/proto_table.h"

// Rows as compiled; start-up fills in the templates.
protoent ptab[NPROTOS] = {
    {"Quenzo", 4095, 90, 0, 30, 1, 2, 1, 0, 4, {}},
    {"XMODEM", 128, 128, -1, -1, 1, -1, -1, 0, 0, {}},
    {"XMODEM-CRC", 128, 128, -1, -1, -1, -1, -1, 0, 0, {}},
    {"YMODEM", -1, -1, -1, -1, -1, -1, -1, 0, 0, {}},
    {"YMODEM-g", -1, -1, -1, -1, -1, -1, -1, 0, 0, {}},
    {"ZMODEM", -1, -1, -1, -1, 2, -1, -1, 0, 0, {}},
    {"Other", -1, -1, -1, -1, -1, -1, -1, 0, 0, {}},
};
int protocol = 0;
int prefixing = 1;

// As compiled every control byte is prefixed (the "all" level).
short ctlp[256] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
};

// PENDING: the prefixing levels and the system-id table come with their own issue.
int setprefix(int) { return -1; }
int getsysix(const char *) { return -1; }
const char *getsysid(const char *code) { return code ? code : ""; }

// PENDING: the protocol rows come with their issue; nothing is applied or kept yet.
void initproto(int, const char *, const char *, const char *, const char *, const char *,
               const char *, const char *) {}
