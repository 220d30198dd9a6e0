#!/usr/bin/env python3
"""Writes charset/translator_tables.cpp, the byte-to-byte tables of the byte translators.

Run once by hand (python3 charset/gen_xlate.py) after gen_maps.py; the build does not run it.
A shared character maps to itself in the other set; a pair of tables marked as a
permutation gives each character one set lacks a position the other leaves free, in
order, so that translating there and back restores every byte; the other tables give the
nearest letter (the base letter of an accented one) or "?".
"""
import importlib.util
import os
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("gen_maps", os.path.join(HERE, "gen_maps.py"))
gm = importlib.util.module_from_spec(spec)
spec.loader.exec_module(gm)
DEPS = gm.parse_departures()
REC = {r[0]: r for r in gm.RECORDS}
Q = 0x3F

# code -> (record, kind) ; kind 7 national seven-bit, 96 ISO upper half, 128 code page
SETS = {
    "as": ("u_ascii", 7), "l1": ("u_8859_1", 96), "l2": ("u_8859_2", 96), "l9": ("u_8859_15", 96),
    "lc": ("u_8859_5", 96), "lh": ("u_8859_8", 96), "lg": ("u_8859_7", 96), "dm": ("u_decmcs", 96),
    "ne": ("u_nextstep", 128), "dg": ("u_dgi", 96), "r8": ("u_hproman8", 96), "aq": ("u_quickdraw", 128),
    "43": ("u_cp437", 128), "85": ("u_cp850", 128), "52": ("u_cp852", 128), "58": ("u_cp858", 128),
    "55": ("u_cp855", 128), "1250": ("u_cp1250", 128), "1251": ("u_cp1251", 128), "w1": ("u_cp1252", 128),
    "mz": ("u_mazovia", 128), "bu": ("u_cp856", 128), "ac": ("u_cp866", 128), "k8": ("u_koi8", 96),
    "sk": ("u_koi7", 7), "h7": ("u_hebrew7", 7), "62": ("u_cp862", 128), "eg": ("u_elot927", 7),
    "69": ("u_cp869", 128),
    "du": ("u_dutch", 7), "fi": ("u_finnish", 7), "fr": ("u_french", 7), "fc": ("u_fr_canadian", 7),
    "ge": ("u_german", 7), "hu": ("u_hungarian", 7), "it": ("u_italian", 7), "no": ("u_danish", 7),
    "po": ("u_portuguese", 7), "sp": ("u_spanish", 7), "sw": ("u_swedish", 7), "ch": ("u_swiss", 7),
}
MAPS = {}


def umap(code):
    if code not in MAPS:
        MAPS[code] = gm.build_map(REC[SETS[code][0]], DEPS)
    return MAPS[code]


def to_u(code, b):
    """The character of byte b of a set, or None."""
    kind = SETS[code][1]
    m = umap(code)
    rec = REC[SETS[code][0]]
    if kind == 7:
        if b >= 0x80:
            return None
        if rec[4] <= b < rec[4] + rec[3]:
            v = m[b - rec[4]]
            return None if v == 0xFFFD else v
        return b
    if kind == 96:
        if b < 0xA0:
            return b
        v = m[b - 0xA0]
    else:
        if b < 0x80:
            return b
        v = m[b - 0x80]
    return None if v == 0xFFFD else v


def rev(code):
    r = {}
    for b in range(256):
        u = to_u(code, b)
        if u is not None and u not in r:
            r[u] = b
    return r


def base(u):
    """The base letter of an accented character, or None."""
    d = unicodedata.normalize("NFKD", chr(u))
    return ord(d[0]) if d and ord(d[0]) != u else None


def near(src, dst, keep_c1=True):
    r = rev(dst)
    t = []
    for b in range(256):
        u = to_u(src, b)
        if u is None:
            t.append(Q)
        elif u in r:
            t.append(r[u])
        elif base(u) is not None and base(u) in r:
            t.append(r[base(u)])
        else:
            t.append(Q)
    return t


def perm(src, dst, forced=()):
    """A permutation src -> dst: shared characters to each other, the rest paired in order."""
    r = rev(dst)
    t = [None] * 256
    used = set()
    for a, b in forced:
        t[a] = b
        used.add(b)
    for b in range(256):
        if t[b] is not None:
            continue
        u = to_u(src, b)
        if u is not None and u in r and r[u] not in used:
            t[b] = r[u]
            used.add(r[u])
    free = [x for x in range(256) if x not in used]
    for b in range(256):
        if t[b] is None:
            t[b] = free.pop(0)
    return t


