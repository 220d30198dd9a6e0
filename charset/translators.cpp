// The byte translators: one character of one byte set into one of another without
// Unicode, with the language rules that spell a letter a set lacks as two letters, and
// the send and receive matrices that hold them.
#include "charset/charsets.h"
#include "charset/translator_tables.h"
#include "proto/protocol.h"
#include "sys/files.h"
#include "xfercmd/xfer.h"

// Stands for a character that the target set cannot show, and also for a byte that is no character
// of the source set.
static constexpr int Q = '?';

// Language identifiers the rules test.
enum { L_DUTCH = 1, L_FINNISH = 2, L_FRENCH = 3, L_GERMAN = 4, L_NORWEGIAN = 7, L_SWEDISH = 10,
       // These values are compared with the id field of langs, not with positions in that array,
       // so they have to agree with the ids stored there.
       L_DANISH = 12, L_ICELANDIC = 13, L_RUSSIAN = 14 };

// The variable language is an index into langs, and this turns it into the identifier that the
// rules compare.
static int lang()
{
    // An index out of range gives 0, which equals none of the L_ values, so the translators then
    // use their plain tables without spelling rules.
    return (language >= 0 && language < nlangs) ? langs[language].id : 0;
}

// Send side: the second letter goes in front of the next unread byte of the file input
// buffer, which the packet encoder reads next. Bytes that do not come from that buffer
// (a string, the SEND array, a file name) have nowhere to put it: it is dropped.
static void spush(int c)
{
    // There has to be a free place before zinptr, which exists once a byte has been read from the
    // buffer. At the very start of the buffer the letter is dropped, because stepping back would
    // leave the array.
    if (!sndarray && zinbuffer && zinptr > zinbuffer && zincnt >= 0) {
        *--zinptr = (char)c;
        // The count has to grow with the step back, or the last byte of the buffer would be left
        // unread.
        zincnt++;
    }
}

// Receive side: in front of the packet data still to be decoded.
static void rpush(int c) { (void)zdstuff(c); }

using pushfn = void (*)(int);

// A translator can return a single byte, so a two-letter spelling is split: the first letter is
// returned and the second goes back into the input to come out next. For German 0xC4, 'A' is
// returned and 'e' is pushed. Because of this side effect a translator must be called once per
// input byte, not to try out a result.
static inline int two(int a, int b, pushfn push)
{
    push(b);
    return a;
}

// Latin-1 to ASCII with the language rules; `full` adds the Nordic Æ æ and Icelandic rules
// of the send side.
static int l1as(int b, pushfn push, bool full)
{
    // Callers may pass a sign-extended char; the mask keeps the case labels and the index into
    // yl1as between 0 and 255.
    b &= 0xff;
    int l = lang();
    // Small y with diaeresis stands in for the Dutch ij, so it becomes two letters here.
    if (l == L_DUTCH && b == 0xff)
        return two('i', 'j', push);
    // The four Nordic languages share one rule set, which covers the Swedish and Finnish letters
    // as well as the Danish and Norwegian ones: 0xD6 and 0xD8 both give "Oe".
    if (l == L_FINNISH || l == L_NORWEGIAN || l == L_SWEDISH || l == L_DANISH) {
        switch (b) {
        // Without `full`, the break leaves the switch and Æ takes its value from yl1as. With it,
        // control falls into the next case and gives "Ae". The case order therefore matters, and
        // 0xE6 below works in the same way.
        case 0xC6: if (!full) break; [[fallthrough]];
        case 0xC4: return two('A', 'e', push);
        case 0xC5: return two('A', 'a', push);
        case 0xD6: case 0xD8: return two('O', 'e', push);
        case 0xDC: return two('U', 'e', push);
        case 0xE6: if (!full) break; [[fallthrough]];
        case 0xE4: return two('a', 'e', push);
        case 0xE5: return two('a', 'a', push);
        case 0xF6: case 0xF8: return two('o', 'e', push);
        case 0xFC: return two('u', 'e', push);
        default: break;
        }
    } else if (l == L_GERMAN) {
        // Sharp s becomes "ss" only here. Letters outside the German alphabet, such as 0xD8, are
        // not listed and go on to yl1as, even though the Nordic rules spell them out.
        switch (b) {
        case 0xC4: return two('A', 'e', push);
        case 0xD6: return two('O', 'e', push);
        case 0xDC: return two('U', 'e', push);
        case 0xDF: return two('s', 's', push);
        case 0xE4: return two('a', 'e', push);
        case 0xF6: return two('o', 'e', push);
        case 0xFC: return two('u', 'e', push);
        default: break;
        }
    } else if (l == L_ICELANDIC && full) {
        // Eth has a one-letter substitute and pushes nothing, while thorn needs "Th" or "th". When
        // `full` is false this whole branch is skipped, and Icelandic text is translated by the
        // table alone.
        switch (b) {
        case 0xC6: return two('A', 'e', push);
        case 0xD0: return 'D';
        case 0xD6: return two('O', 'e', push);
        case 0xDE: return two('T', 'h', push);
        case 0xE6: return two('a', 'e', push);
        case 0xF0: return 'd';
        case 0xF6: return two('o', 'e', push);
        case 0xFE: return two('t', 'h', push);
        default: break;
        }
    }
    // All bytes without a matching rule end here, and so does everything when no listed language
    // is set. The result is then one byte, with nothing pushed.
    return yl1as[b];
}

// The four entry points differ in where the second letter goes and in whether the Nordic Æ and
// Icelandic rules apply. Using one with the wrong push would put the letter into the buffer of the
// other direction, so a new translator has to pick by the direction of the matrix it goes into.
int xl1as(int b) { return l1as(b, spush, true); }
int zl1as(int b) { return l1as(b, rpush, false); }
static int xl1as_r(int b) { return l1as(b, rpush, true); }   // inside receive-side translators
static int zl1as_s(int b) { return l1as(b, spush, false); }  // inside xw1lc, a send-side one

// ---------------------------------------------------------------- simple rules

