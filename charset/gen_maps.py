#!/usr/bin/env python3
"""Writes charset/unicode_maps.cpp and charset/japanese_tables.cpp.

Run once by hand (python3 charset/gen_maps.py) when a map changes; the build does not run it.
The published maps come from the C library's iconv; maps.txt holds this program's
departures from them and the sets that have no published table.
"""
import ctypes
import ctypes.util
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
libc.iconv_close.argtypes = [ctypes.c_void_p]


def iconv_decode(name, data):
    """UCS-2 value of the bytes through iconv, or 0xFFFD when iconv refuses them."""
    cd = libc.iconv_open(b"UCS-2BE", name.encode())
    if cd in (None, ctypes.c_void_p(-1).value):
        raise SystemExit("iconv does not know " + name)
    inb = ctypes.create_string_buffer(bytes(data), len(data))
    out = ctypes.create_string_buffer(8)
    ip = ctypes.c_char_p(ctypes.addressof(inb))
    op = ctypes.c_char_p(ctypes.addressof(out))
    il = ctypes.c_size_t(len(data))
    ol = ctypes.c_size_t(8)
    r = libc.iconv(cd, ctypes.byref(ip), ctypes.byref(il), ctypes.byref(op), ctypes.byref(ol))
    libc.iconv_close(cd)
    if r == ctypes.c_size_t(-1).value or il.value != 0 or 8 - ol.value != 2:
        return 0xFFFD
    return (out.raw[0] << 8) | out.raw[1]


