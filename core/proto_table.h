// The transfer-protocol table, the control-prefix table and the system ids,
// shared by the protocol engine and the settings commands.
#pragma once

// One row of the transfer-protocol table; a setting of -1 leaves it alone.
struct protoent {
    const char *p_name;
    int rcv_pktlen;      // -> urpsiz
    int snd_pktlen;      // -> spsiz
    int snd_forced;      // -> spsizf
    int win_slots;       // -> wslotr
    int prefix_level;    // -> prefixing
    int collision;       // -> fncact
    int name_conv;       // -> fncnv
    int snd_path;        // -> fnspath
    int rcv_path;        // -> fnrpath
    char *templates[7];  // host binary, host text, host server, send binary, send text,
                         // receive binary, receive text
};
constexpr int NPROTOS = 7;
extern protoent ptab[NPROTOS];
extern int protocol;       // the row in force
extern int prefixing;      // control-prefixing level: 0 all, 1 cautious, 2 minimal, 3 none
extern short ctlp[256];    // 1: the byte is sent prefixed at the current level

int setprefix(int level);
int getsysix(const char *code);
const char *getsysid(const char *code);

void initproto(int p, const char *hb, const char *ht, const char *hs, const char *sb,
               const char *st, const char *rb, const char *rt);
