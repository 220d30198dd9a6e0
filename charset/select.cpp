// Translation selection.
#include "charset/charsets.h"

// The cells are filled when the byte translators land; an empty cell passes bytes unchanged.
xlbyte xls[MAXTCSETS][MAXFCSETS];

// PENDING: translation comes with the character-set issue; nothing is translated yet.
void setxlatype(int, int) {}
int xpnbyte(int, int, int, int (*)(char)) { return -1; }

// PENDING: the translation kinds come with the character-set issue; until then files
// travel untranslated (kind 0) and these are never reached.
int xlatype = 0;
xlbyte sx = nullptr, rx = nullptr;
int cseqtab[MAXTCSETS] = {-1, 0, 14, 15, 24, 30, 33, 36, 38, 45, 46};
int xgnbyte(int, int, int (*)()) { return -2; }
void zkanjf() {}
int zkanji(int (*fn)()) { return fn(); }
void xkanjf() {}
int xkanji(int c, int (*fn)(char)) { return fn(static_cast<char>(c)) < 0 ? -1 : 0; }
