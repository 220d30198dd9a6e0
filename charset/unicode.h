// The Unicode side of the character sets: the maps of the single-byte sets, the functions
// between their bytes and UCS-2, the Japanese conversions and the UTF-8 codec.
#pragma once
#include <cstdint>

// One single-byte set and its map into UCS-2. Entry i belongs to the byte whose
// seven-bit value is first + i (the 96 sets and code-page halves in the upper half).
struct unimap {
    int size;
    int first;
    int flags;    // 1 designatable graphic set, 2 ISO, 8 vendor code page, 16 DEC, 32 other
    int family;   // 0 none, 1 Latin, 2 Cyrillic, 3 Arabic, 4 Greek, 5 Hebrew, 6 Katakana
    // Names held in the record, not pointed to: a table of pointers is written by the
    // loader at every start, a page of these maps at a time.
    char name[40];
    char keyword[24];
    int isoir;
    char finals[8];       // designating finals, empty when none
    uint16_t map[256];    // U+FFFD where the set leaves a position undefined
};

// A set's reverse map: code point to byte, sorted by code point for a binary search.
struct urev {
    uint16_t u;
    uint8_t b;
};
struct urevmap {
    const urev *r;
    int n;
};
// The byte the reverse map gives for u, or -1.
int urevlook(const urevmap &m, unsigned u);

using uxfn = int (*)(unsigned);   // byte to UCS-2, or UCS-2 to byte (-1 none)

