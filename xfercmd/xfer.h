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
// REMOTE verb codes (the values of remcmd); 9, 10 and 16 have no verb.
enum {
    RM_CPY = 0, RM_CWD = 1, RM_DEL = 2, RM_DIR = 3, RM_HLP = 4, RM_HOS = 5, RM_QZ = 6,
    RM_LOGIN = 7, RM_LOGOUT = 8, RM_MSG = 11, RM_PRI = 12, RM_REN = 13, RM_SET = 14,
    RM_SPA = 15, RM_TYP = 17, RM_WHO = 18, RM_PWD = 19, RM_QUE = 20, RM_ASG = 21,
    RM_MKD = 22, RM_RMD = 23, RM_XIT = 24, RM_CDUP = 25
};
extern const kwentry remcmd[];   // REMOTE verbs
extern const int nrmt;
extern int xzcmd;                // the REMOTE verb being parsed
int dolog(int x);        // LOG, by log code
extern const kwentry logtab[];   // what LOG can open
extern const int nlog;
int doclslog(int x);     // CLOSE of a log or READ/WRITE file
// What CLOSE can close besides the logs (whose codes are those of LOG).
enum { CLS_READ = 5, CLS_WRITE = 6, CLS_CONN = 9999 };
extern const kwentry clstab[];
extern const int nclose;
int pktopn(const char *name, int disp);
int sesopn(const char *name, int disp);
int traopn(const char *name, int disp);
int diaopn(const char *name, int disp, int keep);
extern int dialog;       // the connection log is wanted
extern char *diafil;       // connection log name
int docd(int cx);        // CD CWD CDUP BACK LCD LCWD LCDUP QCD
int docopy();
int dodel();
int dorenam();
int dodir(int cx);       // DIRECTORY LS LDIRECTORY WDIRECTORY HDIRECTORY TOUCH
// ENABLE (on 1) or DISABLE (on 0) of function x for the sides in side: 1 stored or
// ignored, 0 for a guest, CM_INVALID for an unknown function, CM_FAILED after a message.
int doenable(int on, int side, int x);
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
// What a file's content is: -1 not determined, 0 7-bit text, 1 8-bit text, 2 UTF-8,
// 3 UCS-2, 4 text by name, 5 binary; flag gets the byte order or the C1 mark.
int scanfile(const char *name, int *flag, int nscanfile);
// 0 text pattern, 1 binary pattern, -2 both, -1 neither; local 0 uses built-in row os.
int matchname(const char *filename, int local, int os);
constexpr int NPATTERNS = 256, NPATROWS = 11;   // the lists in use are in settings/set.h
// Built-in rows by system type, each ending at its first empty pattern. The patterns
// are held in the rows, not pointed to, so the loader has nothing to write in them.
constexpr int NBUILTINPATS = 48, BUILTINPATLEN = 12;
extern const char txtp[NPATROWS][NBUILTINPATS][BUILTINPATLEN];
extern const char binp[NPATROWS][NBUILTINPATS][BUILTINPATLEN];
int fileselect(const char *f, const char *sa, const char *sb, const char *sna, const char *snb,
               int64_t minsiz, int64_t maxsiz, int nbu, int nxlist, char **xlist);
void initpat();
const char *qzferror(int e);   // the text of a FILE channel error code

// FILE channels of scripts. Each operation returns its result or a negative code kept
// in z_error too (qzferror gives the code's text); channels run from 0 to z_maxchan - 1.
enum { ZF_READ = 1, ZF_WRITE = 2, ZF_APPEND = 4, ZF_BINARY = 8, ZF_EOF = 64 };
int z_open(const char *name, int mode);   // the new channel's number
int z_close(int channel);
// flags 0 a line (text and a line feed), > 0 the bytes as they are, < 0 count NUL bytes;
// a negative count is the text's length. Bytes written.
int z_out(int channel, const char *buf, int count, int flags);
// flags 0 one line (its line feed dropped) of at most count bytes, else a block of count
// bytes; buflen must exceed count. Bytes read, -2 at the end of the file.
int z_in(int channel, char *buf, int buflen, int count, int flags);
int z_flush(int channel);
int z_seek(int channel, int64_t pos);     // pos -1 the end, -2 one byte before it
int64_t z_line(int channel, int64_t line);   // line -1 the end, -2 the start of the last line
int z_getmode(int channel);               // ZF_ bits with ZF_EOF, 0 not open
const char *z_getname(int channel);
int64_t z_getline(int channel);           // -13 when not known
int64_t z_getpos(int channel);
int z_getfnum(int channel);
int64_t z_count(int channel, int unit);   // unit 1 bytes, else lines
extern int z_error;
extern int z_maxchan;
extern int z_nopen;       // channels open
extern int64_t z_filcount;   // the result of the last FILE COUNT, -1 none

// Per-command state reset by the command loop before every command.
extern int sndcmd, getcmd;        // the last command was of the SEND or the GET class
extern int remfile, remappd, rempipe;
extern int xfiletype, diractive, addlist;

// The SEND list that ADD SEND-LIST builds and SEND without a file name sends.
struct filelist {
    char *fl_name;       // full name (a pattern for a group)
    int fl_mode;         // 0 text, 1 binary
    char *fl_alias;      // as-name, null for none
    filelist *fl_next;
};
extern filelist *filehead, *filetail;
extern filelist *filenext;   // the entry the transfer takes next
extern int filesinlist;
void freesendlist();         // frees every entry and empties the list
// Whether evaluating s changes it: a group's as-name must, or every file gets one name.
bool varies(const char *s);
extern int zchkid, zchkod;          // let a directory pass the read / write check
extern int g_matchdot;            // saved dot-file matching, -1 nothing saved

