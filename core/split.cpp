// The word splitter (break and include sets, quoted and bracketed groups, escapes,
// all words or one) and the one sort routine for string arrays.
#include "core/strings.h"
#include "core/limits.h"
#include "core/logs.h"
#include <cstdlib>
#include <cstring>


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

// -1, 0 or 1 for k1 against k2; numeric mode knows only "greater" and "less".
static int sortcmp(const char *k1, const char *k2, int mode)
{
    if (mode == 2) {
        if (!isfloat(k1, 1))
            return -1;
        double v1 = floatval;
        if (!isfloat(k2, 1))
            return -1;
        return v1 > floatval ? 1 : -1;
    }
    return qzstrcmp(k1, k2, -1, mode);
}

void sh_sort(char **array, char **parallel, int n, int keycol, int desc, int mode)
{
    if (!array || n <= 1)
        return;
    if (keycol < 0)
        keycol = 0;
    for (int d = n / 2; d > 0; d /= 2) {
        for (int j = 0; j < n - d; j++) {
            char *take = array[j + d];
            char *ptake = parallel ? parallel[j + d] : nullptr;
            const char *k2 = sortkey(take, keycol);
            int i = j;
            for (; i >= 0; i -= d) {
                int r = sortcmp(sortkey(array[i], keycol), k2, mode);
                if (desc ? r > 0 : r < 0)
                    break;
                array[i + d] = array[i];
                if (parallel)
                    parallel[i + d] = parallel[i];
            }
            array[i + d] = take;
            if (parallel)
                parallel[i + d] = ptake;
        }
    }
}