extern const unimap u_ascii; extern const urevmap rm_ascii;
extern const unimap u_british; extern const urevmap rm_british;
extern const unimap u_dutch; extern const urevmap rm_dutch;
extern const unimap u_finnish; extern const urevmap rm_finnish;
extern const unimap u_french; extern const urevmap rm_french;
extern const unimap u_fr_canadian; extern const urevmap rm_fr_canadian;
extern const unimap u_german; extern const urevmap rm_german;
extern const unimap u_hungarian; extern const urevmap rm_hungarian;
extern const unimap u_italian; extern const urevmap rm_italian;
extern const unimap u_icelandic; extern const urevmap rm_icelandic;
extern const unimap u_jis0201r; extern const urevmap rm_jis0201r;
extern const unimap u_jis0201k; extern const urevmap rm_jis0201k;
extern const unimap u_norwegian; extern const urevmap rm_norwegian;
extern const unimap u_danish; extern const urevmap rm_danish;
extern const unimap u_portuguese; extern const urevmap rm_portuguese;
extern const unimap u_spanish; extern const urevmap rm_spanish;
extern const unimap u_swedish; extern const urevmap rm_swedish;
extern const unimap u_swiss; extern const urevmap rm_swiss;
extern const unimap u_koi7; extern const urevmap rm_koi7;
extern const unimap u_elot927; extern const urevmap rm_elot927;
extern const unimap u_hebrew7; extern const urevmap rm_hebrew7;
extern const unimap u_apl1; extern const urevmap rm_apl1;
extern const unimap u_dectech; extern const urevmap rm_dectech;
extern const unimap u_decspec; extern const urevmap rm_decspec;
extern const unimap u_hz1500; extern const urevmap rm_hz1500;
extern const unimap u_heath19g; extern const urevmap rm_heath19g;
extern const unimap u_dgspec; extern const urevmap rm_dgspec;
extern const unimap u_dgline; extern const urevmap rm_dgline;
extern const unimap u_dgword; extern const urevmap rm_dgword;
extern const unimap u_hpline; extern const urevmap rm_hpline;
extern const unimap u_hpmath; extern const urevmap rm_hpmath;
extern const unimap u_snibrack; extern const urevmap rm_snibrack;
extern const unimap u_sniblanks; extern const urevmap rm_sniblanks;
extern const unimap u_snifacet; extern const urevmap rm_snifacet;
extern const unimap u_sniibm; extern const urevmap rm_sniibm;
extern const unimap u_snieuro; extern const urevmap rm_snieuro;
extern const unimap u_8859_1; extern const urevmap rm_8859_1;
extern const unimap u_8859_2; extern const urevmap rm_8859_2;
extern const unimap u_8859_3; extern const urevmap rm_8859_3;
extern const unimap u_8859_4; extern const urevmap rm_8859_4;
extern const unimap u_8859_5; extern const urevmap rm_8859_5;
extern const unimap u_8859_6; extern const urevmap rm_8859_6;
extern const unimap u_8859_7; extern const urevmap rm_8859_7;
extern const unimap u_8859_8; extern const urevmap rm_8859_8;
extern const unimap u_8859_9; extern const urevmap rm_8859_9;
extern const unimap u_8859_10; extern const urevmap rm_8859_10;
extern const unimap u_8859_15; extern const urevmap rm_8859_15;
extern const unimap u_apl2; extern const urevmap rm_apl2;
extern const unimap u_koi8; extern const urevmap rm_koi8;
extern const unimap u_decmcs; extern const urevmap rm_decmcs;
extern const unimap u_hproman8; extern const urevmap rm_hproman8;
extern const unimap u_dgi; extern const urevmap rm_dgi;
extern const unimap u_apl3; extern const urevmap rm_apl3;
extern const unimap u_apl4; extern const urevmap rm_apl4;
extern const unimap u_apl5; extern const urevmap rm_apl5;
extern const unimap u_koi8r; extern const urevmap rm_koi8r;
extern const unimap u_koi8u; extern const urevmap rm_koi8u;
extern const unimap u_cp437; extern const urevmap rm_cp437;
extern const unimap u_mazovia; extern const urevmap rm_mazovia;
extern const unimap u_cp850; extern const urevmap rm_cp850;
extern const unimap u_cp852; extern const urevmap rm_cp852;
extern const unimap u_cp855; extern const urevmap rm_cp855;
extern const unimap u_cp856; extern const urevmap rm_cp856;
extern const unimap u_cp857; extern const urevmap rm_cp857;
extern const unimap u_cp858; extern const urevmap rm_cp858;
extern const unimap u_cp862; extern const urevmap rm_cp862;
extern const unimap u_cp864; extern const urevmap rm_cp864;
extern const unimap u_cp866; extern const urevmap rm_cp866;
extern const unimap u_cp869; extern const urevmap rm_cp869;
extern const unimap u_cp1250; extern const urevmap rm_cp1250;
extern const unimap u_cp1251; extern const urevmap rm_cp1251;
extern const unimap u_cp1252; extern const urevmap rm_cp1252;
extern const unimap u_cp1253; extern const urevmap rm_cp1253;
extern const unimap u_cp1254; extern const urevmap rm_cp1254;
extern const unimap u_cp1255; extern const urevmap rm_cp1255;
extern const unimap u_cp1256; extern const urevmap rm_cp1256;
extern const unimap u_cp1257; extern const urevmap rm_cp1257;
extern const unimap u_cp1258; extern const urevmap rm_cp1258;
extern const unimap u_nextstep; extern const urevmap rm_nextstep;
extern const unimap u_maclatin; extern const urevmap rm_maclatin;
extern const unimap u_quickdraw; extern const urevmap rm_quickdraw;
extern const unimap u_qnxgrph; extern const urevmap rm_qnxgrph;
extern const unimap u_c0pics; extern const urevmap rm_c0pics;
extern const unimap u_transparent; extern const urevmap rm_transparent;
extern const unimap u_cp37; extern const urevmap rm_cp37;
extern const unimap u_tvig; extern const urevmap rm_tvig;
extern const unimap u_wyse_gn; extern const urevmap rm_wyse_gn;
extern const unimap u_wyse_g1; extern const urevmap rm_wyse_g1;
extern const unimap u_wyse_g2; extern const urevmap rm_wyse_g2;
extern const unimap u_wyse_g3; extern const urevmap rm_wyse_g3;
extern const unimap u_smiley; extern const urevmap rm_smiley;
extern const unimap u_c1pics; extern const urevmap rm_c1pics;

