// Files and the thirteen numbered file channels: opening, reading, writing and
// closing channels, the bulk buffers of channels 2 and 3, and the transfer log hook.
#pragma once
#include "core/limits.h"
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>

// File channels.
enum {
    ZCTERM = 0,   // console
    ZSTDIO = 1,   // standard input and output
    ZIFILE = 2,   // transfer input file
    ZOFILE = 3,   // transfer output file
    ZDFILE = 4,   // debug log
    ZTFILE = 5,   // transaction log
    ZPFILE = 6,   // packet log
    ZSFILE = 7,   // session log
    ZSYSFN = 8,   // command pipe
    ZRFILE = 9,   // READ file
    ZWFILE = 10,  // WRITE file
    ZMFILE = 11,  // print and other output
    ZDIFIL = 12,  // dial and connection log
    ZNFILS = 13
};

constexpr int INBUFSIZE = 32768;     // channel-2 input buffer
constexpr int OBUFSIZE = 32768;      // default channel-3 output buffer

struct fileattr;   // attributes of a file in transfer (owned by the protocol engine)

// Output-file control block handed to zopeno; only the disposition acts here.
struct zfcb {
    int blksiz;       // block size
    int cs;           // file character set
    int lrecl;        // record length
    int recfm;        // record organization
    int fmt;          // record format
    int cc;           // carriage control
    int typ;          // transfer mode: 0 text, 1 binary
    int dsp;          // disposition: 1 append, else create
    const char *os;   // system-specific text (callers pass "")
    int lblopts;      // system-specific number (callers pass 0)
};
constexpr int XYFZ_A = 1;   // disposition: append
constexpr int XYFZ_B = 2;   // disposition: a new file, what has the name backed up first

// Channel table.
extern FILE *fp[ZNFILS];
extern int ispipe[ZNFILS];

// Bulk buffers of channels 2 and 3, used directly by the transfer code.
extern char *zinbuffer, *zinptr;
extern int zincnt;
extern char *zoutbuffer, *zoutptr;
extern int zoutcnt;
extern int zobufsize;
extern int zofblock, zofbuffer;

extern char fullname[QZ_MAXPATH + 1];   // full name of the file last opened on 2 or 3
extern int64_t iflen;                    // length of the transfer input file

int chkfn(int n);
int zopeni(int n, const char *name);
int zopeno(int n, const char *name, struct fileattr *attributes, struct zfcb *fcb);
// The file channel 3 made (opened new or from its start) under its own name; empty while
// it is standard output, a pipe or an append to an existing file, and after it closes.
// Only this file may be deleted as an incomplete transfer.
extern char zofmade[QZ_MAXPATH + 1];
// Deletes name only while it is the plain file channel 3 last made (another copy may have
// backed that up since and received its own under the name): 0 deleted, else -1.
int zdelmade(const char *name);
// The backup name the last opening of channel 3 moved an existing file to; empty when none.
extern char zofbak[QZ_MAXPATH + 12];
int zclose(int n);
int zchin(int n, int *c);
int zxin(int n, char *buf, int x);
int zsinl(int n, char *buf, int x);
// The bytes a read stream holds in its block buffer, filled first when it is empty:
// their count (0 at the end of the data or on an error, as getc's EOF) and, in *p,
// where they start. zbuftake(f, k) takes k of them (k at most the count). Lines are
// cut from the stream's own buffer, so that getc, fread, ungetc, ftell and fseek on
// the same stream stay exact.
size_t zbufahead(FILE *f, const char **p);
void zbuftake(FILE *f, size_t k);
int zinfill();
int zchout(int n, int c);
int zsout(int n, const char *s);
int zsoutl(int n, const char *s);
// The parts as one record in one write (after what the stream holds): 0, or -1.
int zsoutv(int n, std::initializer_list<std::string_view> parts);
int zsoutx(int n, const char *s, int x);
int zoutdump();
// Writes all of s[0..len) to fd, through partial and interrupted writes: 0, or -1.
int writeall(int fd, const char *s, size_t len);
int zfseek(int64_t offset);
[[noreturn]] void zkself();
int zbufalloc();   // makes the bulk buffers when start-up has not (0, or -1)

