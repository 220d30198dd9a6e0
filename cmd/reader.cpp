// The command buffer, prompt and word reader: collects each field from the buffer or
// the keyboard with echo, editing, completion and help keys, quoting, comments,
// continuation lines and brace blocks.
#include "cmd/parser.h"

char *cmdbuf = nullptr;
char *savbuf = nullptr;
char *atmbuf = nullptr;
char *atxbuf = nullptr;
char *atybuf = nullptr;
char *filbuf = nullptr;
char cmprom[PROMPTSIZ];
char cmprxx[PROMPTSIZ];
char cmdefault[CMDEFAULTSIZ];
int atxn = 0;
char *bp = nullptr, *pp = nullptr, *np = nullptr, *cmbptr = nullptr;
int cc = 0, inword = 0, cmflgs = 0, cmfsav = 0, ungw = 0;
int crflag = 0, qmflag = 0, esflag = 0;
int brkchar = 0, swarg = 0, blocklvl = 0, linebegin = 0, pushc = 0;
int dpx = 0, echostars = 0, askflag = 0, quoting = 1, cmfldflgs = 0;
int timelimit = 0, cmdmsk = 255, psetf = 0, tt_bell = 1, keepallchars = 0;
char *lastfile = nullptr;

// PENDING: the reader is being written; every entry fails until it lands.
int cmsetup() { return -1; }
void cmini(int) {}                     // PENDING
void cmres() {}                        // PENDING
void cmsetp(const char *) {}           // PENDING
void cmsavp(char *, int) {}            // PENDING
char *cmgetp() { return cmprxx; }
void prompt(xstrfn) {}                 // PENDING
int gtword(int) { return CM_EOF; }     // PENDING
int setatm(char *, int) { return -1; } // PENDING
int addbuf(const char *) { return 0; } // PENDING
void ungword() {}                      // PENDING
void unungw() {}                       // PENDING
int pushcmd(const char *) { return -1; }   // PENDING
int pushqcmd(const char *) { return -1; }  // PENDING
char *cmpeek() { return np; }
int cmgbrk() { return brkchar; }
int cmdsquo(int x) { quoting = x; return 1; }
int cmdgquo() { return quoting; }
int cmdgetc(int) { return -1; }        // PENDING
int cmdconchk() { return 0; }          // PENDING
void cmdecho(char, int) {}             // PENDING
void cmdchardel() {}                   // PENDING
void untab(char *s) { for (; s && *s; s++) if (*s == '\t') *s = ' '; }
int test(int x, int m) { return (x & m) ? 1 : 0; }