// Byte to UCS-2 of each set (never fails; U+FFFD for an undefined byte).
int ascii_u(unsigned c);
int british_u(unsigned c);
int dutch_u(unsigned c);
int finnish_u(unsigned c);
int french_u(unsigned c);
int fr_canadian_u(unsigned c);
int german_u(unsigned c);
int hungarian_u(unsigned c);
int italian_u(unsigned c);
int icelandic_u(unsigned c);
int jis0201r_u(unsigned c);
int jis0201k_u(unsigned c);
int norwegian_u(unsigned c);
int danish_u(unsigned c);
int portuguese_u(unsigned c);
int spanish_u(unsigned c);
int swedish_u(unsigned c);
int swiss_u(unsigned c);
int koi7_u(unsigned c);
int elot927_u(unsigned c);
int hebrew7_u(unsigned c);
int apl1_u(unsigned c);
int dectech_u(unsigned c);
int decspec_u(unsigned c);
int hz1500_u(unsigned c);
int heath19g_u(unsigned c);
int dgspec_u(unsigned c);
int dgline_u(unsigned c);
int dgword_u(unsigned c);
int hpline_u(unsigned c);
int hpmath_u(unsigned c);
int snibrack_u(unsigned c);
int sniblanks_u(unsigned c);
int snifacet_u(unsigned c);
int sniibm_u(unsigned c);
int snieuro_u(unsigned c);
int iso_8859_1_u(unsigned c);
int iso_8859_2_u(unsigned c);
int iso_8859_3_u(unsigned c);
int iso_8859_4_u(unsigned c);
int iso_8859_5_u(unsigned c);
int iso_8859_6_u(unsigned c);
int iso_8859_7_u(unsigned c);
int iso_8859_8_u(unsigned c);
int iso_8859_9_u(unsigned c);
int iso_8859_10_u(unsigned c);
int iso_8859_15_u(unsigned c);
int apl2_u(unsigned c);
int koi8_u(unsigned c);
int decmcs_u(unsigned c);
int hproman8_u(unsigned c);
int dgi_u(unsigned c);
int apl3_u(unsigned c);
int apl4_u(unsigned c);
int apl5_u(unsigned c);
int koi8r_u(unsigned c);
int koi8u_u(unsigned c);
int cp437_u(unsigned c);
int mazovia_u(unsigned c);
int cp850_u(unsigned c);
int cp852_u(unsigned c);
int cp855_u(unsigned c);
int cp856_u(unsigned c);
int cp857_u(unsigned c);
int cp858_u(unsigned c);
int cp862_u(unsigned c);
int cp864_u(unsigned c);
int cp866_u(unsigned c);
int cp869_u(unsigned c);
int cp1250_u(unsigned c);
int cp1251_u(unsigned c);
int cp1252_u(unsigned c);
int cp1253_u(unsigned c);
int cp1254_u(unsigned c);
int cp1255_u(unsigned c);
int cp1256_u(unsigned c);
int cp1257_u(unsigned c);
int cp1258_u(unsigned c);
int nextstep_u(unsigned c);
int maclatin_u(unsigned c);
int quickdraw_u(unsigned c);
int qnxgrph_u(unsigned c);
int c0pics_u(unsigned c);
int ident_u(unsigned c);
int cp37_u(unsigned c);
int tvig_u(unsigned c);
int wyse_gn_u(unsigned c);
int wyse_g1_u(unsigned c);
int wyse_g2_u(unsigned c);
int wyse_g3_u(unsigned c);
int smiley_u(unsigned c);
int c1pics_u(unsigned c);

