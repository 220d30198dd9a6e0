// Byte-to-UCS-2 functions of the single-byte sets and the index of sets by set number.
#include "charset/unicode.h"

// A national seven-bit set: eight-bit bytes are no characters of it.
static inline int rep7(const unimap &m, unsigned c)
{
    // A negative int from a signed char is still right after this mask: -28 becomes 0xE4. The
    // comparisons below can then work on plain unsigned values from 0 to 255.
    c &= 0xff;
    // 0x3f is the question mark. It is returned as an ordinary character, so a caller cannot tell
    // a refused byte from a real '?'.
    if (c & 0x80)
        return 0x3f;
    // The table covers the codes from first to first + size - 1, and map[0] belongs to code first.
    // With first 33 and size 94, byte 0x41 (65) passes 33 <= 65 < 127 and reads map[32].
    if (c >= unsigned(m.first) && c < unsigned(m.first + m.size))
        return m.map[c - m.first];
    // Codes outside the table keep their ASCII value, which is how controls, and space in a
    // 94-character set, come through unchanged.
    return int(c);
}

// An ISO 96-character set: C1 controls stand for themselves, the left half repeats the right.
static inline int iso96(const unimap &m, unsigned c)
{
    // The mask must come first, because the C1 test compares against byte values and wider or
    // negative input would slip past it.
    c &= 0xff;
    // C1 controls have to leave here. After the seven-bit mask below, 0x85 would become 0x05 and
    // turn into a different control.
    if (c >= 0x80 && c <= 0x9f)
        return int(c);
    // Dropping the top bit makes both halves use one table. With first 32 and size 96, byte 0xE9
    // gives i = 0x69 (105) and reads map[73], and byte 0x69 reads the same entry.
    unsigned i = c & 0x7f;
    if (i >= unsigned(m.first) && i < unsigned(m.first + m.size))
        return m.map[i - m.first];
    // The result is the masked value, not the byte passed in: with a table that starts at 33, byte
    // 0xA0 comes back as 0x20.
    return int(i);
}

// A set indexed by the seven-bit value of the byte.
static inline int idx7(const unimap &m, unsigned c)
{
    // Unlike iso96, there is no exception for 0x80 to 0x9F, so 0x85 and 0x05 give the same answer.
    // The caller has to know which half of the set the byte came from.
    unsigned i = c & 0x7f;
    if (i >= unsigned(m.first) && i < unsigned(m.first + m.size))
        return m.map[i - m.first];
    // This is reached when the table does not span all 128 codes. What comes back is the seven-bit
    // index, so the high bit of the input is lost here too.
    return int(i);
}