def inverse(t):
    inv = [0] * 256
    for a, b in enumerate(t):
        inv[b] = a
    return inv


# Latin-1 to ASCII, position by position.
YL1AS_HI = ("? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? ? "
            "_ ! c # $ Y | P \" C a \" ~ - R _ o ? 2 3 ' u - - , 1 o \" ? ? ? ? "
            "A A A A A A A C E E E E I I I I D N O O O O O x O U U U U Y T s "
            "a a a a a a a c e e e e i i i i d n o o o o o / o u u u u y t y").split(" ")
YL1AS = list(range(128)) + [ord(c) if c != "_" else 0x20 for c in YL1AS_HI]
YL1AS[0xAF] = ord("_")


def yl1as_nat(nat):
    """Latin-1 to a national seven-bit set."""
    r = rev(nat)
    t = []
    for b in range(256):
        if b < 0x80:
            u = to_u(nat, b)
            t.append(b if u == b else (r.get(b, Q)))
        elif b < 0xA0:
            t.append(b)
        elif b in r:
            t.append(r[b])
        elif (b >= 0xC0 and b != 0xD0 and b != 0xDE and b != 0xF0 and b != 0xFE) or b in (0xD7, 0xF7):
            c = YL1AS[b]
            t.append(c if to_u(nat, c) == c else Q)
        else:
            t.append(Q)
    return t


def nat_l1(nat):
    t = []
    for b in range(128):
        u = to_u(nat, b)
        t.append(u if u is not None and u < 0x100 else Q)
    return t


TABLES = {}
TABLES["yl1as"] = YL1AS
TABLES["yl2as"] = near("l2", "as")
TABLES["yl2l1"] = near("l2", "l1")
TABLES["yl1l2"] = near("l1", "l2")
TABLES["yl2l1"][0xCE], TABLES["yl2l1"][0xEE] = ord("I"), ord("i")
TABLES["yl1l2"][0xCE], TABLES["yl1l2"][0xEE] = ord("I"), ord("i")
for a, b, name1, name2, forced in (
        ("l1", "85", "yl185", "y85l1", ()), ("l1", "43", "yl143", "y43l1", ()),
        ("l1", "r8", "yl1r8", "yr8l1", ()), ("l1", "aq", "yl1aq", "yaql1", ()),
        ("lc", "55", "ylc55", "y55lc", ()), ("lc", "1251", "ylc1251", "y1251lc", ()),
        ("l2", "1250", "yl21250", "y1250l2", ()), ("lg", "69", "ylg69", "y69lg", ()),
        ("l2", "52", "yl252", "y52l2", ((0xAD, 0xAA), (0x9E, 0xF0))),
        ("lh", "62", "ylh62", "y62lh", ((0xFC, 0xFA), (0xF9, 0xB7))),
        ("l1", "dg", "yl1dg", "ydgl1", ()), ("lc", "bu", "ylcbu", "ybulc", ())):
    t = perm(a, b, forced)
    TABLES[name1] = t
    TABLES[name2] = inverse(t)
for a, b in (("lc", "ac"), ("ac", "lc"), ("lc", "k8"), ("k8", "lc"), ("l2", "mz"), ("mz", "l2"),
             ("l1", "ne"), ("ne", "l1"), ("l1", "dm")):
    TABLES["y%s%s" % (a, b)] = near(a, b)
TABLES["ydml1"] = inverse(perm("l1", "dm"))
TABLES["yl1dm"][0xFF] = Q  # the map reads 0xFF as y-diaeresis, but the set leaves it undefined
TABLES["ylcac"][0x14], TABLES["ylcac"][0x15] = 0xD0, 0xD1
TABLES["yaclc"][0xFF] = Q
TABLES["yk8lc"][0xFF] = 0x7F
for nat in ("du", "fi", "fr", "fc", "ge", "hu", "it", "no", "po", "sp", "sw", "ch"):
    TABLES["y%sl1" % nat] = nat_l1(nat)
    TABLES["yl1%s" % nat] = yl1as_nat(nat)