int xleft128(int b) { b &= 0xff; return b < 0x80 ? b : Q; }
// Here the C1 controls 0x80 to 0x9F are let through as well, where xleft128 stops at 0x7F.
int xleft160(int b) { b &= 0xff; return b < 0xA0 ? b : Q; }
int xlhas(int b) { return xleft128(b); }
int xlgas(int b) { return xleft128(b); }
int xl258(int b) { return b & 0xff; }
// The whole range 0x60 to 0x7F moves down by 0x20, not just the letters: 'a' (0x61) becomes 'A'
// (0x41) and '{' (0x7B) becomes '[' (0x5B). The upper range is needed for Cyrillic in Short KOI,
// so ASCII may not use it.
int xassk(int b) { b &= 0xff; return b >= 0x80 ? Q : (b >= 0x60 ? b - 0x20 : b); }
// Only the letters are raised to capitals, so '{' stays as it is, unlike in xassk.
int xaseg(int b) { b &= 0xff; return b >= 0x80 ? Q : (b >= 'a' && b <= 'z') ? b - 0x20 : b; }
int xash7(int b)
{
    b &= 0xff;
    // The backquote (0x60) is refused along with eight-bit bytes because in the seven-bit Hebrew
    // set that code, like the small letters' codes, is taken by a Hebrew letter.
    if (b >= 0x80 || b == '`')
        return Q;
    return (b >= 'a' && b <= 'z') ? b - 0x20 : b;
}
// This is the other direction of xassk, but it cannot restore small letters: codes from 0x60 up
// are Cyrillic here and become '?'.
int xskas(int b) { b &= 0xff; return b >= 0x60 ? Q : b; }
int xegas(int b) { b &= 0xff; return (b >= 0x80 || (b >= 'a' && b <= 'z')) ? Q : b; }
// The refused range runs from 0x60 to 0x7A, one code more than in xegas, where the backquote is
// kept.
int xh7as(int b) { b &= 0xff; return (b >= 0x80 || (b >= 0x60 && b <= 0x7A)) ? Q : b; }

// A seven-bit source set: eight-bit bytes are no characters of it.
#define SEVEN(name, table) \
    int name(int b) { b &= 0xff; return b >= 0x80 ? Q : table[b]; }
// The whole byte is the index, so a table used with PLAIN needs 256 entries. SEVEN turns bytes
// from 0x80 up away before it indexes, so 128 entries are enough there.
#define PLAIN(name, table) \
    int name(int b) { return table[b & 0xff]; }

// Each use expands to a complete function definition, which is why no semicolons follow. The
// functions are needed because the matrices hold function pointers, not tables.
SEVEN(xdul1, ydul1) SEVEN(xfil1, yfil1) SEVEN(xfrl1, yfrl1) SEVEN(xfcl1, yfcl1) SEVEN(xgel1, ygel1)
SEVEN(xitl1, yitl1) SEVEN(xnol1, ynol1) SEVEN(xpol1, ypol1) SEVEN(xspl1, yspl1) SEVEN(xswl1, yswl1)
SEVEN(xchl1, ychl1) SEVEN(xhul1, yhul1) SEVEN(xh7lh, yh7lh) SEVEN(xeglg, yeglg)
int xskcy(int b) { return yskcy[b & 0x7f]; }

// These are pure lookups: they push nothing and ignore the language. A pair that needs spelling
// rules cannot be a PLAIN and has its own function further down.
PLAIN(xl1du, yl1du) PLAIN(xl1fi, yl1fi) PLAIN(xl1fr, yl1fr) PLAIN(xl1fc, yl1fc) PLAIN(xl1ge, yl1ge)
PLAIN(xl1it, yl1it) PLAIN(xl1hu, yl1hu) PLAIN(xl1no, yl1no) PLAIN(xl1po, yl1po) PLAIN(xl1sp, yl1sp)
PLAIN(xl1sw, yl1sw) PLAIN(xl1ch, yl1ch) PLAIN(xl1ne, yl1ne) PLAIN(xl1dm, yl1dm) PLAIN(xl1dg, yl1dg)
PLAIN(xl1r8, yl1r8) PLAIN(xr8l1, yr8l1) PLAIN(xl143, yl143) PLAIN(x43l1, y43l1) PLAIN(xl185, yl185)
PLAIN(x85l1, y85l1) PLAIN(xl1aq, yl1aq) PLAIN(xl2l1, yl2l1) PLAIN(xl1l2, yl1l2) PLAIN(xl2as, yl2as)
PLAIN(xl252, yl252) PLAIN(x52l2, y52l2) PLAIN(xl21250, yl21250) PLAIN(x1250l2, y1250l2)
PLAIN(xl2mz, yl2mz) PLAIN(xmzl2, ymzl2) PLAIN(xlcac, ylcac) PLAIN(xaclc, yaclc) PLAIN(xlc55, ylc55)
PLAIN(x55lc, y55lc) PLAIN(xlc1251, ylc1251) PLAIN(x1251lc, y1251lc) PLAIN(xlcbu, ylcbu)
PLAIN(xbulc, ybulc) PLAIN(xlck8, ylck8) PLAIN(xk8lc, yk8lc) PLAIN(xlcsk, ylcsk) PLAIN(xlh62, ylh62)
PLAIN(x62lh, y62lh) PLAIN(xlhh7, ylhh7) PLAIN(xlg69, ylg69) PLAIN(x69lg, y69lg) PLAIN(xlgeg, ylgeg)

// ---------------------------------------------------------------- Latin-1 and Hebrew, Greek

static int l1lh(int b, int (*as)(int))
{
    // The four cases must come before the range test. 0xAA and 0xBA are ordinal signs in Latin-1,
    // but in the Hebrew set they are the multiplication and division signs, so the former become
    // letters and 0xD7 and 0xF7 move into their places. Up to 0xBE the rest is unchanged; above it
    // the ASCII function passed in takes over.
    b &= 0xff;
    switch (b) {
    case 0xAA: return 'a';
    case 0xBA: return 'o';
    case 0xD7: return 0xAA;
    case 0xF7: return 0xBA;
    default: return b <= 0xBE ? b : as(b);
    }
}
// The two versions differ in the push direction alone: this one spells letters out through the
// file buffer, and xl1lh_r does so through the packet data.
int xl1lh(int b) { return l1lh(b, xl1as); }
static int xl1lh_r(int b) { return l1lh(b, xl1as_r); }
int xlhl1(int b)
{
    // This undoes the two sign moves of l1lh. Codes above 0xBE, where the Hebrew letters lie, have
    // no counterpart in Latin-1 and become '?'.
    b &= 0xff;
    if (b == 0xAA)
        return 0xD7;
    if (b == 0xBA)
        return 0xF7;
    return b > 0xBE ? Q : b;
}
int xlhw1(int b)
{
    // In contrast to xlhl1, the codes 0x80 to 0x9F are refused as well, because Windows 1252 has
    // printable characters there and a control would turn into one of them.
    b &= 0xff;
    if ((b >= 0x80 && b <= 0x9F) || b >= 0xBF)
        return Q;
    return b == 0xAA ? 0xD7 : b == 0xBA ? 0xF7 : b;
}

int xl1lg(int b)
{
    b &= 0xff;
    if (b < 0xA0)
        return b;
    // The micro sign has no place of its own in the Greek set, so it becomes the small letter mu
    // at 0xEC.
    if (b == 0xB5)
        return 0xEC;
    // The codes listed here stand for the same character in both sets and keep their value. A
    // Latin-1 letter such as 0xE9 would show up as an unrelated Greek letter if it were passed
    // through.
    switch (b) {
    case 0xA0: case 0xA4: case 0xA6: case 0xA7: case 0xA8: case 0xA9: case 0xAB: case 0xAC:
    case 0xAD: case 0xB0: case 0xB1: case 0xB2: case 0xB3: case 0xB4: case 0xBB: case 0xBD:
        return b;
    default: return Q;
    }
}
int xlgl1(int b) { return (b & 0xff) == 0xEC ? 0xB5 : xl1lg(b); }
int xl2lg(int b)
{
    b &= 0xff;
    return (b <= 0xA0 || b == 0xA8 || b == 0xAD || b == 0xAE) ? b : Q;
}

