// The word splitter (break and include sets, quoted and bracketed groups, escapes,
// all words or one) and the one sort routine for string arrays.
#include "core/strings.h"
#include "core/limits.h"
#include "core/logs.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>


qz_split qz_sval = {nullptr, 0};

// Word slots 0..QZ_MAXWORDS, each owning a buffer kept from call to call.
static char **slots = nullptr;
static int *slotcap = nullptr;

// Copies len characters into slot k, growing its buffer by a quarter when needed.
// A buffer that cannot be had leaves the slot null with capacity 0.
static void setword(int k, const char *s, int len)
{
    if (!slots[k] || slotcap[k] < len) {
        int cap = len < 16 ? 16 : len + len / 4;
        free(slots[k]);
        slots[k] = (char *)malloc((size_t)cap + 1);
        slotcap[k] = slots[k] ? cap : 0;
        if (!slots[k])
            return;
    }
    memcpy(slots[k], s, (size_t)len);
    slots[k][len] = '\0';
}

static void clearword(int k)
{
    if (slots[k])
        slots[k][0] = '\0';
}

// The private working copy, replaced by a larger one when a text does not fit.
static char *work = nullptr;
static int workcap = 0;

static bool inset(const char *set, int c)
{
    return set && c && strchr(set, c);
}

static bool isalnumascii(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

static constexpr char openers[] = "\"{'([<";
static constexpr char closers[] = "\"}')]>";

// The enabled group kind that c opens (its closer), or 0.
static int closerof(int c, int mask)
{
    for (int b = 0; b < 6; b++)
        if ((mask & (1 << b)) && c == openers[b])
            return closers[b];
    return 0;
}

static bool isquotechar(int c)
{
    return c == '"' || c == '\'';
}

qz_split *qzsplit(int all, int wanted, const char *text, const char *brk, const char *incl,
                  int group, int quote, int emptyf)
{
    debug(F111, "qzsplit", text, wanted);
    qz_sval.count = 0;
    if (!slots) {
        slots = (char **)calloc(QZ_MAXWORDS + 1, sizeof *slots);
        slotcap = (int *)calloc(QZ_MAXWORDS + 1, sizeof *slotcap);
        if (!slots || !slotcap) {
            free(slots);
            free(slotcap);
            slots = nullptr;
            slotcap = nullptr;
            qz_sval.count = -1;
            return &qz_sval;
        }
    }
    qz_sval.words = slots;
    clearword(1);
    if (!text || !*text || (!all && wanted < 1))
        return &qz_sval;

    int len = (int)strlen(text);
    if (len >= workcap) {
        int cap = len + len / 4 > 255 ? len + len / 4 : 255;
        free(work);
        work = (char *)malloc((size_t)cap + 1);
        workcap = work ? cap : 0;
        if (!work) {
            qz_sval.count = -1;
            return &qz_sval;
        }
    }
    memcpy(work, text, (size_t)len + 1);

    if (group < 0)
        group = 63;
    if (!brk || !*brk)
        brk = nullptr;

    enum { BETWEEN, INWORD, INGROUP } state = BETWEEN;
    int nwords = 0;          // words found so far
    int stored = 0;          // words stored (all-words mode)
    bool found = false;      // single-word mode: the wanted word is in slot 1
    int ws = 0, wp = 0;      // start and write position of the word being built in work
    bool quoted = false;     // a quote mark is at the front of the next word or group
    bool grouped = false;    // a group just ended: the next break character is its end
    int depth = 0;
    char expect[QZ_MAXGROUPDEPTH + 1];

    // Ends the word built at work[ws..wp); false when the split must stop.
    auto endword = [&]() -> bool {
        nwords++;
        if (all) {
            if (nwords > QZ_MAXWORDS) {
                qz_sval.count = -2;
                return false;
            }
            setword(nwords, work + ws, wp - ws);
            stored = nwords;
            return true;
        }
        if (nwords == wanted) {
            setword(1, work + ws, wp - ws);
            found = true;
            return false;
        }
        return true;
    };

    bool escaped = false;
    for (int i = 0; i <= len; i++) {
        int c = (unsigned char)work[i];
        if (!escaped && c == '\\' && work[i + 1]) {
            escaped = true;
            // Between words a word begins at the escaped character; an escaped
            // backslash is classified like any other character instead.
            if (state == BETWEEN && work[i + 1] != '\\') {
                state = INWORD;
                grouped = false;
                ws = wp = i;
                if (quoted) {
                    ws = i - 1;   // the quote mark was met before: keep it in front
                    work[ws] = (char)quote;
                    quoted = false;
                }
            }
            continue;
        }
        bool esc = escaped && c != '\\';
        escaped = false;
        bool wordch = esc || (c >= 32 && (brk ? !strchr(brk, c) : isalnumascii(c))) || inset(incl, c);

        if (state == BETWEEN) {
            if (group && !esc && quote && c == quote) {
                quoted = true;
                grouped = false;
                continue;
            }
            int cl = group && !esc ? closerof(c, group) : 0;
            if (cl || wordch) {
                grouped = false;
                // Words are rebuilt in place: the write position never passes the
                // character being read.
                ws = wp = i;
                if (quoted) {
                    ws = i - 1;
                    work[ws] = (char)quote;
                }
                if (cl) {
                    state = INGROUP;
                    depth = 1;
                    expect[1] = (char)cl;
                    if (quoted)
                        work[wp++] = (char)c;
                    else
                        ws = wp = i + 1;
                } else {
                    state = INWORD;
                    work[wp++] = (char)c;
                    quoted = false;
                }
                continue;
            }
            // A break character; with empty fields each one ends a field, the final NUL too,
            // except the one that closes a group just stored, as a break closes a word:
            // a,"b,c",d holds three fields, not an empty one after the group.
            if (emptyf && !grouped) {
                ws = wp = i;
                if (!endword())
                    break;
            }
            grouped = false;
            if (c == 0)
                break;
            continue;
        }

        if (state == INWORD) {
            if (wordch) {
                work[wp++] = (char)c;
                continue;
            }
            state = BETWEEN;
            if (!endword() || c == 0)
                break;
            continue;
        }

        // In a group.
        if (c == 0) {
            endword();   // unfinished: the text after its opener, quote mark form included
            break;
        }
        if (!esc && c == expect[depth]) {
            if (--depth > 0) {
                work[wp++] = (char)c;
                continue;
            }
            if (quoted) {
                work[wp++] = (char)c;
                if (work[i + 1])
                    i++;   // the one character after the closer goes with it
            }
            state = BETWEEN;
            grouped = !quoted;   // the quote mark form already took the character after it
            quoted = false;
            if (!endword())
                break;
            continue;
        }
        int cl = !esc && !isquotechar(c) ? closerof(c, group) : 0;
        if (cl) {
            if (depth >= QZ_MAXGROUPDEPTH) {
                qz_sval.count = -2;
                break;
            }
            expect[++depth] = (char)cl;
        }
        work[wp++] = (char)c;
    }

    if (!all) {
        if (qz_sval.count != -2)
            qz_sval.count = found ? 1 : 0;
        if (!found)
            clearword(1);
        return &qz_sval;
    }
    if (qz_sval.count != -2)
        qz_sval.count = stored;
    if (stored < QZ_MAXWORDS)
        clearword(stored + 1);   // nothing follows the last word stored
    if (deblog && qz_sval.count > 0)
        for (int k = 1; k <= stored; k++)
            dodebug(F111, "qzsplit result", slots[k], k);
    return &qz_sval;
}

// The key of an entry: from the key column on, empty when the string is shorter.
static const char *sortkey(const char *s, int col)
{
    if (!s)
        return "";
    for (int i = 0; i < col; i++)
        if (!s[i])
            return "";
    return s + col;
}

// What decides an element's place: its rank among the keys (equal keys, equal rank),
// or -1 for a key that is not a number in numeric mode.
static std::vector<int> sortranks(char **array, int n, int keycol, int desc, int mode)
{
    std::vector<int> rank((size_t)n, -1), idx;
    idx.reserve((size_t)n);
    if (mode == 2) {
        std::vector<double> val((size_t)n);
        for (int i = 0; i < n; i++)
            if (isfloat(sortkey(array[i], keycol), 1) && !std::isnan(floatval)) {
                val[(size_t)i] = floatval;
                idx.push_back(i);
            }
        std::sort(idx.begin(), idx.end(), [&](int a, int b) { return val[(size_t)a] < val[(size_t)b]; });
        int r = 0;
        for (size_t k = 0; k < idx.size(); k++) {
            if (k && val[(size_t)idx[k - 1]] < val[(size_t)idx[k]])
                r++;
            rank[(size_t)idx[k]] = r;
        }
        return rank;
    }
    std::vector<const char *> key((size_t)n);
    for (int i = 0; i < n; i++) {
        key[(size_t)i] = sortkey(array[i], keycol);
        idx.push_back(i);
    }
    std::sort(idx.begin(), idx.end(), [&](int a, int b) {
        return qzstrcmp(key[(size_t)a], key[(size_t)b], -1, mode) < 0;
    });
    int r = 0;
    for (size_t k = 0; k < idx.size(); k++) {
        if (k && qzstrcmp(key[(size_t)idx[k - 1]], key[(size_t)idx[k]], -1, mode) != 0)
            r++;
        rank[(size_t)idx[k]] = r;
    }
    if (desc)   // descending text is ascending on the ranks turned round
        for (int &v : rank)
            v = r - v;
    return rank;
}

// Descending numeric insertion of one chain. An element that is not a number passes
// everything, and everything passes it; a number stops just after the last number
// already placed that is greater. So the numbers keep a descending order (a later
// equal one in front), and each non-number travels with the number it last stood
// behind: a number put in after another takes over the non-numbers that followed it.
static void numdescpass(std::vector<int> &c, const std::vector<int> &rank, std::vector<int> &tail,
                        std::vector<int> &next)
{
    std::map<int, int> first;   // rank -> the earliest placed number of that rank
    std::vector<int> nums;
    int front = -1;             // the non-numbers ahead of every number
    for (int x : c) {
        if (rank[(size_t)x] < 0) {
            next[(size_t)x] = front;
            front = x;
            continue;
        }
        auto it = first.upper_bound(rank[(size_t)x]);
        int &from = it == first.end() ? front : tail[(size_t)it->second];
        tail[(size_t)x] = from;
        from = -1;
        first.emplace(rank[(size_t)x], x);
        nums.push_back(x);
    }
    std::reverse(nums.begin(), nums.end());
    std::stable_sort(nums.begin(), nums.end(),
                     [&](int a, int b) { return rank[(size_t)a] > rank[(size_t)b]; });
    c.clear();
    for (int z = front; z >= 0; z = next[(size_t)z])
        c.push_back(z);
    for (int y : nums) {
        c.push_back(y);
        for (int z = tail[(size_t)y]; z >= 0; z = next[(size_t)z])
            c.push_back(z);
    }
}

// The Shell sort with the gap sequence n/2, n/4 ... 1. Each gap's insertion pass moves an
// element down its chain past every element greater or equal (ascending) or less or
// equal (descending), so equal ones walk past each other; in numeric mode a key that
// is not a number is neither greater nor equal. Rather than walk, each pass gives the
// order that walk would give, in n log n: for text and for descending numbers without
// non-numbers a stable sort of the chain taken in reverse; for ascending numbers a
// stable sort of each run between non-numbers (which never move); and the walk's own
// rule for descending numbers among non-numbers. Equal elements and the parallel array
// therefore end exactly where the walk leaves them.
void sh_sort(char **array, char **parallel, int n, int keycol, int desc, int mode)
{
    if (!array || n <= 1)
        return;
    if (keycol < 0)
        keycol = 0;
    std::vector<int> rank = sortranks(array, n, keycol, desc, mode);
    std::vector<int> ord((size_t)n), c, tail((size_t)n), next((size_t)n);
    for (int i = 0; i < n; i++)
        ord[(size_t)i] = i;
    auto byrank = [&](int a, int b) { return rank[(size_t)a] < rank[(size_t)b]; };
    for (int d = n / 2; d > 0; d /= 2) {
        for (int r = 0; r < d; r++) {
            c.clear();
            for (int i = r; i < n; i += d)
                c.push_back(ord[(size_t)i]);
            if (mode == 2 && desc) {
                numdescpass(c, rank, tail, next);
            } else if (mode == 2) {
                for (auto b = c.begin(); b != c.end();) {
                    auto e = std::find_if(b, c.end(), [&](int x) { return rank[(size_t)x] < 0; });
                    std::stable_sort(b, e, byrank);
                    b = e == c.end() ? e : e + 1;
                }
            } else {
                std::reverse(c.begin(), c.end());
                std::stable_sort(c.begin(), c.end(), byrank);
            }
            for (size_t k = 0; k < c.size(); k++)
                ord[(size_t)r + k * (size_t)d] = c[k];
        }
    }
    std::vector<char *> was(array, array + n);
    for (int i = 0; i < n; i++)
        array[i] = was[(size_t)ord[(size_t)i]];
    if (parallel) {
        was.assign(parallel, parallel + n);
        for (int i = 0; i < n; i++)
            parallel[i] = was[(size_t)ord[(size_t)i]];
    }
}
