// The transfer-protocol table, the control-prefix table and the system ids,
// shared by the protocol engine and the settings commands.
#pragma once
#include <string>

// One row of the transfer-protocol table; a setting of -1 leaves it alone.
struct protoent {
    const char *proto_name;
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

// One system id row: the code sent in the Send-Init packet, its name, and how its
// file names are built.
struct sysident {
    const char *code;
    const char *name;
    short hierarchical;   // directories nest
    short dirsep;         // directory separator, 0 none
};
constexpr int NSYSIDS = 21;
extern const sysident sysidlist[NSYSIDS];

int setprefix(int level);
// A command from a row's template: each "%s" becomes the file name quoted as one
// shell word, so no name can add to the command. Length, or -1 when it does not fit.
int ptmplcmd(char *buf, int n, const char *tmpl, const char *name);
// The same with each "%s" replaced by words, shell words already quoted (nothing when
// empty), put so that quotes the template opens before it leave them as they are.
int ptmplwords(char *buf, int n, const char *tmpl, const std::string &words);
int getsysix(const char *code);
const char *getsysid(const char *code);

// Makes p the protocol in force, applies its row's settings and keeps the seven
// command templates (host binary, host text, host server, send binary, send text,
// receive binary, receive text; an empty one counts as none).
// Makes p the protocol in force with its row's settings (a transfer's /PROTOCOL).
void useproto(int p);
void initproto(int p, const char *hb, const char *ht, const char *hs, const char *sb,
               const char *st, const char *rb, const char *rt);