// ---------------------------------------------------------------- composites

int xl1mz(int b) { return yl2mz[yl1l2[b & 0xff]]; }
// Read these from the inside out: the byte goes into a middle set first and from there to the
// target, here by way of Latin-2. A character that the middle set lacks is lost, even when both
// ends have it.
int xmzl1(int b) { return yl2l1[ymzl2[b & 0xff]]; }
int x52as(int b) { return yl2as[y52l2[b & 0xff]]; }
int x1250as(int b) { return yl2as[y1250l2[b & 0xff]]; }
int x52l1(int b) { return yl2l1[y52l2[b & 0xff]]; }
int x1250l1(int b) { return yl2l1[y1250l2[b & 0xff]]; }
int xl152(int b) { return yl252[yl1l2[b & 0xff]]; }
int xl11250(int b) { return yl21250[yl1l2[b & 0xff]]; }
int xmzas(int b) { return yl2as[xmzl2(b)]; }
int xl243(int b) { return yl143[yl2l1[b & 0xff]]; }
int xl285(int b) { return yl185[yl2l1[b & 0xff]]; }
int x43l2(int b) { return yl1l2[y43l1[b & 0xff]]; }
int x85l2(int b) { return yl1l2[y85l1[b & 0xff]]; }
int xl2aq(int b) { return yl1aq[yl2l1[b & 0xff]]; }
int xl2dg(int b) { return yl1dg[yl2l1[b & 0xff]]; }
int xdgl2(int b) { return yl1l2[ydgl1[b & 0xff]]; }
// The last step is a call to xl1as and not a lookup, so the language rules apply and a second
// letter may be pushed. x52as and x1250as end in a table and always give one letter.
int x43as(int b) { return xl1as(y43l1[b & 0xff]); }
int x85as(int b) { return xl1as(y85l1[b & 0xff]); }
// The second step raises small letters, since the seven-bit Hebrew set has no room for them: an
// 'e' from xl2as leaves as 'E'.
int xl2h7(int b) { return xash7(xl2as(b)); }
int xlcas(int b);
int xlch7(int b) { return xash7(xlcas(b)); }
// The _r version is essential here. xl1as would put the second letter into the file input buffer,
// although this function runs while packets are being decoded.
static int xl1h7(int b) { return xash7(xl1as_r(b)); }   // receive side only
static int xl1eg(int b) { return xaseg(xl1as_r(b)); }   // receive side only
int x62as(int b) { return xlhas(x62lh(b)); }
int x62l1(int b) { return xlhl1(x62lh(b)); }
static int xl162(int b) { return xlh62(xl1lh_r(b)); }   // receive side only
int x69as(int b) { return xlgas(x69lg(b)); }
int x69l1(int b) { return xlgl1(x69lg(b)); }
int xl169(int b) { return xlg69(xl1lg(b)); }
int xl2l9(int b);
int xl9l2(int b);
int xmzl9(int b) { return xl2l9(ymzl2[b & 0xff]); }
int xl9mz(int b) { return yl2mz[xl9l2(b) & 0xff]; }
// zl1as pushes into the packet data, so this belongs to the receive matrix. Its result is ASCII,
// which xassk then squeezes into the codes below 0x60.
int xl1sk(int b) { return xassk(zl1as(b)); }

// ---------------------------------------------------------------- national sets to ASCII

// One national position: its base letter, and a second one (0 none).
struct natpos {
    // The field c is the code in the national set. A zero c ends a list, so each list needs that
    // closing entry or the search runs past its end.
    char c, a, b;
};
// Shared by the national sets below. These rules do not ask for the language, because the file set
// already says which letter a code stands for. Second letters go through spush, so the callers
// belong on the send side.
static int natas(int b, const natpos *t)
{
    b &= 0xff;
    if (b >= 0x80)
        return Q;
    // The loop stops at the zero entry before comparing it, so a NUL byte matches nothing and is
    // returned unchanged. With the German list, '[' gives 'A' and pushes 'e', while 'x' finds no
    // entry and stays 'x'.
    for (; t->c; t++)
        if (t->c == b)
            return t->b ? two(t->a, t->b, spush) : t->a;
    return b;
}
int xduas(int b)
{
    // Symbols without an ASCII likeness become '?'. The one entry with two letters is '[', which
    // gives "ij".
    static const natpos t[] = {{'@', '?', 0}, {'\\', '?', 0}, {'|', '?', 0}, {'}', '?', 0},
                               {'[', 'i', 'j'}, {']', '|', 0}, {'{', '"', 0}, {'~', '\'', 0}, {0, 0, 0}};
    return natas(b, t);
}
int xfias(int b)
{
    // Both '^' and '~' come out as "Ue", so the case of the small letter is not kept here.
    static const natpos t[] = {{'[', 'A', 'e'}, {'\\', 'O', 'e'}, {']', 'A', 'a'}, {'^', 'U', 'e'},
                               {'~', 'U', 'e'}, {'`', 'e', 0}, {'{', 'a', 'e'}, {'|', 'o', 'e'},
                               {'}', 'a', 'a'}, {0, 0, 0}};
    return natas(b, t);
}
int xfras(int b)
{
    static const natpos t[] = {{'@', 'a', 0}, {'[', '?', 0}, {']', '?', 0}, {'\\', 'c', 0}, {'{', 'e', 0},
                               {'}', 'e', 0}, {'|', 'u', 0}, {'~', '"', 0}, {0, 0, 0}};
    return natas(b, t);
}
int xfcas(int b)
{
    static const natpos t[] = {{'@', 'a', 0}, {'[', 'a', 0}, {'\\', 'c', 0}, {']', 'e', 0}, {'{', 'e', 0},
                               {'}', 'e', 0}, {'^', 'i', 0}, {'`', 'o', 0}, {'|', 'u', 0}, {'~', 'u', 0},
                               {0, 0, 0}};
    return natas(b, t);
}
int xgeas(int b)
{
    // '~' is sharp s and gives "ss". '@' is not listed, so it passes through unchanged.
    static const natpos t[] = {{'[', 'A', 'e'}, {'\\', 'O', 'e'}, {']', 'U', 'e'}, {'{', 'a', 'e'},
                               {'|', 'o', 'e'}, {'}', 'u', 'e'}, {'~', 's', 's'}, {0, 0, 0}};
    return natas(b, t);
}
int xhuas(int b)
{
    static const natpos t[] = {{'@', 'A', 0}, {'[', 'E', 0}, {'\\', 'O', 0}, {']', 'U', 0}, {'`', 'a', 0},
                               {'{', 'e', 0}, {'|', 'o', 0}, {'}', 'u', 0}, {'~', '"', 0}, {0, 0, 0}};
    return natas(b, t);
}
int xitas(int b)
{
    static const natpos t[] = {{'[', '?', 0}, {'\\', 'c', 0}, {']', 'e', 0}, {'}', 'e', 0}, {'`', 'u', 0},
                               {'{', 'a', 0}, {'|', 'o', 0}, {'~', 'i', 0}, {0, 0, 0}};
    return natas(b, t);
}
int xnoas(int b)
{
    // The capital at '[' is spelled "AE" with two capitals, while the one at ']' gives "Aa".
    static const natpos t[] = {{'[', 'A', 'E'}, {'\\', 'O', 0}, {']', 'A', 'a'}, {'{', 'a', 'e'},
                               {'|', 'o', 0}, {'}', 'a', 'a'}, {0, 0, 0}};
    return natas(b, t);
}
int xpoas(int b)
{
    static const natpos t[] = {{'[', 'A', 0}, {'\\', 'C', 0}, {']', 'O', 0}, {'{', 'a', 0}, {'|', 'c', 0},
                               {'}', 'o', 0}, {0, 0, 0}};
    return natas(b, t);
}
int xspas(int b)
{
    static const natpos t[] = {{'[', '!', 0}, {'\\', 'N', 0}, {']', '?', 0}, {'{', '?', 0}, {'|', 'n', 0},
                               {'}', 'c', 0}, {0, 0, 0}};
    return natas(b, t);
}
int xswas(int b)
{
    static const natpos t[] = {{'@', 'E', 0}, {'[', 'A', 'e'}, {'\\', 'O', 'e'}, {']', 'A', 'a'},
                               {'^', 'U', 'e'}, {'`', 'e', 0}, {'{', 'a', 'e'}, {'|', 'o', 'e'},
                               {'}', 'a', 'a'}, {'~', 'u', 'e'}, {0, 0, 0}};
    return natas(b, t);
}
int xchas(int b)
{
    // The Swiss set also puts letters at '#' and '_', which the other lists here leave alone, so
    // those two signs cannot survive from such a file.
    static const natpos t[] = {{'[', 'e', 0}, {']', 'e', 0}, {'_', 'e', 0}, {'\\', 'c', 0}, {'^', 'i', 0},
                               {'@', 'a', 0}, {'{', 'a', 'e'}, {'`', 'o', 0}, {'|', 'o', 'e'},
                               {'#', 'u', 0}, {'~', 'u', 0}, {'}', 'u', 'e'}, {0, 0, 0}};
    return natas(b, t);
}
int xukl1(int b)
{
    b &= 0xff;
    return b >= 0x80 ? Q : b == '#' ? 0xA3 : b;
}
// The pound sign takes the place of '#', and a real '#' keeps its code as well, so the two cannot
// be told apart afterwards. Other bytes use yl1as directly, without language rules.
int xl1uk(int b)
{
    b &= 0xff;
    return b == 0xA3 ? '#' : yl1as[b];
}

