// Character sets as the rest of the program sees them: the catalogue of transfer and file
// sets, the translation in force, the byte translators and the translating byte streams.
#pragma once
#include <cstdint>
#include "cmd/parser.h"

constexpr int MAXTCSETS = 11;   // transfer character sets, codes 0-10
constexpr int MAXFCSETS = 50;   // file character sets, codes 0-49

// Transfer-set codes.
enum {
    TC_TRANSP = 0, TC_USASCII = 1, TC_1LATIN = 2, TC_2LATIN = 3, TC_CYRILL = 4, TC_JEUC = 5,
    TC_HEBREW = 6, TC_GREEK = 7, TC_9LATIN = 8, TC_UCS2 = 9, TC_UTF8 = 10
};
// File-set codes that other code tests by number.
enum {
    FC_USASCII = 0, FC_1LATIN = 14, FC_2LATIN = 15, FC_DECMCS = 16, FC_CYRILL = 24, FC_JIS7 = 28,
    FC_SHJIS = 29, FC_JEUC = 30, FC_JDEC = 31, FC_HEBREW = 33, FC_GREEK = 36, FC_9LATIN = 38,
    FC_UCS2 = 45, FC_UTF8 = 46, FC_KOI8R = 47, FC_KOI8U = 48, FC_CP1252 = 49,
    FC_TRANSP = 254   // "transparent" where a file-set code is expected
};
// Set families.
enum { AL_UNIC = 0, AL_ROMAN = 1, AL_CYRIL = 2, AL_GREEK = 4, AL_HEBREW = 5, AL_JAPAN = 7, AL_TRANSP = 999 };

// One character set of the catalogue.
struct csinfo {
    const char *name;
    int size;
    int code;
    const char *designator;   // ISO registration (transfer sets only)
    int family;
    const char *keyword;
};
extern const csinfo tcsinfo[MAXTCSETS + 1];
extern const csinfo fcsinfo[MAXFCSETS + 1];

// Keyword tables (values are set codes, or language identifiers for lngtab).
extern const kwentry tcstab[];   // transfer character sets
extern const int ntcs;
extern const kwentry fcstab[];   // file character sets
extern const int nfilc;
extern const kwentry ttcstab[];  // terminal character sets (file-set codes, 254 transparent)
extern const int ntermc;
extern const kwentry lngtab[];
extern const int nlng;

// One language and its default sets.
struct langinfo {
    int id;
    int fc;
    int tc;
    const char *description;
};
extern const langinfo langs[];
extern const int nlangs;
extern const int cseqtab[MAXTCSETS];   // file set of the same repertoire, -1 none

extern int afcset[MAXFCSETS];    // transfer set associated with each file set, -1 none
extern int axcset[MAXTCSETS];    // file set associated with each transfer set, -1 none

// Settings every translation reads.
extern int tcharset;    // current transfer set
extern int fcharset;    // current file set
extern int tcsl, tcsr;  // local and remote terminal sets (kept by the terminal session)
extern int tcs_transp;  // the terminal character set is transparent
extern int language;    // index into langs
extern int xlatype;     // translation in force: 0 none, 1 byte, 2 Japanese, 3 Unicode
extern int xfrxla;      // text transfers are translated
extern int ucsbom;      // a byte-order mark goes before UCS-2 output
extern int ucsorder;    // byte order of UCS-2 output: 0 big-endian, 1 little-endian
extern int fileorder;   // byte order of UCS-2 input without a mark
extern int dcset8, dcset7;   // file sets of files classified as 8-bit and 7-bit text
extern int csetsinited;
void initcsets();

// ---- Translation selection ----
using xlbyte = int (*)(int);   // one byte (0-255) to one byte
using uxfn_t = int (*)(unsigned);
extern xlbyte sx, rx;          // send and receive byte translators, null passes bytes
extern uxfn_t xfu, xuf, xtu, xut;   // file set to and from UCS-2, transfer set to and from UCS-2
extern xlbyte xls[MAXTCSETS][MAXFCSETS];   // send matrix [transfer set][file set]
extern xlbyte xlr[MAXTCSETS][MAXFCSETS];   // receive matrix
extern const int nxls, nxlr;
extern const uxfn_t xl_fcu[MAXFCSETS], xl_ufc[MAXFCSETS];
extern const uxfn_t xl_tcu[MAXTCSETS], xl_utc[MAXTCSETS];
void setxlatype(int tcs, int fcs);
void initxlate(int csin, int csout);

// ---- The translating byte streams ----
using bytesource = int (*)();
using bytesink = int (*)(char);
// Next byte of the text read from source (null: the SEND array or channel 2) in the output
// form outcs (file-set codes both); negative: end (-1), an unproducible character (-2), or
// the source's own code.
int xgnbyte(int outcs, int incs, bytesource source);
// Takes one byte of the input form incs (a transfer-set code) and writes what completes in
// the file set outcs through sink (null: standard output). Bytes written, or negative.
int xpnbyte(int c, int incs, int outcs, bytesink sink);
// Converts the open input file (channel 2, file set csin) into file set csout in the
// channel-3 buffer, as xgnbyte and xpnbyte chained after initxlate do, for the common
// pairs of sets: 1 done, 0 not such a pair (nothing read: use the streams), -1 a write
// failed, -2 stop() asked to stop, -3 the input failed.
int xconvert(int csin, int csout, int (*stop)());