// The wrappers bind one table each to a shared signature, so that they can stand as uxfn entries
// in xl_u. Which helper a wrapper calls fixes how it treats eight-bit bytes; from here to koi7_u
// they become '?'.
int ascii_u(unsigned c) { return rep7(u_ascii, c); }
int british_u(unsigned c) { return rep7(u_british, c); }
int dutch_u(unsigned c) { return rep7(u_dutch, c); }
int finnish_u(unsigned c) { return rep7(u_finnish, c); }
int french_u(unsigned c) { return rep7(u_french, c); }
int fr_canadian_u(unsigned c) { return rep7(u_fr_canadian, c); }
int german_u(unsigned c) { return rep7(u_german, c); }
int hungarian_u(unsigned c) { return rep7(u_hungarian, c); }
int italian_u(unsigned c) { return rep7(u_italian, c); }
int icelandic_u(unsigned c) { return rep7(u_icelandic, c); }
int jis0201r_u(unsigned c) { return rep7(u_jis0201r, c); }
int jis0201k_u(unsigned c) { return rep7(u_jis0201k, c); }
int norwegian_u(unsigned c) { return rep7(u_norwegian, c); }
int danish_u(unsigned c) { return rep7(u_danish, c); }
int portuguese_u(unsigned c) { return rep7(u_portuguese, c); }
int spanish_u(unsigned c) { return rep7(u_spanish, c); }
int swedish_u(unsigned c) { return rep7(u_swedish, c); }
int swiss_u(unsigned c) { return rep7(u_swiss, c); }
int apl1_u(unsigned c) { return rep7(u_apl1, c); }
int koi7_u(unsigned c) { return rep7(u_koi7, c); }
// From here to hproman8_u, C1 controls pass through and the two halves share a table. Moving a set
// from this group to the idx7 group would change its answers for 0x80 to 0x9F.
int iso_8859_1_u(unsigned c) { return iso96(u_8859_1, c); }
int iso_8859_2_u(unsigned c) { return iso96(u_8859_2, c); }
int iso_8859_3_u(unsigned c) { return iso96(u_8859_3, c); }
int iso_8859_4_u(unsigned c) { return iso96(u_8859_4, c); }
int iso_8859_5_u(unsigned c) { return iso96(u_8859_5, c); }
int iso_8859_6_u(unsigned c) { return iso96(u_8859_6, c); }
int iso_8859_7_u(unsigned c) { return iso96(u_8859_7, c); }
int iso_8859_8_u(unsigned c) { return iso96(u_8859_8, c); }
int iso_8859_9_u(unsigned c) { return iso96(u_8859_9, c); }
int iso_8859_10_u(unsigned c) { return iso96(u_8859_10, c); }
int iso_8859_15_u(unsigned c) { return iso96(u_8859_15, c); }
int koi8_u(unsigned c) { return iso96(u_koi8, c); }
int apl2_u(unsigned c) { return iso96(u_apl2, c); }
int decmcs_u(unsigned c) { return iso96(u_decmcs, c); }
int dgi_u(unsigned c) { return iso96(u_dgi, c); }
int hproman8_u(unsigned c) { return iso96(u_hproman8, c); }
// From here to c1pics_u the top bit is ignored altogether, so these functions never report a byte
// as invalid.
int hebrew7_u(unsigned c) { return idx7(u_hebrew7, c); }
int elot927_u(unsigned c) { return idx7(u_elot927, c); }
int koi8r_u(unsigned c) { return idx7(u_koi8r, c); }
int koi8u_u(unsigned c) { return idx7(u_koi8u, c); }
int apl3_u(unsigned c) { return idx7(u_apl3, c); }
int apl4_u(unsigned c) { return idx7(u_apl4, c); }
int apl5_u(unsigned c) { return idx7(u_apl5, c); }
int nextstep_u(unsigned c) { return idx7(u_nextstep, c); }
int cp437_u(unsigned c) { return idx7(u_cp437, c); }
int mazovia_u(unsigned c) { return idx7(u_mazovia, c); }
int cp850_u(unsigned c) { return idx7(u_cp850, c); }
int cp852_u(unsigned c) { return idx7(u_cp852, c); }
int cp855_u(unsigned c) { return idx7(u_cp855, c); }
int cp856_u(unsigned c) { return idx7(u_cp856, c); }
int cp857_u(unsigned c) { return idx7(u_cp857, c); }
int cp858_u(unsigned c) { return idx7(u_cp858, c); }
int cp862_u(unsigned c) { return idx7(u_cp862, c); }
int cp864_u(unsigned c) { return idx7(u_cp864, c); }
int cp866_u(unsigned c) { return idx7(u_cp866, c); }
int cp869_u(unsigned c) { return idx7(u_cp869, c); }
int cp1250_u(unsigned c) { return idx7(u_cp1250, c); }
int cp1251_u(unsigned c) { return idx7(u_cp1251, c); }
int cp1252_u(unsigned c) { return idx7(u_cp1252, c); }
int cp1253_u(unsigned c) { return idx7(u_cp1253, c); }
int cp1254_u(unsigned c) { return idx7(u_cp1254, c); }
int cp1255_u(unsigned c) { return idx7(u_cp1255, c); }
int cp1256_u(unsigned c) { return idx7(u_cp1256, c); }
int cp1257_u(unsigned c) { return idx7(u_cp1257, c); }
int cp1258_u(unsigned c) { return idx7(u_cp1258, c); }
int maclatin_u(unsigned c) { return idx7(u_maclatin, c); }
int quickdraw_u(unsigned c) { return idx7(u_quickdraw, c); }
int decspec_u(unsigned c) { return idx7(u_decspec, c); }
int dectech_u(unsigned c) { return idx7(u_dectech, c); }
int dgspec_u(unsigned c) { return idx7(u_dgspec, c); }
int dgline_u(unsigned c) { return idx7(u_dgline, c); }
int dgword_u(unsigned c) { return idx7(u_dgword, c); }
int hpline_u(unsigned c) { return idx7(u_hpline, c); }
int hpmath_u(unsigned c) { return idx7(u_hpmath, c); }
int qnxgrph_u(unsigned c) { return idx7(u_qnxgrph, c); }
int hz1500_u(unsigned c) { return idx7(u_hz1500, c); }
int heath19g_u(unsigned c) { return idx7(u_heath19g, c); }
int sniblanks_u(unsigned c) { return idx7(u_sniblanks, c); }
int snibrack_u(unsigned c) { return idx7(u_snibrack, c); }
int snifacet_u(unsigned c) { return idx7(u_snifacet, c); }
int sniibm_u(unsigned c) { return idx7(u_sniibm, c); }
int snieuro_u(unsigned c) { return idx7(u_snieuro, c); }
int tvig_u(unsigned c) { return idx7(u_tvig, c); }
int wyse_gn_u(unsigned c) { return idx7(u_wyse_gn, c); }
int wyse_g1_u(unsigned c) { return idx7(u_wyse_g1, c); }
int wyse_g2_u(unsigned c) { return idx7(u_wyse_g2, c); }
int wyse_g3_u(unsigned c) { return idx7(u_wyse_g3, c); }
int smiley_u(unsigned c) { return idx7(u_smiley, c); }
int c0pics_u(unsigned c) { return idx7(u_c0pics, c); }
int c1pics_u(unsigned c) { return idx7(u_c1pics, c); }
// Here the whole eight-bit value is the index, and first and size are not consulted. The map
// therefore has to start at code 0 and hold 256 entries.
int cp37_u(unsigned c) { return u_cp37.map[c & 0xff]; }
// No table is involved: the byte value is itself the code, which suits the transparent entry in
// xl_u.
int ident_u(unsigned c) { return int(c & 0xff); }