// ---------------------------------------------------------------- French Œ œ

static int oe(int b, int cap, int small, int (*other)(int))
{
    // cap and small are the codes of Œ and œ in the source set. For French they are spelled out
    // with a push to the send side; in other languages they go to `other` like the rest of the
    // bytes. In xdml1, 0xD7 gives 'O' with 'E' pushed for French and ydml1[0xD7] otherwise.
    b &= 0xff;
    if (lang() == L_FRENCH) {
        if (b == cap)
            return two('O', 'E', spush);
        if (b == small)
            return two('o', 'e', spush);
    }
    return other(b);
}
// oe takes a function pointer, so these small functions wrap the tables for it. neas and aqas go
// on from Latin-1 to ASCII through xl1as, which brings in the language rules for the accented
// letters.
static int dml1(int b) { return ydml1[b & 0xff]; }
static int nel1(int b) { return ynel1[b & 0xff]; }
static int aql1(int b) { return yaql1[b & 0xff]; }
static int dgl1(int b) { return ydgl1[b & 0xff]; }
static int neas(int b) { return xl1as(ynel1[b & 0xff]); }
static int aqas(int b) { return xl1as(yaql1[b & 0xff]); }
int xdmas(int b) { return oe(b, 0xD7, 0xF7, xl1as); }
int xdml1(int b) { return oe(b, 0xD7, 0xF7, dml1); }
int xneas(int b) { return oe(b, 0xEA, 0xFA, neas); }
int xnel1(int b) { return oe(b, 0xEA, 0xFA, nel1); }
int xaqas(int b) { return oe(b, 0xCE, 0xCF, aqas); }
int xaql1(int b) { return oe(b, 0xCE, 0xCF, aql1); }
int xdgl1(int b) { return oe(b, 0xD7, 0xF7, dgl1); }
int xdgas(int b)
{
    b &= 0xff;
    // These characters are caught before the way through Latin-1, which would lose them or give a
    // poorer likeness. The default uses two tables, so of the language rules only the French
    // spelling of Œ and œ is observed here.
    switch (b) {
    case 0xAF: case 0xB3: case 0xDC: case 0xDE: case 0xDF: case 0xFE: case 0xFF: return Q;
    case 0xB4: return 'f';
    case 0xB7: return '<';
    case 0xB8: return '>';
    case 0xBA: return '`';
    case 0xBF: return '^';
    case 0xD7: return lang() == L_FRENCH ? two('O', 'E', spush) : 'O';
    case 0xF7: return lang() == L_FRENCH ? two('o', 'e', spush) : 'o';
    default: return yl1as[ydgl1[b]];
    }
}
int xr8as(int b)
{
    b &= 0xff;
    // S with caron and the other signs listed have no code in Latin-1, so they need a direct
    // substitute. The default path pushes nothing, which means that German umlauts from this set
    // are not spelled with two letters.
    switch (b) {
    case 0xAF: return 'L';
    case 0xBE: return 'f';
    case 0xEB: return 'S';
    case 0xEC: return 's';
    case 0xF6: return '-';
    case 0xFC: return '*';
    default: return yl1as[yr8l1[b]];
    }
}

// ---------------------------------------------------------------- Cyrillic