# record, name, keyword, size, first, flags, family, isoir, finals, base
R94, R96, R128 = 94, 96, 128
RECORDS = [
    ("u_ascii", "US ASCII", "ascii", 94, 33, 3, 1, 6, "B", "ascii"),
    ("u_british", "British ISO 646", "british", 94, 33, 3, 1, 1, "A", "ascii"),
    ("u_dutch", "Dutch NRC", "dutch", 94, 33, 17, 1, 0, "4", "ascii"),
    ("u_finnish", "Finnish NRC", "finnish", 94, 33, 17, 1, 0, "5C", "ascii"),
    ("u_french", "French ISO 646", "french", 94, 33, 3, 1, 0, "fR", "ascii"),
    ("u_fr_canadian", "French Canadian NRC", "canadian-french", 94, 33, 17, 1, 0, "9Q", "ascii"),
    ("u_german", "German ISO 646", "german", 94, 33, 3, 1, 21, "K", "ascii"),
    ("u_hungarian", "Hungarian ISO 646", "hungarian", 94, 33, 3, 1, 86, "i", "ascii"),
    ("u_italian", "Italian ISO 646", "italian", 94, 33, 3, 1, 15, "Y", "ascii"),
    ("u_icelandic", "Icelandic NRC", "icelandic", 94, 33, 17, 1, 0, None, "ascii"),
    ("u_jis0201r", "Japanese Roman", "japanese-roman", 94, 33, 3, 1, 14, "J", "ascii"),
    ("u_jis0201k", "Japanese Katakana", "katakana", 94, 33, 3, 6, 13, "I", "ascii"),
    ("u_norwegian", "Norwegian ISO 646", "norwegian", 94, 33, 3, 1, 60, "`E6", "ascii"),
    ("u_danish", "Danish ISO 646", "danish", 94, 33, 3, 1, 60, "`E6", "ascii"),
    ("u_portuguese", "Portuguese ISO 646", "portuguese", 94, 33, 3, 1, 16, "L%6", "ascii"),
    ("u_spanish", "Spanish ISO 646", "spanish", 94, 33, 3, 1, 17, "Z", "ascii"),
    ("u_swedish", "Swedish ISO 646", "swedish", 94, 33, 3, 1, 11, "HG", "ascii"),
    ("u_swiss", "Swiss NRC", "swiss", 94, 33, 17, 1, 0, "=", "ascii"),
    ("u_koi7", "Short KOI", "short-koi", 94, 33, 1, 2, 0, None, "ascii"),
    ("u_elot927", "ELOT 927", "elot927-greek", 94, 33, 1, 4, 0, None, "ascii"),
    ("u_hebrew7", "Hebrew-7", "hebrew-7", 94, 33, 1, 5, 0, None, "ascii"),
    ("u_apl1", "APL ISO", "apl-iso", 94, 33, 3, 1, 68, "e", "ascii"),
    ("u_dectech", "DEC Technical", "dec-technical", 94, 33, 17, 1, 0, ">", "ascii"),
    ("u_decspec", "DEC Special Graphics", "dec-special", 94, 33, 17, 1, 0, "0", "ascii"),
    ("u_hz1500", "Hazeltime Graphics", "hz1500-graphics", 94, 33, 1, 1, 0, "0", "ascii"),
    ("u_heath19g", "Heath-19 Special Graphics", "h19-special", 94, 33, 1, 1, 0, None, "ascii"),
    ("u_dgspec", "DG Special Graphics", "dg-specialgraphics", 94, 33, 1, 1, 0, None, "ascii"),
    ("u_dgline", "DG Line Drawing", "dg-linedrawing", 94, 33, 1, 1, 0, None, "ascii"),
    ("u_dgword", "DG Word Processing", "dg-wordprocessing", 94, 33, 1, 1, 0, None, "ascii"),
    ("u_hpline", "HP Line Drawing Graphics", "hp-line-drawing", 94, 33, 1, 1, 0, None, "ascii"),
    ("u_hpmath", "HP Math/Technical", "hp-math/technical", 94, 33, 1, 1, 0, None, "ascii"),
    ("u_snibrack", "Siemens Nixdorf 97801 Brackets", "sni-brackets", 94, 33, 0, 0, 0, "w", "ascii"),
    ("u_sniblanks", "Siemens Nixdorf 97801 Blanks", "sni-blanks", 94, 33, 0, 0, 0, "y", "ascii"),
    ("u_snifacet", "Siemens Nixdorf 97801 Facet", "sni-facet", 94, 33, 0, 0, 0, "c", "ascii"),
    ("u_sniibm", "Siemens Nixdorf 97801 IBM", "sni-ibm", 94, 33, 0, 0, 0, "v", "ascii"),
    ("u_snieuro", "Siemens Nixdorf 97801 Euro", "sni-euro", 94, 33, 0, 0, 0, "u", "ascii"),
    ("u_8859_1", "ISO Latin-1", "latin1", 96, 32, 3, 1, 100, "A", "iconv:ISO-8859-1"),
    ("u_8859_2", "ISO Latin-2", "latin2", 96, 32, 3, 1, 101, "B", "iconv:ISO-8859-2"),
    ("u_8859_3", "ISO Latin-3", "latin3", 96, 32, 3, 1, 109, "C", "iconv:ISO-8859-3"),
    ("u_8859_4", "ISO Latin-4", "latin4", 96, 32, 3, 1, 110, "D", "iconv:ISO-8859-4"),
    ("u_8859_5", "ISO Latin/Cyrillic", "cyrillic-iso", 96, 32, 3, 2, 144, "L", "iconv:ISO-8859-5"),
    ("u_8859_6", "ISO Latin/Arabic", "arabic-iso", 96, 32, 3, 3, 127, "G", "iconv:ISO-8859-6"),
    ("u_8859_7", "ISO Latin/Greek", "greek-iso", 96, 32, 3, 4, 126, "F", "iconv:ISO-8859-7"),
    ("u_8859_8", "ISO Latin/Hebrew", "hebrew-iso", 96, 32, 3, 5, 121, "H", "iconv:ISO-8859-8"),
    ("u_8859_9", "ISO Latin-5", "latin5", 96, 32, 3, 1, 148, "M", "iconv:ISO-8859-9"),
    ("u_8859_10", "ISO Latin-6", "latin6", 96, 32, 3, 1, 157, "V", "iconv:ISO-8859-10"),
    ("u_8859_15", "ISO Latin-9", "latin9", 96, 32, 3, 1, 0, None, "iconv:ISO-8859-15"),
    ("u_apl2", "Dyadic Systems APL", "apl-dyadic", 96, 32, 1, 1, 0, None, "latin1"),
    ("u_koi8", "KOI-8", "koi8", 96, 32, 1, 2, 0, None, "iconv:KOI8-R"),
    ("u_decmcs", "DEC Multinational", "dec-mcs", 96, 32, 17, 1, 0, "%5", "latin1"),
    ("u_hproman8", "Hewlett Packard Roman 8", "hp-roman8", 96, 32, 1, 1, 0, None, "iconv:HP-ROMAN8"),
    ("u_dgi", "Data General International", "dg-international", 96, 32, 1, 1, 0, None, "latin1"),
    ("u_apl3", "APL-2000", "apl-2000", 128, 0, 32, 1, 0, None, "latin1"),
    ("u_apl4", "IBM APL2", "apl2-ibm", 128, 0, 32, 1, 0, None, "none"),
    ("u_apl5", "APL-2741", "apl-2741", 128, 0, 32, 1, 0, None, "latin1"),
    ("u_koi8r", "KOI8-R", "koi8r", 128, 0, 8, 2, 0, None, "iconv:KOI8-R"),
    ("u_koi8u", "KOI8-U", "koi8u", 128, 0, 8, 2, 0, None, "iconv:KOI8-U"),
    ("u_cp437", "PC Code Page 437", "cp437", 128, 0, 8, 1, 0, None, "iconv:IBM437"),
    ("u_mazovia", "Polish Mazovia PC Code Page", "mazovia", 128, 0, 8, 1, 0, None, "iconv:IBM437"),
    ("u_cp850", "PC Code Page 850", "cp850", 128, 0, 8, 1, 0, None, "iconv:IBM850"),
    ("u_cp852", "PC Code Page 852", "cp852", 128, 0, 8, 1, 0, None, "iconv:IBM852"),
    ("u_cp855", "PC Code Page 855", "cp855", 128, 0, 8, 2, 0, None, "iconv:IBM855"),
    ("u_cp856", "PC Code Page 856", "cp856", 128, 0, 8, 2, 0, None, "none"),
    ("u_cp857", "PC Code Page 857", "cp857", 128, 0, 8, 1, 0, None, "iconv:IBM857"),
    ("u_cp858", "PC Code Page 858", "cp858", 128, 0, 8, 1, 0, None, "iconv:IBM858"),
    ("u_cp862", "PC Code Page 862", "cp862", 128, 0, 8, 5, 0, None, "iconv:IBM862"),
    ("u_cp864", "PC Code Page 864", "cp864", 128, 0, 8, 3, 0, None, "iconv:IBM864"),
    ("u_cp866", "PC Code Page 866", "cp866", 128, 0, 8, 2, 0, None, "iconv:IBM866"),
    ("u_cp869", "PC Code Page 869", "cp869", 128, 0, 8, 4, 0, None, "iconv:IBM869"),
    ("u_cp1250", "Windows Code Page 1250", "cp1250", 128, 0, 8, 1, 0, None, "iconv:CP1250"),
    ("u_cp1251", "Windows Code Page 1251", "cp1251", 128, 0, 8, 2, 0, None, "iconv:CP1251"),
    ("u_cp1252", "Windows Code Page 1252", "cp1252", 128, 0, 8, 1, 0, None, "iconv:CP1252"),
    ("u_cp1253", "Windows Code Page 1253", "cp1253", 128, 0, 8, 4, 0, None, "iconv:CP1253"),
    ("u_cp1254", "Windows Code Page 1254", "cp1254", 128, 0, 8, 1, 0, None, "iconv:CP1254"),
    ("u_cp1255", "Windows Code Page 1255 (Hebrew)", "cp1255", 128, 0, 8, 5, 0, None, "iconv:CP1255"),
    ("u_cp1256", "Windows Code Page 1256 (Arabic)", "cp1256", 128, 0, 8, 3, 0, None, "iconv:CP1256"),
    ("u_cp1257", "Windows Code Page 1257", "cp1257", 128, 0, 8, 1, 0, None, "iconv:CP1257"),
    ("u_cp1258", "Windows Code Page 1258 (Viet Nam)", "cp1258", 128, 0, 8, 1, 0, None, "iconv:CP1258"),
    ("u_nextstep", "NeXTSTEP Multinational", "next-multinational", 128, 0, 0, 1, 0, None, "latin1"),
    ("u_maclatin", "Macintosh Latin", "maclatin", 128, 0, 0, 1, 0, None, "iconv:MACINTOSH"),
    ("u_quickdraw", "QuickDraw", "quickdraw", 128, 0, 0, 1, 0, None, "iconv:MACINTOSH"),
    ("u_qnxgrph", "QNX Console", "qnx-console", 128, 0, 0, 0, 0, None, "iconv:IBM437"),
    ("u_c0pics", "C0/C1 Display Controls", "display-controls", 128, 0, 32, 0, 0, None, "none"),
    ("u_transparent", "Transparent", "transparent", 256, 0, 0, 0, 0, "", "ident"),
    ("u_cp37", "Code Page 037 EBCDIC (U.S.)", "cp037", 256, 0, 8, 1, 0, None, "iconv:IBM037"),
    ("u_tvig", "Televideo Special Graphics", "tvi-special", 15, 65, 0, 0, 0, None, "ascii"),
    ("u_wyse_gn", "Wyse Normal-Mode Graphics", "wy-graphics-normal", 80, 48, 0, 0, 0, None, "ascii"),
    ("u_wyse_g1", "Wyse Graphics 1", "wy-graphics-1", 79, 48, 0, 0, 0, None, "ascii"),
    ("u_wyse_g2", "Wyse Graphics 2", "wy-graphics-2", 41, 64, 0, 0, 0, None, "ascii"),
    ("u_wyse_g3", "Wyse Graphics 3", "wy-graphics-3", 31, 65, 0, 0, 0, None, "ascii"),
    ("u_smiley", "PC C0 Graphics", "smiley-faces", 32, 0, 32, 0, 0, None, "none"),
    ("u_c1pics", "C1 Display Controls", "c1-display-controls", 32, 0, 32, 0, 0, None, "none"),
]

