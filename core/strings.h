// The common string and number library: bounded copies and joins, searching,
// case and layout, owned heap strings, number-to-text rings and Base64.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Bounded copying and joining: n is always the full size of the destination.
// A null source makes the destination empty and gives 0 (for qzstrncat too).
int qzstrncpy(char *dest, const char *src, int n);   // characters copied
int qzstrncat(char *dest, const char *src, int n);   // characters appended
// For a name, a path or a command, where a shortened text would name something else:
// copies or joins whole, or leaves dest empty and gives false when it does not fit.
[[nodiscard]] bool qzcopyfit(char *dest, const char *src, int n);
[[nodiscard]] bool qzjoinfit(char *dest, int n, const char *s1, const char *s2,
                             const char *s3, const char *s4);
// Joins the pieces (null ones skipped): the total length, or minus the characters
// written when a piece had to be cut.
int qzmakmsg(char *buf, int n, const char *s1, const char *s2, const char *s3, const char *s4);
int qzmakxmsg(char *buf, int n, const char *s1, const char *s2, const char *s3, const char *s4,
              const char *s5, const char *s6, const char *s7, const char *s8, const char *s9,
              const char *s10, const char *s11, const char *s12);

// Searching and comparing.
char *qzstrchr(const char *s, int c);                // c = 0 finds the terminator
char *qzstrrchr(const char *s, int c);               // null for c = 0
char *qzstrpbrk(const char *s, const char *set);
int qzrchar(const char *s);                          // last character 0-255, 0 if none
int qzstrpre(const char *s1, const char *s2);        // length of the common prefix, any case
// -1, 0, 1 over at most n characters (n < 0: all); cs = 0 ignores case.
int qzstrcmp(const char *s1, const char *s2, int n, int cs);
// 1-based position of s1 in s2 or 0: forward from column t (t < 0: the last column), or
// backward (r != 0) from t columns before the last candidate.
int qzindex(const char *s1, const char *s2, int t, int r, int cs);
char *qzstrstr(const char *s, const char *sub);

// Case and layout, in place.
int qzupper(char *s);                                // the length of s
int qzlower(char *s);
// Fixed fields of exactly n bytes, no NUL written.
void rset(char *dest, const char *src, int n, int fill);
void lset(char *dest, const char *src, int n, int fill);
int untabify(const char *src, char *dest, int n);    // 0, or -1 when cut to fit
// Encloses s in doublequotes or braces when it holds a blank and the result fits in n;
// the new length (strlen + 2 also when there is no blank), or the old one when not fitting.
int dquote(char *s, int n, int brace);
char *brstrip(char *s);                              // s without one enclosing pair
extern int dblquo;                                   // doublequotes enclose like braces

// Text from outside (a peer's file name or message, a server's reply) as the program's own
// messages and displays show it: a C0 control or DEL as ^X (ESC is ^[, DEL ^?), a C1
// control - a stray byte 0x80-0x9F or a valid UTF-8 character U+0080-U+009F - as \ooo per
// byte; every other byte, valid multibyte characters included, as it is. The terminal
// then acts on none of it. A null s gives "".
std::string visible(std::string_view s);
std::string visible(const char *s);

// Names.
const char *chartostr(int c);
const char *parnam(int code);

// Owned heap strings: malloc'd copies, each owned by its variable and replaced only here.
extern int makestrlen;                               // length of the last string copied
void makestr(char **p, const char *s);               // s null frees; "" gives an empty copy
void xmakestr(char **p, const char *s);              // as makestr, but null leaves *p alone
// Stores s (len characters and its NUL) in the heap block of the owned string old when
// the block holds it with little to spare (s may lie inside old): true, else false and
// old untouched. A value replaced this way allocates nothing.
bool reusestr(char *old, const char *s, size_t len);
// Fills list[0..n-1] with the brace groups of s ("{{a}{b} c}": a, b, c) or s itself; the
// list ends at the first null slot.
void makelist(const char *s, char *list[], int n);

// Number to text. Decimal and 0x-hex results live in one shared 1024-byte ring and stay
// valid until about 1 KB of later results (at least 30) have been made; the others are
// in small rings or static buffers as noted.
char *qzltoa(int32_t n);
char *qzitoa(int32_t n);
char *qzultoa(uint32_t n);
char *qzuitoa(uint32_t n);
char *qzfstoa(int64_t n);                 // "OVERFLOW" for the most negative value
char *qzctoa(int c);                      // ring of 15
char *qzltox(int32_t n);                  // "0x" and an even number of lower-case digits
char *qzitox(int32_t n);
char *qzctox(int c, int uc);              // ring of 16
char *ulongtohex(uint32_t n, int len);    // static
char *hhmmss(int secs);                   // static

// Text to number and tests.
extern double floatval;
int chknum(const char *s);
int rdigits(const char *s);
int isfloat(const char *s, int partial);
int64_t qzatofs(const char *s);
uint32_t hextoulong(const char *s, int n);
char *qzradix(const char *s, int from, int to);   // static; null on bad input

// Base64.
int b8tob64(const char *src, int n, char *dest, int size);
int b64tob8(const char *src, int n, char *dest, int size);

// Word splitting. The words are at words[1..count] and stay valid until the next call.
// count: the number of words (all-words mode), 1 or 0 (single-word mode), -1 out of
// memory, -2 more than 4096 words or groups nested deeper than 63.
struct qz_split {
    char **words;
    int count;
};
extern qz_split qz_sval;
// grouping bits: 1 "..", 2 {..}, 4 '..', 8 (..), 16 [..], 32 <..>; negative means all.
qz_split *qzsplit(int all, int wanted, const char *text, const char *brk, const char *incl,
                  int group, int quote, int emptyf);
// Shell sort of array[0..n-1] by the key from column keycol on; parallel (or null) moves
// along. mode: 0 text ignoring case, 1 exact text, 2 numeric.
void sh_sort(char **array, char **parallel, int n, int keycol, int desc, int mode);

// Wildcard matching. opts: QZM_DOTOK names beginning with "." may match (a caller
// honouring the dot-file setting passes it when the setting is on), QZM_PATH path mode,
// QZM_SEARCH search mode. Returns 0 for no match, else the 1-based position where the
// match starts (1 when the pattern is empty or begins with "*").
constexpr int QZM_DOTOK = 1, QZM_PATH = 2, QZM_SEARCH = 4;
int qzmatch(const char *pattern, const char *string, int cs, int opts);
int ispattern(const char *s);