int xlcas(int b)
{
    b &= 0xff;
    // For Russian, Cyrillic letters are turned into Short KOI, which stays readable on a seven-bit
    // screen. In other languages they become '?', and ASCII passes unchanged.
    if (lang() == L_RUSSIAN)
        return ylcsk[b];
    return b >= 0x80 ? Q : b;
}
// The other Cyrillic sets are brought to Latin/Cyrillic first, so the choice by language is made
// in xlcas alone.
int xacas(int b) { return xlcas(yaclc[b & 0xff]); }
int x55as(int b) { return xlcas(y55lc[b & 0xff]); }
int x1251as(int b) { return xlcas(y1251lc[b & 0xff]); }
int xk8as(int b) { return xlcas(yk8lc[b & 0xff]); }
int xaslc(int b)
{
    b &= 0xff;
    // The reverse of xlcas: for Russian, incoming ASCII is taken as Short KOI. In both cases the
    // top bit is dropped, not answered with '?'.
    return lang() == L_RUSSIAN ? yskcy[b & 0x7f] : (b & 0x7f);
}
// t must be a table indexed by Latin/Cyrillic codes. For Russian, b is read as Short KOI, moved to
// Latin/Cyrillic by xskcy and then to the file set by t. In other languages t is not used and the
// ASCII byte is returned.
static int ascyr(int b, const unsigned char *t)
{
    b &= 0xff;
    if (b >= 0x80)
        return Q;
    return lang() == L_RUSSIAN ? t[xskcy(b)] : (b & 0x7f);
}
int xasac(int b) { return ascyr(b, ylcac); }
int xas55(int b) { return ascyr(b, ylc55); }
int xas1251(int b) { return ascyr(b, ylc1251); }
int xask8(int b) { return ascyr(b, ylck8); }

// KOI8-R and KOI8-U against Latin/Cyrillic: Ё ё, and for KOI8-U the Ukrainian letters.
int xlckr(int b)
{
    b &= 0xff;
    // Ё at 0xA1 lies inside the range that is refused two lines below, so it has to be picked out
    // first. Its small form at 0xF1 lies outside that range but needs a KOI8 code that ylck8 is
    // not asked for.
    if (b == 0xA1) return 0xB3;
    if (b == 0xF1) return 0xA3;
    if (b >= 0x80 && b <= 0xBF) return Q;
    return ylck8[b];
}
int xkrlc(int b)
{
    b &= 0xff;
    // Both codes lie between 0x80 and 0xBF, where KOI8-R otherwise has line-drawing characters and
    // signs, so they must be tested before that range is refused.
    if (b == 0xB3) return 0xA1;
    if (b == 0xA3) return 0xF1;
    if (b >= 0x80 && b <= 0xBF) return Q;
    return yk8lc[b];
}
// The first number is the Latin/Cyrillic code and the second the KOI8-U code; xlcku searches one
// column and xkulc the other. Latin/Cyrillic has no Ґ ґ, so 0xBD and 0xAD are paired with the
// codes of Ѓ ѓ, 0xA3 and 0xF3.
static const unsigned char kupairs[][2] = {{0xA1, 0xB3}, {0xA3, 0xBD}, {0xA4, 0xB4}, {0xA6, 0xB6},
                                           {0xA7, 0xB7}, {0xF1, 0xA3}, {0xF3, 0xAD}, {0xF4, 0xA4},
                                           {0xF6, 0xA6}, {0xF7, 0xA7}};
int xlcku(int b)
{
    b &= 0xff;
    for (const auto &p : kupairs)
        if (p[0] == b)
            return p[1];
    // The range test has to follow the search: 0xA4 is in the range, but the pair gives 0xB4 for
    // it. Codes left over here have no partner.
    if (b >= 0x80 && b <= 0xBF)
        return Q;
    return ylck8[b];
}
// Some values stand in both columns with different meanings. 0xA4 gives 0xF4 here but 0xB4 in
// xlcku, so the columns must not be mixed up.
int xkulc(int b)
{
    b &= 0xff;
    for (const auto &p : kupairs)
        if (p[1] == b)
            return p[0];
    if (b >= 0x80 && b <= 0xBF)
        return Q;
    return yk8lc[b];
}

// ---------------------------------------------------------------- Latin-9

int xl9as(int b)
{
    b &= 0xff;
    // These eight codes are the ones where Latin-9 differs from Latin-1, such as the euro sign at
    // 0xA4 and S with caron at 0xA6. They must be settled first, since xl1as would read them as
    // Latin-1 signs. Œ gives a single 'O', even for French.
    switch (b) {
    case 0xA4: return Q;
    case 0xA6: return 'S';
    case 0xA8: return 's';
    case 0xB4: return 'Z';
    case 0xB8: return 'z';
    case 0xBC: return 'O';
    case 0xBD: return 'o';
    case 0xBE: return 'Y';
    default: return b < 0x80 ? b : xl1as(b);
    }
}
// The receive-side twin of xl9as. It ends in zl1as, so second letters go to the packet data; a
// change to the eight cases belongs in both functions.
int zl9as(int b)
{
    b &= 0xff;
    switch (b) {
    case 0xA4: return Q;
    case 0xA6: return 'S';
    case 0xA8: return 's';
    case 0xB4: return 'Z';
    case 0xB8: return 'z';
    case 0xBC: return 'O';
    case 0xBD: return 'o';
    case 0xBE: return 'Y';
    default: return b < 0x80 ? b : zl1as(b);
    }
}
int xl9dm(int b)
{
    b &= 0xff;
    // Latin-9 has Œ and œ at 0xBC and 0xBD, where Latin-1 has fractions, so they are sent straight
    // to the DEC codes before the Latin-1 table can misread them.
    return b == 0xBC ? 0xD7 : b == 0xBD ? 0xF7 : yl1dm[b];
}
int xdml9(int b)
{
    b &= 0xff;
    return b == 0xD7 ? 0xBC : b == 0xF7 ? 0xBD : ydml1[b];
}
int xl9ne(int b)
{
    b &= 0xff;
    return b == 0xBC ? 0xEA : b == 0xBD ? 0xFA : yl1ne[b];
}
int xnel9(int b)
{
    b &= 0xff;
    return b == 0xEA ? 0xBC : b == 0xFA ? 0xBD : ynel1[b];
}
int xl9l2(int b)
{
    b &= 0xff;
    // S and Z with caron exist in both sets at different codes, so they keep their accent: 0xA6
    // becomes 0xA9. Œ, œ and Ÿ are missing from Latin-2 and fall back to a base letter.
    switch (b) {
    case 0xA4: return Q;
    case 0xA6: return 0xA9;
    case 0xA8: return 0xB9;
    case 0xB4: return 0xAE;
    case 0xB8: return 0xBE;
    case 0xBC: return 'O';
    case 0xBD: return 'o';
    case 0xBE: return 'Y';
    default: return b < 0x80 ? b : xl1l2(b);
    }
}
int xl2l9(int b)
{
    b &= 0xff;
    // Only the four letters with caron need a rule of their own. The way through Latin-1 would
    // drop their accents, because that set does not have them.
    switch (b) {
    case 0xA9: return 0xA6;
    case 0xAE: return 0xB4;
    case 0xB9: return 0xA8;
    case 0xBE: return 0xB8;
    default: return yl2l1[b];
    }
}
int xl9w1(int b)
{
    b &= 0xff;
    // Windows 1252 has printable characters in this range, so a C1 control may not pass unchanged.
    // The switch then sends the euro and seven letters into that same range, for example 0xA4 to
    // 0x80.
    if (b >= 0x80 && b <= 0x9F)
        return Q;
    switch (b) {
    case 0xA4: return 0x80;
    case 0xA6: return 0x8A;
    case 0xA8: return 0x9A;
    case 0xB4: return 0x8E;
    case 0xB8: return 0x9E;
    case 0xBC: return 0x8C;
    case 0xBD: return 0x9C;
    case 0xBE: return 0x9F;
    default: return b;
    }
}
int xw1as(int b);
int xw1l9(int b)
{
    b &= 0xff;
    switch (b) {
    case 0x80: return 0xA4;
    case 0x8A: return 0xA6;
    case 0x8C: return 0xBC;
    case 0x8E: return 0xB4;
    case 0x9A: return 0xA8;
    case 0x9C: return 0xBD;
    case 0x9E: return 0xB8;
    case 0x9F: return 0xBE;
    // In Windows 1252 these codes are the signs that Latin-9 gave up for the euro and the seven
    // letters. Passed through, a broken bar at 0xA6 would appear as S with caron.
    case 0xA4: case 0xA6: case 0xA8: case 0xB4: case 0xB8: case 0xBC: case 0xBD: case 0xBE: return Q;
    default: return b >= 0xA0 ? b : xw1as(b);
    }
}
// The euro is handled before the way through Latin-2, because xl9l2 would already have turned it
// into '?'.
int xl91250(int b) { return (b & 0xff) == 0xA4 ? 0x80 : yl21250[xl9l2(b) & 0xff]; }
int x1250l9(int b) { return (b & 0xff) == 0x80 ? 0xA4 : xl2l9(y1250l2[b & 0xff]); }
int xl958(int b)
{
    b &= 0xff;
    // Code page 858 is 850 with the euro at 0xD5, so two codes are settled here and the rest uses
    // the 850 table.
    return b == 0xA4 ? 0xD5 : b == 0x9E ? 0xCF : yl185[b];
}
int x58as(int b) { return (b & 0xff) == 0xD5 ? Q : x85as(b); }
int x58l1(int b)
{
    b &= 0xff;
    // The euro goes to 0xA4, which is the currency sign in Latin-1 and the euro in Latin-9. That
    // is why x58l9 can use this function as it is.
    return b == 0xD5 ? 0xA4 : b == 0xCF ? 0x9E : x85l1(b);
}
int x58l2(int b)
{
    b &= 0xff;
    return b == 0xD5 ? 0xA4 : b == 0xCF ? 0x9E : x85l2(b);
}
int x58l9(int b) { return x58l1(b); }