// The index is the set number, and xl_u and xl_tx use the same numbering, so an insertion or
// removal has to be made at the same place in all three arrays. A null entry means that no table
// belongs to that number, as at 3 and 4. One table may serve several numbers: u_danish stands at 5
// and 17, u_8859_1 at 23 and 82.
const unimap *const txrinfo[MAXTXSETS] = {
    &u_ascii,
    &u_british,
    &u_fr_canadian,
    nullptr,
    nullptr,
    &u_danish,
    &u_dutch,
    &u_finnish,
    &u_french,
    &u_german,
    &u_hebrew7,
    &u_hungarian,
    &u_icelandic,
    &u_italian,
    &u_jis0201r,
    &u_jis0201k,
    &u_koi7,
    &u_danish,
    &u_portuguese,
    &u_spanish,
    &u_swedish,
    nullptr,
    &u_swiss,
    &u_8859_1,
    &u_8859_2,
    &u_8859_3,
    &u_8859_4,
    &u_8859_5,
    &u_8859_6,
    &u_8859_7,
    &u_8859_8,
    &u_8859_9,
    &u_8859_10,
    &u_koi8,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    &u_decmcs,
    &u_nextstep,
    &u_dgi,
    &u_maclatin,
    &u_hproman8,
    &u_cp437,
    &u_cp850,
    &u_cp852,
    &u_cp857,
    &u_cp862,
    &u_cp864,
    &u_cp866,
    &u_cp869,
    &u_decspec,
    &u_dectech,
    &u_c0pics,
    &u_c1pics,
    &u_smiley,
    &u_heath19g,
    &u_tvig,
    &u_wyse_gn,
    &u_wyse_g1,
    &u_wyse_g2,
    &u_wyse_g3,
    &u_elot927,
    &u_dgspec,
    &u_dgline,
    &u_dgword,
    &u_hpline,
    &u_hpmath,
    &u_qnxgrph,
    &u_snibrack,
    &u_snieuro,
    &u_snifacet,
    &u_sniibm,
    &u_sniblanks,
    &u_cp1252,
    &u_cp1250,
    &u_cp1251,
    &u_cp1253,
    &u_cp1254,
    &u_cp1257,
    &u_cp856,
    &u_cp855,
    &u_8859_1,
    &u_8859_2,
    &u_8859_3,
    &u_8859_4,
    &u_8859_5,
    &u_8859_6,
    &u_8859_7,
    &u_8859_8,
    &u_8859_9,
    &u_hproman8,
    &u_cp858,
    &u_8859_15,
    &u_8859_15,
    &u_8859_7,
    &u_quickdraw,
    &u_cp37,
    &u_cp1255,
    &u_cp1256,
    &u_cp1258,
    &u_mazovia,
    &u_transparent,
    &u_hz1500,
    &u_koi8r,
    &u_koi8u,
    &u_apl1,
    &u_apl2,
    &u_apl3,
    &u_apl4,
    &u_apl5,
    nullptr};
