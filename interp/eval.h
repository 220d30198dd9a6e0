// The backslash evaluator: the string processor every command field passes through.
#pragma once
#include "cmd/parser.h"
#include <cstddef>
#include <deque>

// Expands s at *dest, leaves *dest on the NUL and lowers *room: 0, or -1 on failure.
int zzstring(const char *s, char **dest, int *room);
// As zzstring, for the text of a command for the shell: a file name that \v(filename)
// or \v(filespec) puts into the text reaches the shell as one word, whatever it holds,
// quoted for its place there (bare, or inside the text's own quotes).
int zzshell(const char *s, char **dest, int *room);
extern xstrfn xxstring;      // zzstring, or null while command quoting is off
extern int itsapattern;
extern int isjoin;
int isaarray(const char *name);
extern char psave[PROMPTSIZ];   // a prompt the evaluator saved while it ran a command
// 1 when the word is a variable or function reference, else 0.
int chkvar(const char *s);
// S-expressions. dosexp: the value of s, with or without its outer parentheses, in
// a slot of the current depth kept until the next evaluation there; empty after an
// error, which sexprc counts (a top-level call starts it at 0). fsexpflag is raised
// while \fsexpression runs one.
char *dosexp(char *s);
extern int fsexpflag;
extern int sexpdep;    // nesting depth of the evaluation running
extern int sexpdmax;   // greatest depth reached
extern int sexprmax;   // length of the longest result
extern int sexprc;     // errors of the current top-level evaluation
extern int sexppv;     // truth of the last comparison: 1, 0, or -1 for none
// The number of top-level elements of s, or -1 when its parentheses do not balance.
int sexpelements(const char *s);
int shosexp();                        // SHOW SEXPRESSION
char *sexpdebug(const char *label);   // "dosexp[depth] label", for the debug log

// Work buffers kept from one use to the next so that a hot path allocates only while
// they grow: one slot per use in progress, since a use may start another before it
// ends (an S-expression runs a macro that runs more). The slot is held for the life
// of a slotuse, however its scope is left.
template <class T> struct slotpool {
    std::deque<T> slots;   // a deque keeps the slots in place as more are added
    size_t busy = 0;
};
template <class T> struct slotuse {
    slotpool<T> &pool;
    T &v;
    explicit slotuse(slotpool<T> &p) : pool(p), v(take(p)) {}
    ~slotuse() { pool.busy--; }
    slotuse(const slotuse &) = delete;
    slotuse &operator=(const slotuse &) = delete;
    static T &take(slotpool<T> &p)
    {
        if (p.slots.size() <= p.busy)
            p.slots.emplace_back();
        return p.slots[p.busy++];
    }
};