// ---------------------------------------------------------------- Windows 1252

int xw1as(int b)
{
    b &= 0xff;
    // Outside 0x80 to 0x9F the set agrees with Latin-1, so its table serves. The lookup goes to
    // yl1as and not xl1as, so no second letter is pushed.
    if (b < 0x80 || b >= 0xA0)
        return yl1as[b];
    // Typographic characters get the nearest single ASCII sign: the curly quotes 0x93 and 0x94
    // both become a plain double quote. Codes not listed, the euro at 0x80 among them, become '?'.
    switch (b) {
    case 0x82: case 0x91: case 0x92: return '\'';
    case 0x83: return 'f';
    case 0x84: case 0x93: case 0x94: return '"';
    case 0x85: case 0x96: case 0x97: return '-';
    case 0x86: case 0x87: return '+';
    case 0x88: return '^';
    case 0x8A: return 'S';
    case 0x8B: return '<';
    case 0x8C: return 'O';
    case 0x8E: return 'Z';
    case 0x95: return '.';
    case 0x98: return '~';
    case 0x99: return 'T';
    case 0x9A: return 's';
    case 0x9B: return '>';
    case 0x9C: return 'o';
    case 0x9E: return 'z';
    case 0x9F: return 'Y';
    default: return Q;
    }
}
int xw1l1(int b)
{
    b &= 0xff;
    // Latin-1 has a middle dot, which is closer to the bullet than the '.' that xw1as would give.
    return b == 0x95 ? 0xB7 : b >= 0xA0 ? b : xw1as(b);
}
int xw1l2(int b)
{
    b &= 0xff;
    // These four letters exist in Latin-2 and keep their caron. Without the cases xw1as would
    // reduce 0x8A to a bare 'S'.
    switch (b) {
    case 0x8A: return 0xA9;
    case 0x8E: return 0xAE;
    case 0x9A: return 0xB9;
    case 0x9E: return 0xBE;
    default: return b >= 0xA0 ? xl1l2(b) : xw1as(b);
    }
}
int xw1lh(int b) { return (b & 0xff) >= 0xA0 ? xl1lh(b) : xw1as(b); }
int xw1lg(int b) { return (b & 0xff) >= 0xA0 ? xl1lg(b) : xw1as(b); }
// Latin letters with accents have no place in the Cyrillic set, so they are spelled in ASCII,
// which is its left half. The _s version is needed because this runs on the send side.
int xw1lc(int b) { return (b & 0xff) >= 0xA0 ? zl1as_s(b) : xw1as(b); }
int xl1w1(int b) { b &= 0xff; return (b >= 0x80 && b <= 0x9F) ? Q : b; }
// The range is refused before the lookup, since Windows 1252 would show a C1 control as a letter
// or a quote.
int xl2w1(int b) { b &= 0xff; return (b >= 0x80 && b <= 0x9F) ? Q : yl2l1[b]; }
int xlgw1(int b) { b &= 0xff; return (b >= 0x80 && b <= 0x9F) ? Q : xlgl1(b); }

// ---------------------------------------------------------------- Latin-2 extras

static const unsigned char nel2[][2] = {{0xA2, 0xC6}, {0xA3, 0xE8}, {0xB2, 0xCE}, {0xB3, 0xF8},
                                        {0xB7, 0xCF}, {0xBD, 0xCD}, {0xD0, 0x90}, {0xF0, 0xE6},
                                        {0xFF, 0xC7}};