# The Portuguese national letters (the choice of this program; the same positions the byte
# translators use).
EXTRA = {"u_portuguese": "5B=00C3, 5C=00C7, 5D=00D5, 7B=00E3, 7C=00E7, 7D=00F5"}


def offset(rec):
    """Byte value of map entry 0."""
    name, size, first = rec[0], rec[3], rec[4]
    if size == 96:
        return 0x80 + first
    if size == 128 and name != "u_c0pics":
        return 0x80
    return first


def parse_departures():
    d = dict(EXTRA)
    for line in open(os.path.join(HERE, "maps.txt")):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        names, body = line.split(":", 1)
        for n in names.split():
            d[n] = body.strip()
    return d


def apply(m, rec, body):
    off = offset(rec)
    body, _, rep = body.partition("; repeat ")
    for tok in re.split(r"[,;]\s*", body):
        tok = tok.strip()
        if not tok:
            continue
        mm = re.fullmatch(r"([0-9A-F]{2})(?:-([0-9A-F]{2}))?(?: none|=([0-9A-F]{4})(?:-([0-9A-F]{4}))?(\*)?)", tok)
        if not mm:
            raise SystemExit("bad entry %r in %s" % (tok, rec[0]))
        lo = int(mm.group(1), 16)
        hi = int(mm.group(2), 16) if mm.group(2) else lo
        for k, b in enumerate(range(lo, hi + 1)):
            if mm.group(3) is None:
                v = 0xFFFD
            elif mm.group(5) or mm.group(4) is None and hi == lo:
                v = int(mm.group(3), 16)
            else:
                v = int(mm.group(3), 16) + k
            m[b - off] = v
    if rep:
        parts = rep.split()
        lo, hi = (int(x, 16) for x in parts[0].split("-"))
        for at in parts[1:]:
            a = int(at, 16)
            for k in range(hi - lo + 1):
                if a + k - off < rec[3]:
                    m[a + k - off] = m[lo + k - off]


