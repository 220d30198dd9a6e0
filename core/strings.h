// The common string and number library: bounded copies and joins, searching,
// case and layout, owned heap strings, number-to-text rings and Base64.
#pragma once
#include <cstdint>

// Bounded copying and joining: n is always the full size of the destination.
int qzstrncpy(char *dest, const char *src, int n);
int qzstrncat(char *dest, const char *src, int n);
int qzmakmsg(char *buf, int n, const char *s1, const char *s2, const char *s3, const char *s4);
int qzmakxmsg(char *buf, int n, const char *s1, const char *s2, const char *s3, const char *s4,
              const char *s5, const char *s6, const char *s7, const char *s8, const char *s9,
              const char *s10, const char *s11, const char *s12);

// Searching and comparing.
char *qzstrchr(const char *s, int c);
char *qzstrrchr(const char *s, int c);
char *qzstrpbrk(const char *s, const char *set);
int qzrchar(const char *s);
int qzstrpre(const char *s1, const char *s2);
int qzstrcmp(const char *s1, const char *s2, int n, int cs);
int qzindex(const char *s1, const char *s2, int t, int r, int cs);
char *qzstrstr(const char *s, const char *sub);

// Case and layout, in place.
int qzupper(char *s);
int qzlower(char *s);
void rset(char *dest, const char *src, int n, int fill);
void lset(char *dest, const char *src, int n, int fill);
int untabify(const char *src, char *dest, int n);
int dquote(char *s, int n, int brace);
char *brstrip(char *s);
extern int dblquo;

// Names.
const char *chartostr(int c);
const char *parnam(int code);

// Owned heap strings.
extern int makestrlen;
void makestr(char **p, const char *s);
void xmakestr(char **p, const char *s);
void makelist(const char *s, char *list[], int n);

// Number to text (results live in shared rings; see numbers.cpp).
char *qzltoa(long n);
char *qzitoa(int n);
char *qzultoa(unsigned long n);
char *qzuitoa(unsigned int n);
char *qzfstoa(int64_t n);
char *qzctoa(int c);
char *qzltox(long n);
char *qzitox(int n);
char *qzctox(int c, int uc);
char *ulongtohex(unsigned long n, int len);
char *hhmmss(long secs);

// Text to number and tests.
extern double floatval;
int chknum(const char *s);
int rdigits(const char *s);
int isfloat(const char *s, int partial);
int64_t qzatofs(const char *s);
unsigned long hextoulong(const char *s, int n);
char *qzradix(const char *s, int from, int to);

// Base64.
int b8tob64(const char *src, int n, char *dest, int size);
int b64tob8(const char *src, int n, char *dest, int size);
