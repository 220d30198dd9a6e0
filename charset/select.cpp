// Translation selection: which of the four kinds of translation a transfer or a file
// conversion uses, and the function pointers the data paths call through.
#include "charset/charsets.h"
#include "charset/unicode.h"
#include "core/logs.h"

// Chooses the translation by setting xlatype and the function pointers that the byte streams call.
// setxlatype serves a transfer, pairing a transfer set with a file set, while initxlate serves
// file-to-file conversion and always goes through UCS-2 when it translates. Both clear the Unicode
// pointers before checking the codes, so a code out of range leaves them null and xlatype as it
// was. One of the two must run before text is read or written, since the streams only follow these
// globals.
xlbyte sx = nullptr, rx = nullptr;
uxfn_t xfu = nullptr, xuf = nullptr, xtu = nullptr, xut = nullptr;

const int nxls = MAXTCSETS * MAXFCSETS;
const int nxlr = MAXTCSETS * MAXFCSETS;

// Indexed by file-set code, so the order is fixed. The gaps are the Japanese sets 28 to 31 and the
// Unicode sets 45 and 46, which the streams decode themselves.
const uxfn_t xl_fcu[MAXFCSETS] = {
    ascii_u, british_u, dutch_u, finnish_u, french_u, fr_canadian_u, german_u, hungarian_u,
    italian_u, danish_u, portuguese_u, spanish_u, swedish_u, swiss_u, iso_8859_1_u,
    iso_8859_2_u, decmcs_u, nextstep_u, cp437_u, cp850_u, cp852_u, quickdraw_u, dgi_u,
    hproman8_u, iso_8859_5_u, cp866_u, koi7_u, koi8_u, nullptr, nullptr, nullptr, nullptr,
    hebrew7_u, iso_8859_8_u, cp862_u, elot927_u, iso_8859_7_u, cp869_u, iso_8859_15_u,
    cp858_u, cp855_u, cp1251_u, cp856_u, cp1250_u, mazovia_u, nullptr, nullptr, koi8r_u,
    koi8u_u, cp1252_u};
// These go from UCS-2 to a byte; a negative result means the set lacks the character, and the
// streams then write a question mark.
const uxfn_t xl_ufc[MAXFCSETS] = {
    tx_usascii, tx_british, tx_dutch, tx_finnish, tx_french, tx_fr_canadian, tx_german,
    tx_hungarian, tx_italian, tx_danish, tx_portuguese, tx_spanish, tx_swedish, tx_swiss,
    tx_ident, tx_8859_2, tx_decmcs, tx_nextstep, tx_cp437, tx_cp850, tx_cp852, tx_quickdraw,
    tx_dgi, tx_hproman8, tx_8859_5, tx_cp866, tx_koi7, tx_koi8, nullptr, nullptr, nullptr,
    nullptr, tx_hebrew7, tx_8859_8, tx_cp862, tx_elot927, tx_8859_7, tx_cp869, tx_8859_15,
    tx_cp858, tx_cp855, tx_cp1251, tx_cp856, tx_cp1250, tx_mazovia, nullptr, nullptr,
    tx_koi8r, tx_koi8u, tx_cp1252};
const uxfn_t xl_tcu[MAXTCSETS] = {nullptr,      ascii_u,      iso_8859_1_u, iso_8859_2_u,
                                  iso_8859_5_u, nullptr,      iso_8859_8_u, iso_8859_7_u,
                                  iso_8859_15_u, nullptr,     nullptr};
const uxfn_t xl_utc[MAXTCSETS] = {nullptr,   tx_usascii, tx_ident,   tx_8859_2,
                                  tx_8859_5, nullptr,    tx_8859_8,  tx_8859_7,
                                  tx_8859_15, nullptr,   nullptr};

// The order of the tests matters: a Unicode set on either side wins over the same-repertoire test,
// so UTF-8 to UTF-8 still gets type 3.
void setxlatype(int tcs, int fcs)
{
    xfu = xtu = xuf = xut = nullptr;
    sx = rx = nullptr;
    debug(F101, "setxlatype fcs", "", fcs);
    debug(F101, "setxlatype tcs", "", tcs);
    if (tcs < 0 || tcs >= MAXTCSETS) {
        debug(F101, "setxlatype bad tcs", "", tcs);
        return;
    }
    // FC_TRANSP (254) is refused here as well; a transparent transfer is asked for by TC_TRANSP or
    // by xfrxla at 0.
    if (fcs < 0 || fcs >= MAXFCSETS) {
        debug(F101, "setxlatype bad fcs", "", fcs);
        return;
    }
    if (tcs == TC_TRANSP || xfrxla == 0) {
        xlatype = 0;
        debug(F101, "setxlatype transparent because TCS==Transparent", "", 0);
    } else if (tcs == TC_UCS2 || tcs == TC_UTF8 || fcs == FC_UCS2 || fcs == FC_UTF8) {
        xlatype = 3;
        xfu = xl_fcu[fcs];
        xtu = xl_tcu[tcs];
        xuf = xl_ufc[fcs];
        xut = xl_utc[tcs];
        debug(F101, "setxlatype Unicode tcs", "", tcs);
        debug(F101, "setxlatype Unicode fcs", "", fcs);
    } else if (fcs == cseqtab[tcs]) {
        xlatype = 0;
        debug(F101, "setxlatype transparent because TCS==FCS", "", 0);
    } else if (tcs == TC_JEUC) {
        xlatype = 2;
        debug(F101, "setxlatype Japanese tcs", "", tcs);
        debug(F101, "setxlatype Japanese fcs", "", fcs);
    } else if (fcsinfo[fcs].family != AL_JAPAN) {
        xlatype = 1;
        // A null matrix entry means the bytes pass unchanged.
        rx = xlr[tcs][fcs];
        sx = xls[tcs][fcs];
        debug(F101, "setxlatype Byte tcs", "", tcs);
        debug(F101, "setxlatype Byte fcs", "", fcs);
    } else {
        xlatype = 2;
    }
    debug(F101, "setxlatype xlatype", "", xlatype);
}

void initxlate(int csin, int csout)
{
    xfu = xtu = xuf = xut = nullptr;
    debug(F101, "initxlate csin", "", csin);
    debug(F101, "initxlate csout", "", csout);
    if (csin < 0 || csin >= MAXFCSETS) {
        debug(F101, "initxlate bad csin", "", csin);
        return;
    }
    if (csout < 0 || csout >= MAXFCSETS) {
        debug(F101, "initxlate bad csout", "", csout);
        return;
    }
    // UCS-2 to UCS-2 is still translated, since byte order and byte-order mark may differ between
    // input and output; any other set paired with itself, such as 46 with 46, is copied.
    if (csin != csout || csout == FC_UCS2) {
        xlatype = 3;
        xfu = xl_fcu[csin];
        xuf = xl_ufc[csout];
        (void)xpnbyte(-1, 0, 0, nullptr);
        debug(F101, "initxlate xlatype", "", xlatype);
    } else {
        xlatype = 0;
    }
}