def build_map(rec, deps):
    size, base = rec[3], rec[9]
    off = offset(rec)
    m = [0] * 256
    for i in range(size):
        b = off + i
        if base == "ascii":
            m[i] = b & 0x7F
        elif base in ("latin1", "ident"):
            m[i] = b
        elif base == "none":
            m[i] = 0xFFFD
        else:
            m[i] = iconv_decode(base[6:], [b])
    if rec[0] in deps:
        apply(m, rec, deps[rec[0]])
    return m


def cname(rec):
    return rec[0][2:]


def emit_maps():
    deps = parse_departures()
    out = ["// Generated by charset/gen_maps.py from the C library's iconv maps and charset/maps.txt;",
           "// do not edit. The maps of the single-byte sets and their sorted reverse maps.",
           '#include "charset/unicode.h"', ""]
    for rec in RECORDS:
        m = build_map(rec, deps)
        name, title, kw, size, first, flags, fam, isoir, finals, _ = rec
        fin = '"%s"' % (finals or "")
        vals = ", ".join("0x%04X" % v for v in m[:size])
        out.append('extern const unimap %s = {%d, %d, %d, %d, "%s", "%s", %d, %s, {%s}};' %
                   (name, size, first, flags, fam, title, kw, isoir, fin, vals))
        # reverse map: code point to byte, lowest byte first where a code appears twice
        off = offset(rec)
        pairs = {}
        for i in range(size):
            if m[i] != 0xFFFD and m[i] not in pairs:
                pairs[m[i]] = (off + i) & 0xFF
        items = sorted(pairs.items())
        out.append("static const urev rv_%s[] = {%s};" % (cname(rec), ", ".join("{0x%04X, 0x%02X}" % p for p in items)))
        out.append("extern const urevmap rm_%s = {rv_%s, %d};" % (cname(rec), cname(rec), len(items)))
        out.append("")
    open(os.path.join(HERE, "unicode_maps.cpp"), "w").write("\n".join(out))