int xl2ne(int b)
{
    b &= 0xff;
    // The pairs come first because these characters are missing from Latin-1 and would be lost on
    // the two-table way below. L with stroke, 0xA3 in Latin-2, goes directly to 0xE8.
    for (const auto &p : nel2)
        if (p[0] == b)
            return p[1];
    return yl1ne[yl2l1[b]];
}
int xnel2(int b)
{
    b &= 0xff;
    // The same pairs are searched by their second number, so 0xE8 gives 0xA3 again. A pair added
    // to nel2 works in both directions at once.
    for (const auto &p : nel2)
        if (p[1] == b)
            return p[0];
    return yl1l2[ynel1[b]];
}
int xaql2(int b)
{
    b &= 0xff;
    return b == 0xF9 ? 0xA2 : b == 0xFA ? 0xFF : b == 0xFD ? 0xBD : yl1l2[yaql1[b]];
}
int xr8l2(int b)
{
    b &= 0xff;
    // S and s with caron are in both sets but not in Latin-1, through which the other characters
    // pass. xl2r8 holds the same two pairs the other way round.
    return b == 0xEB ? 0xA9 : b == 0xEC ? 0xB9 : yl1l2[yr8l1[b]];
}
int xl2r8(int b)
{
    b &= 0xff;
    return b == 0xA9 ? 0xEB : b == 0xB9 ? 0xEC : yl1r8[yl2l1[b]];
}
// Works like natas, but the target has the accented letters, so there is one result and nothing is
// pushed. Field b of the list is not looked at.
static int natl2(int b, const natpos *t)
{
    b &= 0xff;
    if (b >= 0x80)
        return Q;
    // The cast on the result is needed where char is signed: 0xC4 is stored as -60 and would be
    // returned as a negative number without it.
    for (; t->c; t++)
        if (t->c == b)
            return (unsigned char)t->a;
    return b;
}
int xgel2(int b)
{
    // The casts are required because 0xA7 and its like do not fit a signed char, and a braced list
    // does not allow such a narrowing silently.
    static const natpos t[] = {{'@', (char)0xA7, 0}, {'[', (char)0xC4, 0}, {'\\', (char)0xD6, 0},
                               {']', (char)0xDC, 0}, {'{', (char)0xE4, 0}, {'|', (char)0xF6, 0},
                               {'}', (char)0xFC, 0}, {'~', (char)0xDF, 0}, {0, 0, 0}};
    return natl2(b, t);
}
int xhul2(int b)
{
    static const natpos t[] = {{'$', (char)0xA4, 0}, {'@', (char)0xC1, 0}, {'[', (char)0xC9, 0},
                               {'\\', (char)0xD6, 0}, {']', (char)0xDC, 0}, {'`', (char)0xE1, 0},
                               {'{', (char)0xE9, 0}, {'|', (char)0xF6, 0}, {'}', (char)0xFC, 0},
                               {'~', (char)0xBD, 0}, {0, 0, 0}};
    return natl2(b, t);
}
int xl2sk(int b)
{
    b &= 0xff;
    return (b >= 'a' && b <= 'z') ? b - 0x20 : b;
}

// ---------------------------------------------------------------- the matrices

// One row per file set: the cells for ASCII, Latin-1, Latin-2, Cyrillic, Hebrew, Greek,
// Latin-9 (transfer sets 1, 2, 3, 4, 6, 7, 8).
struct xlrow {
    // fcs is the file set number, and the position in t corresponds to the position in xlcol. A
    // null cell means that no translation is needed or known.
    int fcs;
    xlbyte t[7];
};
// Position k of a row belongs to transfer set xlcol[k]. Set 5 is left out, so its cells in both
// matrices stay null, as do those of set 0.
static const int xlcol[7] = {1, 2, 3, 4, 6, 7, 8};

// File set to transfer set. In row 6, the cell at position 2 is xgel2 and ends up in xls[3][6].
// Functions that push must use spush here. File sets 28 to 31, 45 and 46 have no row, so their
// bytes pass unchanged.
static const xlrow sendrows[] = {
    {0, {nullptr, nullptr, nullptr, xaslc, nullptr, nullptr, nullptr}},
    {1, {nullptr, xukl1, nullptr, xaslc, nullptr, nullptr, xukl1}},
    {2, {xduas, xdul1, xduas, xduas, xduas, xduas, xdul1}},
    {3, {xfias, xfil1, xfias, xfias, xfias, xfias, xfil1}},
    {4, {xfras, xfrl1, xfras, xfras, xfras, xfras, xfrl1}},
    {5, {xfcas, xfcl1, xfcas, xfcas, xfcas, xfcas, xfcl1}},
    {6, {xgeas, xgel1, xgel2, xgeas, xgeas, xgeas, xgel1}},
    {7, {xhuas, xhul1, xhul2, xhuas, xhuas, xhuas, xhul1}},
    {8, {xitas, xitl1, xitas, xitas, xitas, xitas, xitl1}},
    {9, {xnoas, xnol1, xnoas, xnoas, xnoas, xnoas, xnol1}},
    {10, {xpoas, xpol1, xpoas, xpoas, xpoas, xpoas, xpol1}},
    {11, {xspas, xspl1, xspas, xspas, xspas, xspas, xspl1}},
    {12, {xswas, xswl1, xswas, xswas, xswas, xswas, xswl1}},
    {13, {xchas, xchl1, xchas, xchas, xchas, xchas, xchl1}},
    {14, {xl1as, nullptr, xl1l2, xl1as, xl1lh, xl1lg, nullptr}},
    {15, {xl2as, xl2l1, nullptr, xl2as, xl2as, xl2lg, xl2l9}},
    {16, {xdmas, xdml1, xl1l2, xdmas, xdmas, xl1lg, xdml9}},
    {17, {xneas, xnel1, xnel2, xneas, xneas, xneas, xnel9}},
    {18, {x43as, x43l1, x43l2, x43as, x43as, xleft128, x43l1}},
    {19, {x85as, x85l1, x85l2, x85as, x85as, x85as, x85l1}},
    {20, {x52as, x52l1, x52l2, x52as, x52as, x52as, x52l1}},
    {21, {xaqas, xaql1, xaql2, xaqas, xaqas, xaqas, xaql1}},
    {22, {xdgas, xdgl1, xdgl2, xdgas, xdgas, xdgas, xdgl1}},
    {23, {xr8as, xr8l1, xr8l2, xr8as, xr8as, xr8as, xr8l1}},
    {24, {xlcas, xlcas, xlcas, nullptr, xlcas, xleft160, xlcas}},
    {25, {xacas, xacas, xacas, xaclc, xacas, xleft128, xacas}},
    {26, {xskas, xskas, xskas, xskcy, xskas, xskas, xskas}},
    {27, {xk8as, xk8as, xk8as, xk8lc, xk8as, xk8as, xk8as}},
    {32, {xh7as, xh7as, xh7as, xh7as, xh7lh, xh7as, xh7as}},
    {33, {xlhas, xlhl1, xlhas, xlhas, nullptr, nullptr, xlhl1}},
    {34, {x62as, x62l1, x62as, x62as, x62lh, x62as, x62l1}},
    {35, {xegas, xegas, xegas, xegas, xegas, xeglg, xegas}},
    {36, {xlgas, xlgl1, xl2lg, xleft160, xlgas, nullptr, xlgl1}},
    {37, {x69as, x69l1, xleft128, xleft128, x69as, x69lg, x69l1}},
    {38, {xl9as, nullptr, xl9l2, xl1as, xl1as, xl1as, nullptr}},
    {39, {x58as, x58l1, x58l2, xleft128, x58as, x58as, x58l9}},
    {40, {x55as, x55as, x55as, x55lc, x55as, xleft128, x55as}},
    {41, {x1251as, x1251as, x1251as, x1251lc, x1251as, xleft128, x1251as}},
    {42, {xleft128, xleft128, xleft128, xbulc, xleft128, xleft128, xleft128}},
    {43, {x1250as, x1250l1, x1250l2, x1250as, x1250as, x1250as, x1250l9}},
    {44, {xmzas, xmzl1, xmzl2, xmzas, xmzas, xmzas, xmzl9}},
    {47, {xk8as, xk8as, xk8as, xkrlc, xk8as, xk8as, xk8as}},
    {48, {xk8as, xk8as, xk8as, xkulc, xk8as, xk8as, xk8as}},
    {49, {xw1as, xw1l1, xw1l2, xw1lc, xw1lh, xw1lg, xw1l9}},
};