// Entry n has to match txrinfo[n]. It is null in the same places, so a caller must test the
// pointer before calling through it. At 102 the table is u_transparent and the function is
// ident_u, which does not read that table.
const uxfn xl_u[MAXTXSETS] = {
    ascii_u,
    british_u,
    fr_canadian_u,
    nullptr,
    nullptr,
    danish_u,
    dutch_u,
    finnish_u,
    french_u,
    german_u,
    hebrew7_u,
    hungarian_u,
    icelandic_u,
    italian_u,
    jis0201r_u,
    jis0201k_u,
    koi7_u,
    danish_u,
    portuguese_u,
    spanish_u,
    swedish_u,
    nullptr,
    swiss_u,
    iso_8859_1_u,
    iso_8859_2_u,
    iso_8859_3_u,
    iso_8859_4_u,
    iso_8859_5_u,
    iso_8859_6_u,
    iso_8859_7_u,
    iso_8859_8_u,
    iso_8859_9_u,
    iso_8859_10_u,
    koi8_u,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    decmcs_u,
    nextstep_u,
    dgi_u,
    maclatin_u,
    hproman8_u,
    cp437_u,
    cp850_u,
    cp852_u,
    cp857_u,
    cp862_u,
    cp864_u,
    cp866_u,
    cp869_u,
    decspec_u,
    dectech_u,
    c0pics_u,
    c1pics_u,
    smiley_u,
    heath19g_u,
    tvig_u,
    wyse_gn_u,
    wyse_g1_u,
    wyse_g2_u,
    wyse_g3_u,
    elot927_u,
    dgspec_u,
    dgline_u,
    dgword_u,
    hpline_u,
    hpmath_u,
    qnxgrph_u,
    snibrack_u,
    snieuro_u,
    snifacet_u,
    sniibm_u,
    sniblanks_u,
    cp1252_u,
    cp1250_u,
    cp1251_u,
    cp1253_u,
    cp1254_u,
    cp1257_u,
    cp856_u,
    cp855_u,
    iso_8859_1_u,
    iso_8859_2_u,
    iso_8859_3_u,
    iso_8859_4_u,
    iso_8859_5_u,
    iso_8859_6_u,
    iso_8859_7_u,
    iso_8859_8_u,
    iso_8859_9_u,
    hproman8_u,
    cp858_u,
    iso_8859_15_u,
    iso_8859_15_u,
    iso_8859_7_u,
    quickdraw_u,
    cp37_u,
    cp1255_u,
    cp1256_u,
    cp1258_u,
    mazovia_u,
    ident_u,
    hz1500_u,
    koi8r_u,
    koi8u_u,
    apl1_u,
    apl2_u,
    apl3_u,
    apl4_u,
    apl5_u,
    nullptr};