def sjis(code):
    if code < 0x100:
        return iconv_decode("SHIFT_JIS", [code])
    return iconv_decode("SHIFT_JIS", [code >> 8, code & 0xFF])


def emit_japanese():
    fwd = {}
    for lo, hi in ((0x8140, 0x9FFC), (0xE040, 0xEAA4)):
        for c in range(lo, hi + 1):
            t = c & 0xFF
            v = sjis(c) if 0x40 <= t <= 0xFC and t != 0x7F else 0xFFFD
            fwd[c] = v
    fwd[0x815F] = 0x005C   # reverse solidus, not the full-width one
    rev = {}
    for c in sorted(fwd):
        v = fwd[c]
        if v != 0xFFFD and v not in rev:
            rev[v] = c
    for k in range(0xA1, 0xE0):   # half-width katakana, one byte each
        rev[k + 0xFEC0] = k
    rev.pop(0xFF3C, None)
    rev.pop(0x005C, None)

    def arr(name, vals):
        rows = []
        for i in range(0, len(vals), 12):
            rows.append("    " + ", ".join("0x%04X" % v for v in vals[i:i + 12]) + ",")
        return ["extern const uint16_t %s[%d] = {" % (name, len(vals))] + rows + ["};"]

    out = ["// Generated by charset/gen_maps.py from the C library's Shift-JIS map; do not edit.",
           "// JIS X 0208 in Shift-JIS form, with 0x815F as the reverse solidus both ways.",
           '#include "charset/unicode.h"', ""]
    out += arr("sju_8140", [fwd[c] for c in range(0x8140, 0x9FFD)])
    out += arr("sju_e040", [fwd[c] for c in range(0xE040, 0xEAA5)])
    for name, lo, hi in (("usj_0391", 0x0391, 0x03C9), ("usj_0401", 0x0401, 0x0451), ("usj_3000", 0x3000, 0x30FF),
                         ("usj_4e00", 0x4E00, 0x9FA7), ("usj_ff00", 0xFF00, 0xFF9F)):
        out += arr(name, [rev.get(u, 0xFFFD) for u in range(lo, hi + 1)])
    # punctuation, symbols and box drawing between U+2010 and U+2FFF: sorted pairs
    sym = sorted((u, c) for u, c in rev.items() if 0x2010 <= u <= 0x2FFF and u != 0x203E)
    out.append("extern const uint16_t usj_sym[%d][2] = {" % len(sym))
    for i in range(0, len(sym), 6):
        out.append("    " + ", ".join("{0x%04X, 0x%04X}" % p for p in sym[i:i + 6]) + ",")
    out.append("};")
    out.append("extern const int nusj_sym = %d;" % len(sym))
    open(os.path.join(HERE, "japanese_tables.cpp"), "w").write("\n".join(out) + "\n")


if __name__ == "__main__":
    emit_maps()
    emit_japanese()