// Server permissions (bit 1 local user, bit 2 remote user; 0 disabled).
extern int en_asg, en_bye, en_cpy, en_cwd, en_del, en_dir, en_ena, en_fin, en_get, en_hos, en_mai,
    en_mkd, en_pri, en_que, en_ren, en_rmd, en_sen, en_set, en_spa, en_typ, en_who, en_xit;
// Keyword values of the server functions.
enum {
    EN_ALL = 0, EN_CWD = 1, EN_DIR = 2, EN_FIN = 3, EN_GET = 4, EN_HOS = 5, EN_SEN = 8, EN_SET = 9,
    EN_SPA = 10, EN_TYP = 11, EN_WHO = 12, EN_DEL = 13, EN_BYE = 14, EN_QUE = 15, EN_ASG = 16,
    EN_CPY = 17, EN_REN = 18, EN_RET = 19, EN_MAI = 20, EN_PRI = 21, EN_MKD = 22, EN_RMD = 23,
    EN_XIT = 24, EN_ENA = 25
};
extern const kwentry enatab[];   // server functions for ENABLE and DISABLE
extern const int nena;
extern const kwentry kmstab[];   // sides: both, local, remote
// 1 when function x (HOST, DELETE, RMDIR, ASSIGN, EXIT) must be refused to a peer of our
// own TCP server that has not logged in, because the user did not enable it by name.
int en_tcpguard(int x);

// Saved copies of one-shot switches (-1 nothing saved).
extern char *g_snd_move, *g_rcv_move, *g_snd_rename, *g_rcv_rename;
extern char *snd_move, *rcv_move, *snd_rename, *rcv_rename;

extern int b_save, f_save;    // transfer mode and name conversion before the last transfer command
extern int bye_active;        // a BYE is being sent
extern int cdactive;          // a CD command is being parsed
extern char *pktfil;          // packet log name

// Settings kept here for their later consumers.
extern int dir_dots;          // DIRECTORY matches dot files: -1 as SET MATCH says
extern int dir_head, dir_back;  // DIRECTORY shows its heading and summary; lists backup files
int setrename();              // SET RENAME
int setdelopts();             // SET OPTIONS DELETE
int setdiropts();             // SET OPTIONS DIRECTORY
int settypopts();             // SET OPTIONS TYPE
// SHOW OPTIONS and SHOW RENAME: the saved defaults; 0 when the user declined at the
// more prompt (the option lines count in optlines), else 1.
int showdelopts();
int showdiropts();
int showtypopts();
int shorename();
// Selection limits of the send request, and one-shot copies (send.cpp).
constexpr int DATELIMSIZ = 19;
extern char sndafter[DATELIMSIZ], sndbefore[DATELIMSIZ], sndnafter[DATELIMSIZ], sndnbefore[DATELIMSIZ];
extern int64_t sndsmaller, sndlarger;
extern int skipbup;
extern char *remdest;     // where a REMOTE command's reply goes (file or command)
// Takes an output redirection (">" or ">>" and a file, "|" and a command) off the end of
// a text field into remdest and its flags: 1, or a negative status after a message.
int remtxt(char **p);
constexpr int OPTBUFSIZ = 256;
extern int rmailf, rprintf;   // send as mail / for printing
extern char optbuf[OPTBUFSIZ];   // the mail address or the print options

// The values of one transfer command's switches, by switch code; freed with the command.
constexpr int PVMAX = 49;
struct pvent {
    char *s;      // text value
    int n;        // -1 not given; 1 or the keyword value chosen
    int64_t w;    // number value, -1 none
};
struct pvtable {
    pvent v[PVMAX];
    pvtable();
    ~pvtable();
    pvtable(const pvtable &) = delete;
    pvtable &operator=(const pvtable &) = delete;
    pvent &operator[](int i) { return v[i]; }
};
int xferfail(const char *msg);   // prints the message; CM_FAILED
// The value of an /ARRAY switch: 1 with its slot and range (-1 where not given), 0 for an
// empty name, or a negative status after "?Bad array" or "?No such array".
int xfer_arrayarg(int *slot, int *lo, int *hi);
// The range of the array in slot, defaulting to all of it, checked ("?Bad array range");
// names the array's send name after it: 0, or CM_FAILED.
int xfer_arrayrange(int slot, int *lo, int *hi);
// The next field of a transfer command's chain: a switch's code with its value rule
// checked (noarg: the message for a value where none is taken), SW_OPERAND when the
// operand came instead, or the parser's negative status. With hasval given, a switch
// whose value may be left out is the caller's to judge: *hasval says whether one follows.
constexpr int SW_OPERAND = -1000;
int xfer_nextsw(fielddesc *sw, const char *noarg, bool *hasval = nullptr);
void xfer_save();                // keeps the settings a transfer command may change, for ftreset
// Reads a switch's text value (braces removed unless keep) into e; must: an empty one
// fails with empty.
int swtext(pvent &e, const char *help, xstrfn f, bool must, const char *empty, bool keep = false);
// Fills the move-to and rename-to requests common to SEND and GET: 0, or CM_FAILED.
int xfer_moveren(int movecode, int rencode, pvtable &pv, bool wild, char **movep, char **renp);
