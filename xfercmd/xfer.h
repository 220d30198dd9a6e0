// Transfer commands and their logs.
#pragma once
#include <cstdint>
#include "cmd/parser.h"

extern int pktlog;    // the packet log (channel 6) is open
extern char **sndarray;   // element table of the array being sent (SEND /ARRAY), null when none

// Command handlers (each parses its own fields, returns a parser status and sets `success`).
int doxsend(int cx);     // SEND PUT CSEND MOVE MAIL RESEND REPUT MSEND MPUT MMOVE
int doxget(int cx);      // GET MGET REGET RETRIEVE RECEIVE CGET CRECEIVE
int dormt(int xx);       // one REMOTE request, by remote code
int dolog(int x);        // LOG, by log code
extern const kwentry logtab[];   // what LOG can open
extern const int nlog;
int doclslog(int x);     // CLOSE of a log or READ/WRITE file
int docd(int cx);        // CD CWD CDUP BACK LCD LCWD LCDUP QCD
int docopy();
int dodel();
int dorenam();
int dodir(int cx);       // DIRECTORY LS LDIRECTORY WDIRECTORY HDIRECTORY TOUCH
int doenable(int y, int x);
int dofile(int cx);      // FILE and its one-word forms
int dogrep();
int dobug();
int doxlate();
// Converts one file between two file character sets: 1 done, 0 failed (message shown).
int xlate(const char *fin, const char *fout, int csin, int csout);
extern char *prevdir;          // directory before the last change, where BACK goes
extern int cwdf;               // the last directory change succeeded
extern char *qzcdpath;         // SET CD PATH, null for the environment's CDPATH
extern const kwentry kcdtab[]; // KCD's symbolic directory names
extern const int nkcd;
int dotype(const char *file, int paging, int first, int count, const char *pattern, int width,
           const char *prefix, int incs, int outcs, const char *outfile, int number);

// Screen control used by CLS, SCREEN and the command reader.
int qz_cls();
int qz_cleol();
int qz_curpos(int row, int col);

int debopn(const char *name, int x);
int scanfile(const char *name, int *flag, int nscanfile);
int fileselect(const char *f, const char *sa, const char *sb, const char *sna, const char *snb,
               int64_t minsiz, int64_t maxsiz, int nbu, int nxlist, char **xlist);
void initpat();
const char *qzferror(int e);

// FILE channels.
int z_in(int channel, char *buf, int buflen, int count, int flags);
int z_out(int channel, const char *buf, int count, int flags);
int z_getmode(int channel);
int64_t z_getpos(int channel);
int z_getline(int channel);
int z_getfnum(int channel);
extern int z_error;
extern int z_maxchan;

// Per-command state reset by the command loop before every command.
extern int sndcmd, getcmd;        // the last command was of the SEND or the GET class
extern int remfile, remappd, rempipe;
extern int xfiletype, diractive, addlist;
extern int zchkid, zchkod;          // let a directory pass the read / write check
extern int g_matchdot;            // saved dot-file matching, -1 nothing saved

// Server permissions (bit 1 local user, bit 2 remote user; 0 disabled).
extern int en_asg, en_cpy, en_cwd, en_del, en_dir, en_get, en_hos, en_mkd, en_pri,
           en_ren, en_rmd, en_sen, en_spa, en_typ, en_who, en_mai, en_ena;

// Saved copies of one-shot switches (-1 nothing saved).
extern char *g_snd_move, *g_rcv_move, *g_snd_rename, *g_rcv_rename;
extern char *snd_move, *rcv_move, *snd_rename, *rcv_rename;

extern int b_save, f_save;    // transfer mode and name conversion before the last transfer command
extern int bye_active;        // a BYE is being sent
extern int cdactive;          // a CD command is being parsed
extern char *pktfil;          // packet log name

// Settings kept here for their later consumers.
extern int dir_dots;          // DIRECTORY matches dot files: -1 as SET MATCH says
int setrename();              // SET RENAME
int setdelopts();             // SET OPTIONS DELETE
int setdiropts();             // SET OPTIONS DIRECTORY
int settypopts();             // SET OPTIONS TYPE