// A null here does not mean that the set number is unknown. Number 51 has u_decspec in txrinfo and
// decspec_u in xl_u but no function here, and the same holds for 52 to 61, 63 to 73 and 103. A
// test of xl_u is therefore no substitute for a test of this array. Both numbers of Latin-1, 23
// and 82, use tx_ident.
const uxfn xl_tx[MAXTXSETS] = {
    tx_usascii,
    tx_british,
    tx_fr_canadian,
    nullptr,
    nullptr,
    tx_danish,
    tx_dutch,
    tx_finnish,
    tx_french,
    tx_german,
    tx_hebrew7,
    tx_hungarian,
    tx_icelandic,
    tx_italian,
    tx_jis0201r,
    tx_jis0201k,
    tx_koi7,
    tx_danish,
    tx_portuguese,
    tx_spanish,
    tx_swedish,
    nullptr,
    tx_swiss,
    tx_ident,
    tx_8859_2,
    tx_8859_3,
    tx_8859_4,
    tx_8859_5,
    tx_8859_6,
    tx_8859_7,
    tx_8859_8,
    tx_8859_9,
    tx_8859_10,
    tx_koi8,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    tx_decmcs,
    tx_nextstep,
    tx_dgi,
    tx_maclatin,
    tx_hproman8,
    tx_cp437,
    tx_cp850,
    tx_cp852,
    tx_cp857,
    tx_cp862,
    tx_cp864,
    tx_cp866,
    tx_cp869,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    tx_elot927,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    tx_cp1252,
    tx_cp1250,
    tx_cp1251,
    tx_cp1253,
    tx_cp1254,
    tx_cp1257,
    tx_cp856,
    tx_cp855,
    tx_ident,
    tx_8859_2,
    tx_8859_3,
    tx_8859_4,
    tx_8859_5,
    tx_8859_6,
    tx_8859_7,
    tx_8859_8,
    tx_8859_9,
    tx_hproman8,
    tx_cp858,
    tx_8859_15,
    tx_8859_15,
    tx_8859_7,
    tx_quickdraw,
    tx_cp37,
    tx_cp1255,
    tx_cp1256,
    tx_cp1258,
    tx_mazovia,
    tx_ident,
    nullptr,
    tx_koi8r,
    tx_koi8u,
    tx_apl1,
    tx_apl2,
    tx_apl3,
    tx_apl4,
    tx_apl5,
    nullptr};

// Answers 1 for a set that has a table, has flag bit 1 and holds 94 characters. A 96-character set
// such as those served by iso96 fails on its size.
int cs_is_nrc(int n)
{
    // The range test comes first and guards the array access below. Numbers 14, 51 and 52
    // (u_jis0201r, u_decspec and u_dectech) are turned down by number, whatever their flags and
    // size say.
    if (n < 0 || n >= MAXTXSETS || n == 14 || n == 51 || n == 52)
        return 0;
    const unimap *m = txrinfo[n];
    return (m && (m->flags & 1) && m->size == 94) ? 1 : 0;
}

// This is wider than cs_is_nrc: the size may be anything but 128, and no set is excluded by
// number. Whatever cs_is_nrc accepts is accepted here as well.
int cs_is_std(int n)
{
    if (n < 0 || n >= MAXTXSETS)
        return 0;
    const unimap *m = txrinfo[n];
    // The null test has to stay in front, since numbers such as 3 and 34 are in range but have no
    // table.
    return (m && m->size != 128 && (m->flags & 1)) ? 1 : 0;
}

int cs_size(int n)
{
    // Unknown numbers and numbers without a table are reported as 128, not as an error. A caller
    // that must tell them from a real 128-character set has to look at txrinfo itself.
    if (n < 0 || n >= MAXTXSETS || !txrinfo[n])
        return 128;
    return txrinfo[n]->size;
}