// Next byte of channel 2 (0..255), or a negative code of zinfill.
inline int zminchar()
{
    return (--zincnt >= 0) ? (*zinptr++ & 0xff) : zinfill();
}
// One byte into the channel-3 buffer; 0, or -1 when writing the buffer out failed.
inline int zmchout(int c)
{
    *zoutptr++ = (char)c;
    return (++zoutcnt >= zobufsize) ? zoutdump() : 0;
}
// len bytes into the channel-3 buffer, as zmchout does each: 0, or -1.
int zmchoutn(const char *s, int len);

// Service transfer log.
extern int xferlog;      // 0 off; 1 wanted; then the open descriptor
extern int iqlogopen;    // 1 while the transfer log is open
extern char *xferfile;   // its name
void doiqlog();
void iqlogrecord(int n);   // one record for channel n (2 sent, 3 received)

// ---- File names: qualification and transfer form ----------------------------------
struct zfnfp {
    int len;      // length of the full name
    char *fpath;  // the full name (the caller's buffer)
    char *fname;  // its last component, null for a directory
};
extern struct zfnfp fnfp;
extern int qz_znewn;   // number used in the last backup name
extern int maxnam;     // longest received name the converting form keeps

struct zfnfp *zfnqfp(const char *name, int size, char *buf);
void getfullname(const char *name);
void zstrip(const char *name, char **out);
const char *skipdotslash(const char *s);   // s past its leading "./" groups (and their extra slashes)
void nzltor(const char *name, char *out, int fncnv, int fnspath, int max);
void zltor(const char *name, char *out);
void nzrtol(const char *name, char *out, int fncnv, int fnrpath, int max);
void zrtol(const char *name, char *out);
char *tilde_expand(const char *name);
const char *zexpname(const char *name);   // the expansion of a leading "~", else the name
char *zhome();
char *zgtdir();
char *whoami();
int zcmpfn(const char *name1, const char *name2);
void znewn(const char *name, char **out);
// The name itself when no file has it, else the new name of znewn; made empty in one
// step that fails when another took it (then the next number is tried): 0 made (*out
// the name), -1 failure.
[[nodiscard]] int zmkfree(const char *name, char **out);
// Moves name to a new backup name, never onto a name another took meanwhile: 0 moved
// (*out the backup name), 1 name no longer exists, -1 failure.
[[nodiscard]] int zbackup(const char *name, char **out);

// ---- File operations and root-directory confinement -------------------------------
extern char qzroot[QZ_MAXPATH + 1];
extern int qzrootset;   // 0 no root; else the length of qzroot
extern int qzrooterr;   // the last confinement check failed
extern char nambuf[QZ_MAXPATH + 1];   // name last accepted by zchki

int zinroot(const char *name);
int zsetroot(const char *dir);
char *zgetroot();
int64_t zchki(const char *name);
// Opens a file for reading when it is of a kind zchki lets a read take (never a
// directory): the descriptor, -1 failure (errno), -2 not a regular file. Never waits
// in the open, also for a name swapped for a pipe after the check.
[[nodiscard]] int zopenin(const char *name);
// A stream on descriptor fd, which it then owns; null (errno kept) when fd is below 0
// or no stream can be had, fd then closed.
[[nodiscard]] FILE *zfdopen(int fd, const char *mode);
int zchko(const char *name);
int zdelet(const char *name);
int zrename(const char *oldname, const char *newname);
int zcopy(const char *source, const char *destination);
int zmkdir(const char *name);
int zrmdir(const char *name);
// zdelet and zrmdir of a name the last expansion found, reached through its levels
// below the start without following a link: a level swapped for a link since the walk
// fails (ELOOP or ENOTDIR) instead of reaching outside the tree.
int zdelfound(const char *name);
int zrmdirfound(const char *name);
// The same for reading: a descriptor open on it as a plain open for reading would
// give, or -1 (errno).
[[nodiscard]] int zopenfound(const char *name);
int zchdir(const char *dir);
int zprint(const char *options, const char *file);
int isdir(const char *name);
int islink(const char *name);
int zchkspa(const char *name, int64_t size);

