// Keyword tables: the one lookup that serves every table (whole word, unique
// abbreviation, distinct codes for ambiguous and no match), exact and reverse lookups,
// and the cache of hot words that scripts look up over and over.
#include "cmd/parser.h"
#include <climits>
#include <cstdint>
#include <cstring>

const char *lucmd[LUCACHE];
const kwentry *lutab[LUCACHE];
int luval[LUCACHE];
int luidx[LUCACHE];
int lusize = 0;
int lucalls = 0, luhits = 0, xxhits = 0, luloop = 0;
// For each first letter, the places in the hot list of the words that begin with it
// (a word may since have gone): a word is compared only with those.
static uint32_t luat[256];
static_assert(LUCACHE <= 32, "one bit a place");

// The statistics stop at their largest value: a long-running session must not
// overflow them.
static void tally(int &n)
{
    if (n < INT_MAX)
        n++;
}

// ASCII letters only: keyword order and matching must not depend on the locale.
static inline unsigned char kwfold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + ('a' - 'A')) : c;
}

static inline const char *kwtext(const kwentry &row)
{
    return row.kwd ? row.kwd : "";
}

// 1 when word (of length len) is a case-insensitive prefix of text.
static bool kwprefix(const char *word, int len, const char *text)
{
    for (int i = 0; i < len; i++) {
        if (!text[i] || kwfold((unsigned char)text[i]) != kwfold((unsigned char)word[i]))
            return false;
    }
    return true;
}

// The tables that never change while the program runs (the command, condition,
// variable and function tables given to luinit): a word's result there is remembered
// by its exact text, so a script's words are scanned for once.
static inline uint32_t kwseed(const kwentry *table)
{
    return 2166136261u ^ (uint32_t)((uintptr_t)table >> 3);
}

static inline uint32_t kwstep(uint32_t h, char c)
{
    return (h ^ (unsigned char)c) * 16777619u;
}

static inline unsigned kwmix(uint32_t h)
{
    h ^= h >> 16;   // the bits well mixed, so that any slice of them will do
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    return h ^ (h >> 16);
}

unsigned kwhash(const kwentry *table, const char *word, size_t len)
{
    uint32_t h = kwseed(table);
    for (size_t i = 0; i < len; i++)
        h = kwstep(h, word[i]);
    return kwmix(h);
}

static const kwentry *fixedtab[4];
static int nfixed = 0;

namespace {
struct kwmemo {
    const kwentry *table = nullptr;
    int n = 0;
    int val = 0;
    int idx = -1;
    char word[24] = "";
};
constexpr int NMEMO = 256;
constexpr int NOIDX = INT_MIN;
kwmemo memos[NMEMO];
}  // namespace

static bool fixedtable(const kwentry *table)
{
    for (int i = 0; i < nfixed; i++)
        if (fixedtab[i] == table)
            return true;
    return false;
}

static void setfixed(const kwentry *table, int n)
{
    if (table && n > 0 && nfixed < 4 && !fixedtable(table))
        fixedtab[nfixed++] = table;
}

static int scan(const kwentry table[], const char *word, int n, int *idx);

// Returns the value of the matched row, -1 no match, -2 ambiguous (idx: the first row
// that begins with the word), -3 empty word or no rows. Nothing is printed.
int lookup(const kwentry table[], const char *word, int n, int *idx)
{
    if (!word || n <= 0 || !table || !*word)
        return -3;
    unsigned char w = kwfold((unsigned char)*word);
    tally(lucalls);

    for (uint32_t m = luat[w]; m; m &= m - 1) {
        int j = __builtin_ctz(m);
        if (j >= lusize)
            break;
        if ((unsigned char)lucmd[j][0] == w && lutab[j] == table && !std::strcmp(word, lucmd[j])) {
            if (idx)
                *idx = luidx[j];
            tally(luhits);
            return luval[j];
        }
    }
    if (!fixedtable(table))
        return scan(table, word, n, idx);
    // The length and the hash of kwhash in one pass over the word.
    uint32_t fnv = kwseed(table);
    size_t len = 0;
    for (; len < sizeof memos[0].word && word[len]; len++)
        fnv = kwstep(fnv, word[len]);
    if (len >= sizeof memos[0].word)
        return scan(table, word, n, idx);
    // Two places a word may be remembered in, so that two words seldom keep pushing
    // each other out.
    unsigned h = kwmix(fnv);
    kwmemo *at[2] = {&memos[h % NMEMO], &memos[(h >> 16) % NMEMO]};
    for (kwmemo *e : at) {
        if (e->table == table && e->n == n && !std::memcmp(e->word, word, len + 1)) {
            if (idx && e->idx != NOIDX)
                *idx = e->idx;
            return e->val;
        }
    }
    kwmemo &m = at[0]->table && !at[1]->table ? *at[1] : *at[0];
    int x = NOIDX;   // a miss leaves the caller's index as it was
    int v = scan(table, word, n, &x);
    m.table = table;
    m.n = n;
    m.val = v;
    m.idx = x;
    std::memcpy(m.word, word, len + 1);
    if (idx && x != NOIDX)
        *idx = x;
    return v;
}