TABLES["yh7lh"] = [(b - 0x60 + 0xE0) if 0x60 <= b <= 0x7A else b for b in range(128)]
TABLES["ylhh7"] = [(b - 0xE0 + 0x60) if 0xE0 <= b <= 0xFA else (b - 0x20) if 0x61 <= b <= 0x7A
                   else Q if b >= 0x80 else b for b in range(256)]
eg = [b for b in range(128)]
greek_caps = [c for c in range(0xC1, 0xDA) if c != 0xD2]
for i, b in enumerate(range(0x61, 0x79)):
    eg[b] = greek_caps[i]
eg[0x79] = eg[0x7A] = 0x20
TABLES["yeglg"] = eg
lgeg = []
rg = rev("eg")
for b in range(256):
    if b < 0x80:
        lgeg.append(b - 0x20 if 0x61 <= b <= 0x7A else b)
        continue
    u = to_u("lg", b)
    if u is None or b < 0xA0:
        lgeg.append(Q)
        continue
    ch = chr(u).upper()
    bu_ = ord(unicodedata.normalize("NFD", ch)[0])
    if bu_ in rg and bu_ > 0x7F:
        lgeg.append(rg[bu_])
    elif u == 0xA0:
        lgeg.append(0x20)
    elif u in (0x2018, 0x2019, 0x0384, 0x0385, 0x00B4, 0x02BC, 0x02BD):
        lgeg.append(0x27)
    elif u in (0x00AB, 0x00BB, 0x00A8):
        lgeg.append(0x22)
    elif u in (0x00AD, 0x2015):
        lgeg.append(0x2D)
    elif u == 0x00B7:
        lgeg.append(0x2E)
    else:
        lgeg.append(Q)
TABLES["ylgeg"] = lgeg
skcy = list(range(128))
for i, u in enumerate([0x42E, 0x410, 0x411, 0x426, 0x414, 0x415, 0x424, 0x413, 0x425, 0x418, 0x419, 0x41A,
                       0x41B, 0x41C, 0x41D, 0x41E, 0x41F, 0x42F, 0x420, 0x421, 0x422, 0x423, 0x416, 0x412,
                       0x42C, 0x42B, 0x417, 0x428, 0x42D, 0x429, 0x427]):
    skcy[0x60 + i] = rev("lc")[u]
TABLES["yskcy"] = skcy
rk = {u: b for b, u in enumerate(skcy) if b >= 0x60}
lcsk = []
special = {0x42A: 0x27, 0x401: ord("e"), 0x405: ord("S"), 0x406: ord("I"), 0x407: ord("I"), 0x408: ord("J"),
           0x40C: ord("k"), 0x40E: ord("u")}
for b in range(256):
    if b < 0x60:
        lcsk.append(b)
    elif b < 0x80:
        lcsk.append(b - 0x20 if b < 0x7F else Q)
    elif b < 0xA0:
        lcsk.append(b - 0x80)
    else:
        u = to_u("lc", b)
        up = ord(chr(u).upper()) if u else None
        if u == 0xA0:
            lcsk.append(0x20)
        elif u == 0xAD:
            lcsk.append(0x2D)
        elif up in special:
            lcsk.append(special[up])
        elif up is not None and rev("lc").get(up) in rk:
            lcsk.append(rk[rev("lc")[up]])
        else:
            lcsk.append(Q)
TABLES["ylcsk"] = lcsk

out = ["// Generated by charset/gen_xlate.py from the maps of the sets; do not edit.",
       "// The tables of the byte translators, y<source><target>, indexed by the source byte.",
       '#include "charset/translator_tables.h"', ""]
for name in sorted(TABLES):
    t = TABLES[name]
    assert all(0 <= x < 256 for x in t), name
    rows = ["    " + ", ".join("0x%02X" % x for x in t[i:i + 16]) + "," for i in range(0, len(t), 16)]
    out += ["extern const unsigned char %s[%d] = {" % (name, len(t))] + rows + ["};"]
open(os.path.join(HERE, "translator_tables.cpp"), "w").write("\n".join(out) + "\n")
open(os.path.join(HERE, "translator_tables.h"), "w").write(
    "// Generated by charset/gen_xlate.py; do not edit. The byte translators' tables.\n#pragma once\n\n" +
    "".join("extern const unsigned char %s[%d];\n" % (n, len(TABLES[n])) for n in sorted(TABLES)))