// A file written whole or not at all. A new file is written beside the old one and
// renamed over it only when complete; an appended file is cut back to its old length
// when a write fails. So a save that fails leaves the old file as it was. Where no
// file can be made beside it (a device, a directory that may not be written) the file
// is written in place and a failure is still reported.
struct zwhole {
    FILE *fp = nullptr;
    int err = 0;          // the first error (an errno value), 0 while all is well
    std::string target;   // the file to replace or extend (links resolved)
    std::string temp;     // the file written beside it, empty when writing in place
    off_t keep = -1;      // the length to cut back to when appending, -1 none
    bool made = false;    // the file was not there before
    zwhole() = default;
    zwhole(const zwhole &) = delete;
    zwhole &operator=(const zwhole &) = delete;
    ~zwhole();            // a file not closed with zwclose is undone
};
// Opens the file (append non-zero: add to it): 0, or -1 with errno set.
[[nodiscard]] int zwopen(zwhole &w, const char *name, int append);
// Writes s and a newline: 0, or -1 once any write has failed.
int zwputl(zwhole &w, const char *s);
// Ends the file: 0 when all of it is in place, else -1 with errno set and the old file
// left as it was.
[[nodiscard]] int zwclose(zwhole &w);
constexpr const char *PRINTCMD = "lp";   // print command when no printer is set

// ---- Wildcard expansion -----------------------------------------------------------
constexpr int ZX_FILONLY = 1;    // regular files only
constexpr int ZX_DIRONLY = 2;    // directories only
constexpr int ZX_RECURSE = 4;    // descend into subdirectories
constexpr int ZX_MATCHDOT = 8;   // names beginning with "." may match
constexpr int ZX_NOBACKUP = 16;  // recorded only
constexpr int ZX_NOLINKS = 32;   // links to directories are not directories

extern char **mtchs;        // the result list
extern int maxnames;        // its size
extern int ssplen;          // size of the string space
extern int nxpand, fcount;  // names found; names not yet handed out
extern int numfnd;          // names stored in the running expansion, -1 after an overflow

int nzxpand(const char *pattern, int options);
int znext(char *buf);
int zxrewind();
// How much of name, a name of the last expansion, is to be reached as the system
// reaches it: the start the pattern named. Below it the walk entered no link, so a link
// there now is none of the walk's. The whole name when that cannot be told (another
// name, a walk that followed links, the shell's list).
size_t zxtrusted(const char *name);
int iswild(const char *name);
// The name with its pattern characters, commas and backslashes quoted, so that the
// expander (alone or in a braced list) matches exactly the one file of that name.
std::string wildquote(const char *name);
// A character wildquote quotes.
bool wildchar(char c);
// A name the shell passed, as the expander is to read it: quoted when a file has that
// very name, so that its pattern characters mean that file alone; else as it stands.
std::string wildliteral(const char *name);
// The name a text without pattern characters means: each backslash keeps the character
// after it, as the expander reads it.
std::string wildunquote(const char *name);
int zsetfil(int n, int type);
int initspace(char **list, int size);
int addresult(const char *name, int type);

constexpr int MSFILES = 1024;
extern char *msfiles[MSFILES];   // names of a server GET request
extern char **cmlist;            // list of file arguments
extern char *fspec;              // file specification of a transfer
extern int fspeclen;

// ---- File dates, sizes and permissions --------------------------------------------
extern int zgfs_link;     // the last zgetfs name is a symbolic link
extern int zgfs_dir;      // it is, or points to, a directory
extern time_t zgfs_mtime;
extern mode_t zgfs_mode;
extern char linkname[QZ_MAXPATH + 1];

char *zdtstr(time_t t);
time_t zstrdt(const char *text, int len);
// The moment a "yyyymmdd hh:mm:ss" text names in local time; false when it names none.
bool zmklocal(const char *text, time_t *t);
char *zlocaltime(const char *text);
char *zfcdat(const char *name);
int zsattr(struct fileattr *record);
mode_t current_umask();   // the process's umask, left as it is
int zstime(const char *name, struct fileattr *record, int mode);
int64_t zgetfs(const char *name);
// A byte total with one more file's size: it stays at the largest number rather than
// wrap to a negative one when sparse files add up past it.
int64_t addfsize(int64_t total, int64_t size);
char *zgperm(const char *name);
char *ziperm(const char *name);
int zsetperm(const char *name, int mode);