// The lookup itself, through the table.
static int scan(const kwentry table[], const char *word, int n, int *idx)
{
    unsigned char w = kwfold((unsigned char)*word);
    int len = (int)std::strlen(word);
    int start = 0;
    if (n >= 5) {
        // Halve towards the first row of the word's letter; the scan does the rest.
        int lo = 0, hi = n;
        unsigned char c = 0;
        for (int i = 0; i < 11; i++) {
            int mid = lo + (hi - lo) / 2;
            c = kwfold((unsigned char)kwtext(table[mid])[0]);
            if (c < w)
                lo = mid;
            else
                hi = mid;
            if (!(lo + 2 < hi))
                break;
        }
        start = lo + (c < w ? 1 : 0);
        if (start > 0)
            tally(xxhits);
    }

    int k = start;
    for (; k < n - 1; k++) {
        tally(luloop);
        const char *text = kwtext(table[k]);
        if (!*text)
            continue;
        unsigned char c = kwfold((unsigned char)text[0]);
        if (c > w)
            return -1;
        if (c != w)
            continue;
        if (kwprefix(word, len, text)) {
            if (!text[len])   // the whole word
                goto match;
            // An abbreviation is unique when the next row does not begin with it too.
            if (kwprefix(word, len, kwtext(table[k + 1]))) {
                if (idx)
                    *idx = k;
                return -2;
            }
            goto match;
        }
    }
    // The last counted row is never ambiguous and has no early exit.
    if (k != n - 1 || !kwprefix(word, len, kwtext(table[k])))
        return -1;
match:
    if (idx)
        *idx = k;
    return table[k].kwval;
}

// Exact whole-word lookup (the table need not be sorted). A matched one-character word
// is lower-cased in the caller's string.
int xlookup(const kwentry table[], char *word, int n, int *idx)
{
    if (!word)
        word = const_cast<char *>("");
    if (!*word || n <= 0 || !table)
        return -3;
    unsigned char w = kwfold((unsigned char)*word);
    int len = (int)std::strlen(word);
    for (int k = 0; k < n; k++) {
        const char *text = kwtext(table[k]);
        if (len == 1) {
            if (text[0] && !text[1] && kwfold((unsigned char)text[0]) == w) {
                word[0] = (char)w;
                if (idx)
                    *idx = k;
                return table[k].kwval;
            }
        } else if (kwfold((unsigned char)text[0]) == w && (int)std::strlen(text) == len &&
                   kwprefix(word, len, text)) {
            if (idx)
                *idx = k;
            return table[k].kwval;
        }
    }
    return -1;
}

const char *rlookup(const kwentry table[], int n, int value)
{
    if (!table)
        return nullptr;
    for (int k = 0; k < n; k++) {
        if (table[k].kwval == value)
            return table[k].kwd;
    }
    return nullptr;
}

int luadd(const kwentry table[], int n, const char *word)
{
    if (lusize >= LUCACHE || !table || !word)
        return -1;
    int x = -1;
    int v = lookup(table, word, n, &x);
    luat[(unsigned char)*word] |= (uint32_t)1 << lusize;
    lucmd[lusize] = word;
    lutab[lusize] = table;
    luval[lusize] = v;
    luidx[lusize] = x;
    lusize++;
    return lusize < LUCACHE ? 0 : -1;
}

void luinit(const kwentry *cmdtab, int ncmd, const kwentry *iftab, int nif,
            const kwentry *vartab, int nvars, const kwentry *fnctab, int nfuncs)
{
    // The words of the loop and condition machinery, hottest first.
    enum { C, I, V, F };
    static constexpr struct { const char *word; int tab; } hot[] = {
        {"if", C}, {"not", I}, {"cmdlevel", V}, {"goto", C}, {">", I}, {"incr", C},
        {"def", C}, {"_assign", C}, {"echo", C}, {"eval", F}, {"lit", F}, {"do", C},
        {"_getargs", C}, {"<", I}, {"_putargs", C}, {"asg", C}, {"else", C},
    };
    const kwentry *tabs[] = {cmdtab, iftab, vartab, fnctab};
    const int counts[] = {ncmd, nif, nvars, nfuncs};
    for (int t = 0; t < 4; t++)
        setfixed(tabs[t], counts[t]);
    for (const auto &h : hot) {
        if (!tabs[h.tab] || counts[h.tab] <= 0)
            continue;   // that table is not built yet
        if (luadd(tabs[h.tab], counts[h.tab], h.word) < 0)
            break;
    }
}