// UCS-2 to a byte of each set: 0-255, or -1 when the set lacks the character (the Windows
// code pages and EBCDIC give 0x3F, the PC code pages 0x13 instead).
int tx_punc(unsigned c);
int tx_usascii(unsigned c);
int tx_ident(unsigned c);
int tx_cpsub(unsigned c);
unsigned tx_usub(unsigned c);     // private-use terminal-font code points to standard ones
unsigned tx_hslsub(unsigned c);   // scan lines to the box-drawing horizontal
int tx_smiley(unsigned c);
int tx_british(unsigned c);
int tx_danish(unsigned c);
int tx_dutch(unsigned c);
int tx_finnish(unsigned c);
int tx_french(unsigned c);
int tx_fr_canadian(unsigned c);
int tx_german(unsigned c);
int tx_hungarian(unsigned c);
int tx_icelandic(unsigned c);
int tx_italian(unsigned c);
int tx_jis0201r(unsigned c);
int tx_jis0201k(unsigned c);
int tx_portuguese(unsigned c);
int tx_spanish(unsigned c);
int tx_swedish(unsigned c);
int tx_swiss(unsigned c);
int tx_koi7(unsigned c);
int tx_hebrew7(unsigned c);
int tx_apl1(unsigned c);
int tx_elot927(unsigned c);
int tx_8859_2(unsigned c);
int tx_8859_3(unsigned c);
int tx_8859_4(unsigned c);
int tx_8859_5(unsigned c);
int tx_8859_6(unsigned c);
int tx_8859_7(unsigned c);
int tx_8859_8(unsigned c);
int tx_8859_9(unsigned c);
int tx_8859_10(unsigned c);
int tx_8859_15(unsigned c);
int tx_dgi(unsigned c);
int tx_hproman8(unsigned c);
int tx_apl2(unsigned c);
int tx_apl3(unsigned c);
int tx_apl4(unsigned c);
int tx_apl5(unsigned c);
int tx_koi8(unsigned c);
int tx_koi8r(unsigned c);
int tx_koi8u(unsigned c);
int tx_decmcs(unsigned c);
int tx_nextstep(unsigned c);
int tx_maclatin(unsigned c);
int tx_quickdraw(unsigned c);
int tx_cp437(unsigned c);
int tx_cp850(unsigned c);
int tx_cp852(unsigned c);
int tx_cp855(unsigned c);
int tx_cp856(unsigned c);
int tx_cp857(unsigned c);
int tx_cp858(unsigned c);
int tx_cp862(unsigned c);
int tx_cp864(unsigned c);
int tx_cp866(unsigned c);
int tx_cp869(unsigned c);
int tx_mazovia(unsigned c);
int tx_cp1250(unsigned c);
int tx_cp1251(unsigned c);
int tx_cp1252(unsigned c);
int tx_cp1253(unsigned c);
int tx_cp1254(unsigned c);
int tx_cp1255(unsigned c);
int tx_cp1256(unsigned c);
int tx_cp1257(unsigned c);
int tx_cp1258(unsigned c);
int tx_cp37(unsigned c);

// The set-number index (0-111; 111 ends it).
constexpr int MAXTXSETS = 112;
extern const unimap *const txrinfo[MAXTXSETS];
extern const uxfn xl_u[MAXTXSETS];
extern const uxfn xl_tx[MAXTXSETS];
int cs_is_nrc(int n);
int cs_is_std(int n);
int cs_size(int n);

// ---------------------------------------------------------------- UTF-8

// Feeds one byte: > 0 continuation bytes still needed, 0 complete (*out the value),
// negative an error (*out the value delivered with it).
int utf8_to_ucs2(unsigned c, uint16_t **out);
// Encodes v; *out points at the 1-3 bytes (NUL-terminated); returns their count.
int ucs2_to_utf8(uint16_t v, unsigned char **out);
void utf8_reset();   // drops a sequence left open
extern int utf8_pending;   // continuation bytes the decoder still expects (0 idle)
int b_to_u(unsigned c, unsigned char *buf, int size, int setsize);
// Feeds one byte from a UTF-8 host: the byte of the set in xuf; -1 the character goes
// on; -2 a line or paragraph separator (the caller writes CR LF); -9 a sequence cut
// short by a byte below 0x80: the caller writes "?" and then u_to_b2().
int u_to_b(unsigned c);
int u_to_b2();   // the byte that cut the sequence, after a -9 of u_to_b

// ---------------------------------------------------------------- Japanese

extern const uint16_t sju_8140[7869];
extern const uint16_t sju_e040[2661];
extern const uint16_t usj_0391[57];
extern const uint16_t usj_0401[81];
extern const uint16_t usj_3000[256];
extern const uint16_t usj_4e00[20904];
extern const uint16_t usj_ff00[160];
extern const uint16_t usj_sym[][2];   // U+2010-U+2FFF, sorted pairs (code point, Shift-JIS)
extern const int nusj_sym;

uint16_t sj_to_eu(uint16_t sj);   // 0xFFFF when sj is no Shift-JIS code
uint16_t eu_to_sj(uint16_t eu);
uint16_t sj_to_un(uint16_t sj);   // U+FFFD when undefined
uint16_t un_to_sj(uint16_t un);   // 0xFFFD when none
void j7init();
int getj7();                      // next EUC-JP byte of the JIS7 reader, or the source's code
extern int (*j7source)();         // where the JIS7 reader takes its bytes
void zkanjf();
int zkanji(int (*source)());
void xkanjf();
int xkanji(int c, int (*sink)(char));