// Transfer set to file set, in the same column order. Functions that spell out letters must push
// to the packet data, hence xl1lh_r and zl1as where sendrows has xl1lh and xl1as. Many first cells
// are null because the file set contains ASCII; row 26 needs xassk because Short KOI has no small
// Latin letters.
static const xlrow recvrows[] = {
    {0, {nullptr, zl1as, xl2as, xlcas, xlhas, xlgas, zl9as}},
    {1, {nullptr, xl1uk, xl2as, xlcas, xlhas, xlgas, xl1uk}},
    {2, {nullptr, xl1du, xl2as, xlcas, xlhas, xlgas, xl1du}},
    {3, {nullptr, xl1fi, xl2as, xlcas, xlhas, xlgas, xl1fi}},
    {4, {nullptr, xl1fr, xl2as, xlcas, xlhas, xlgas, xl1fr}},
    {5, {nullptr, xl1fc, xl2as, xlcas, xlhas, xlgas, xl1fc}},
    {6, {nullptr, xl1ge, xl2as, xlcas, xlhas, xlgas, xl1ge}},
    {7, {nullptr, xl1hu, xl2as, xlcas, xlhas, xlgas, xl1hu}},
    {8, {nullptr, xl1it, xl2as, xlcas, xlhas, xlgas, xl1it}},
    {9, {nullptr, xl1no, xl2as, xlcas, xlhas, xlgas, xl1no}},
    {10, {nullptr, xl1po, xl2as, xlcas, xlhas, xlgas, xl1po}},
    {11, {nullptr, xl1sp, xl2as, xlcas, xlhas, xlgas, xl1sp}},
    {12, {nullptr, xl1sw, xl2as, xlcas, xlhas, xlgas, xl1sw}},
    {13, {nullptr, xl1ch, xl2as, xlcas, xlhas, xlgas, xl1ch}},
    {14, {nullptr, nullptr, xl2l1, xlcas, xlhl1, xlgas, nullptr}},
    {15, {nullptr, xl1l2, nullptr, xlcas, xlhas, xlgas, xl1l2}},
    {16, {nullptr, xl1dm, xl2l1, xlcas, xlhl1, xlgas, xl9dm}},
    {17, {nullptr, xl1ne, xl2ne, xlcas, xlhas, xlgas, xl9ne}},
    {18, {nullptr, xl143, xl243, xlcas, xlhas, xlgas, xl143}},
    {19, {nullptr, xl185, xl285, xlcas, xlhas, xlgas, xl185}},
    {20, {nullptr, xl152, xl252, xlcas, xlhas, xlgas, xl152}},
    {21, {nullptr, xl1aq, xl2aq, xlcas, xlhas, xlgas, xl1aq}},
    {22, {nullptr, xl1dg, xl2dg, xlcas, xlhas, xlgas, xl1dg}},
    {23, {nullptr, xl1r8, xl2r8, xlcas, xlhas, xlgas, xl1r8}},
    {24, {xaslc, zl1as, xl2as, nullptr, xlhas, xleft160, zl1as}},
    {25, {xasac, zl1as, xl2as, xlcac, xlhas, xleft128, zl1as}},
    {26, {xassk, xl1sk, xl2sk, xlcsk, nullptr, xassk, xl1sk}},
    {27, {xask8, zl1as, xl2as, xlck8, xlhas, xleft160, zl1as}},
    {32, {xash7, xl1h7, xl2h7, xlch7, xlhh7, nullptr, xl1h7}},
    {33, {nullptr, xl1lh_r, xl2as, xlcas, nullptr, xlgas, xl1lh_r}},
    {34, {nullptr, xl162, xl2as, xlcas, xlh62, xlgas, xl162}},
    {35, {xaseg, xl1eg, xassk, xassk, nullptr, xlgeg, xl1eg}},
    {36, {nullptr, xl1lg, xl2as, xleft160, xlhas, nullptr, xl1lg}},
    {37, {nullptr, xl169, xl2as, xleft128, xlhas, xlg69, xl169}},
    {38, {nullptr, nullptr, xl2l9, xlcas, xlhas, xlgas, nullptr}},
    {39, {nullptr, xl185, xl258, xlcas, xlhas, xlgas, xl958}},
    {40, {xas55, zl1as, xl2as, xlc55, xlhas, xleft128, zl1as}},
    {41, {xas1251, zl1as, xl2as, xlc1251, xlhas, xleft128, zl1as}},
    {42, {xleft128, zl1as, xl2as, xlcbu, xlhas, xleft128, zl1as}},
    {43, {xleft128, xl11250, xl21250, xlcas, xlhas, xleft128, xl91250}},
    {44, {xleft128, xl1mz, xl2mz, xlcas, xlhas, xleft128, xl9mz}},
    {47, {nullptr, zl1as, xl2as, xlckr, xlhas, xleft160, zl1as}},
    {48, {nullptr, zl1as, xl2as, xlcku, xlhas, xleft160, zl1as}},
    {49, {nullptr, xl1w1, xl2w1, xlcas, xlhw1, xlgw1, xl9w1}},
};

// The cells, filled from the rows above before anything runs; an empty cell passes bytes
// unchanged.
xlbyte xls[MAXTCSETS][MAXFCSETS];
// In both arrays the transfer set is the first index and the file set the second. They have static
// storage, so cells that no row fills are null from the start.
xlbyte xlr[MAXTCSETS][MAXFCSETS];
// A single static object does the filling in its constructor, during the initialisation of this
// source file. C++ does not fix the order between source files, so static objects elsewhere must
// not count on filled cells.
static struct xlfill {
    xlfill()
    {
        // The rows reach file set 49 and the columns transfer set 8, so the arrays need at least
        // 50 and 9 places in those dimensions. Should two rows have the same number, the later one
        // wins, its null cells included.
        for (const xlrow &r : sendrows)
            for (int k = 0; k < 7; k++)
                xls[xlcol[k]][r.fcs] = r.t[k];
        for (const xlrow &r : recvrows)
            for (int k = 0; k < 7; k++)
                xlr[xlcol[k]][r.fcs] = r.t[k];
    }
} xlfill_now;
