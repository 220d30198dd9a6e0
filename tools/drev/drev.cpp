// drev: the protocol table generator. Reads a state-machine description
// (declarations, rules, trailing code, separated by "%%" lines) and writes the
// protocol module: the declarations, the function drev with one case per rule,
// the transition table tbl, and the trailing code.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MAXWORD = 50;      // 49 word characters and the NUL
constexpr int MAXSTATES = 49;    // table rows 1-49 beside the unnamed start state 0
constexpr int MAXACTS = 127;     // table elements are 8 bits; -1 marks "no action"
constexpr int HASHSIZE = 101;
constexpr int NCOLS = 96;        // input characters 32-127
constexpr int STATEBYTES = 7;    // a rule's state set: 56 bits
constexpr int ANYCHAR = '.' - 32;

constexpr const char *TBL_TYPE = "signed char";   // plain char may be unsigned
constexpr const char *TBL_NAME = "tbl";

int lines;      // current input line: 0 until reading starts
int nstates;    // named states so far
int nacts;      // rules so far

FILE *infp;
FILE *outfp;
const char *outname;   // set only when the module goes to a named file

// State names: each bucket is a list, newest entry first.
struct hent {
    char name[MAXWORD];
    int num;
    hent *next;
};
hent hpool[MAXSTATES];
hent *htab[HASHSIZE];

// One rule; rules[] holds them in input order.
struct trans {
    unsigned char states[STATEBYTES];
    int anyst;    // no state list: every state, 0 included
    int inchr;    // input character - 32; ANYCHAR matches all
    int actno;
};
trans rules[MAXACTS];

int tbl[(MAXSTATES + 1) * NCOLS];

// Text of the current token: a word, or "%", one character and a word.
char tokval[MAXWORD + 2];

enum token { SEP, LBRACK, RBRACK, COMMA, WORD };

// Ends the run. A module cut short is removed, so that the build never takes it for a whole one.
[[noreturn]] void quit(int status)
{
    if (status != 0 && outname) {
        if (outfp)
            fclose(outfp);
        remove(outname);
    }
    exit(status);
}

[[noreturn]] void fatal(const char *msg)
{
    fprintf(stderr, "error in line %d: %s\n", lines, msg);
    quit(1);
}

// Next input byte, or EOF; a read error is not taken for the end of the description.
int rdc()
{
    int c = getc(infp);
    if (c == EOF && ferror(infp))
        fatal("unreadable input file");
    return c;
}

bool isword(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '%' || c == '_' || c == '-' || c == '$' || c == '@';
}

bool isblank_ff(int c)
{
    return c == ' ' || c == '\t' || c == '\f';
}

// Reads a run of word characters into buf (MAXWORD bytes) and puts the break
// character back. With cut set a longer run is cut and its rest left for the
// next read; otherwise a longer run is refused.
void rdword(char *buf, bool cut)
{
    int len = 0, c;
    while (isword(c = rdc())) {
        if (len == MAXWORD - 1) {
            if (!cut)
                fatal("word too long");
            break;
        }
        buf[len++] = (char)c;
    }
    buf[len] = '\0';
    if (c != EOF)
        ungetc(c, infp);
}

int hash(const char *name)
{
    uint32_t h = 0;
    for (const unsigned char *p = (const unsigned char *)name; *p; p++)
        h = 2 * h + *p;
    int r = (int)(int32_t)h % HASHSIZE;
    return r < 0 ? -r : r;
}

// State number of name, or -1 when it was not declared.
int lkup(const char *name)
{
    for (hent *e = htab[hash(name)]; e; e = e->next)
        if (strcmp(e->name, name) == 0)
            return e->num;
    return -1;
}

void enter(const char *name, int num)
{
    if (lkup(name) != -1) {
        fprintf(stderr, "state \"%s\" appears twice...\n", name);
        quit(1);
    }
    if (num > MAXSTATES)
        fatal("too many states");
    hent *e = &hpool[num - 1];
    snprintf(e->name, sizeof e->name, "%s", name);
    e->num = num;
    int h = hash(name);
    e->next = htab[h];
    htab[h] = e;
}

// The rest of a "%states" line: names separated by blanks, tabs or form feeds.
void rdstates()
{
    int c;
    char word[MAXWORD];
    while ((c = rdc()) != EOF && c != '\n') {
        if (isblank_ff(c))
            continue;
        ungetc(c, infp);
        rdword(word, false);
        enter(word, nstates + 1);
        nstates++;
        fprintf(outfp, "#define %s %d\n", word, nstates);
    }
    lines++;
}

// Copies the declarations section; returns at "%%" or at the end of input.
void initial()
{
    int c;
    char word[MAXWORD];
    while ((c = rdc()) != EOF) {
        if (c == '%') {
            rdword(word, true);
            if (strcmp(word, "states") == 0)
                rdstates();
            else if (strcmp(word, "%") == 0)
                return;
            else
                fprintf(outfp, "%%%s", word);
            continue;
        }
        putc(c, outfp);
        if (c == '\n')
            lines++;
    }
}

// Skips a comment whose "/*" was read.
void skipcomment()
{
    int c = rdc();
    for (;;) {
        if (c == EOF)
            fatal("Unterminated comment");
        if (c == '\n')
            lines++;
        if (c == '*') {
            c = rdc();
            if (c == '/')
                return;
            continue;
        }
        if (c == '%') {
            c = rdc();
            if (c == '%')
                fatal("Unterminated comment");
            continue;
        }
        c = rdc();
    }
}

token gettoken()
{
    int c;
    for (;;) {
        c = rdc();
        switch (c) {
        case EOF:
            return SEP;
        case ' ':
        case '\t':
        case '\f':
            continue;
        case '\n':
            lines++;
            continue;
        case '<':
            return LBRACK;
        case '>':
            return RBRACK;
        case ',':
            return COMMA;
        case '/':
            if (rdc() != '*')
                fatal("Invalid character in input");
            skipcomment();
            continue;
        case '%':
            c = rdc();
            if (c == '%')
                return SEP;
            if (c == EOF)
                fatal("Invalid character in input");
            if (c == '\n')
                lines++;
            tokval[0] = '%';
            tokval[1] = (char)c;
            rdword(tokval + 2, false);
            return WORD;
        default:
            if (!isword(c))
                fatal("Invalid character in input");
            ungetc(c, infp);
            rdword(tokval, false);
            return WORD;
        }
    }
}

void setstate(int s, unsigned char *set)
{
    set[s / 8] |= (unsigned char)(128 >> (s % 8));
}

bool teststate(int s, const unsigned char *set)
{
    return set[s / 8] & (128 >> (s % 8));
}

// Reads a state list whose "<" was read, up to its ">".
void statelist(unsigned char *set)
{
    for (;;) {
        if (gettoken() != WORD)
            fatal("missing state name");
        int sn = lkup(tokval);
        if (sn == -1) {
            fprintf(stderr, "state %s undefined\n", tokval);
            fatal("undefined state");
        }
        setstate(sn, set);
        token t = gettoken();
        if (t == RBRACK)
            return;
        if (t != COMMA)
            fatal("missing comma");
    }
}

// Copies one action as the case of rule actno.
void copyact(int actno)
{
    int c;
    fprintf(outfp, "case %d:\n", actno);
    while ((c = rdc()) == ' ' || c == '\t' || c == '\n' || c == '\f')
        if (c == '\n')
            lines++;
    if (c == '{') {
        int depth = 1;
        putc(c, outfp);
        while (depth > 0 && (c = rdc()) != EOF) {
            if (c == '{')
                depth++;
            else if (c == '}')
                depth--;
            else if (c == '\n')
                lines++;
            putc(c, outfp);
        }
        if (depth > 0)
            fatal("action doesn't end");
    } else {
        while (c != '\n' && c != EOF) {
            putc(c, outfp);
            c = rdc();
        }
        lines++;
    }
    fprintf(outfp, "\n    break;\n");
}

void rdrules()
{
    unsigned char cur[STATEBYTES] = {};
    bool seen = false;   // a state list waits for its rule
    token t;
    while ((t = gettoken()) != SEP) {
        switch (t) {
        case LBRACK:
            if (seen)
                fatal("duplicate state list");
            statelist(cur);
            seen = true;
            break;
        case WORD: {
            if (strlen(tokval) != 1)
                fatal("multiple chars in state");
            if (nacts == MAXACTS)
                fatal("too many actions");
            trans *r = &rules[nacts];
            memcpy(r->states, cur, sizeof cur);
            r->anyst = !seen;
            r->inchr = tokval[0] - 32;
            r->actno = ++nacts;
            copyact(r->actno);
            memset(cur, 0, sizeof cur);
            seen = false;
            break;
        }
        default:
            fatal("bad input format");
        }
    }
}

void header()
{
    fprintf(outfp,
            "\n"
            "/* This source was generated by the Drev preprocessor. */\n"
            "/* Do not edit it: edit the Drev-format source file instead, */\n"
            "/* and run that through Drev to produce a new source file. */\n"
            "\n"
            "/* Drev Version Info: */\n"
            "const char *drevv = \"Drev Version 1.0, 31 Dec 2026\";\n"
            "\n");
}

void prolog()
{
    fprintf(outfp,
            "#define BEGIN state =\n"
            "\n"
            "int state = 0;\n"
            "\n"
            "int\n"
            "drev()\n"
            "{\n"
            "    int c, actno;\n"
            "    extern %s %s[];\n"
            "    while (1) {\n"
            "\tc = input() - 32;\n"
            "\tdebug(F000, \"PROTO input\", qzitoa(state), c + 32);\n"
            "\tif (c < 0 || c > 95) c = 0;\n"
            "\tif ((actno = %s[c + state * 96]) != -1)\n"
            "\t    switch (actno) {\n",
            TBL_TYPE, TBL_NAME, TBL_NAME);
}

void epilogue()
{
    fprintf(outfp,
            "\t    }\n"
            "    }\n"
            "}\n"
            "\n");
}

// First rule in input order that applies to state s and input column c, or -1.
int firstrule(int s, int c)
{
    for (int i = 0; i < nacts; i++) {
        const trans &r = rules[i];
        if ((r.anyst || teststate(s, r.states)) && (r.inchr == ANYCHAR || r.inchr == c))
            return r.actno;
    }
    return -1;
}

// Column 0 stands for a blank and for every input outside 32-127: it never acts.
void filltable()
{
    for (int s = 0; s <= nstates; s++) {
        tbl[s * NCOLS] = -1;
        for (int c = 1; c < NCOLS; c++)
            tbl[s * NCOLS + c] = firstrule(s, c);
    }
}

void writetable()
{
    int n = (nstates + 1) * NCOLS;
    fprintf(outfp, "%s %s[] = {\n", TBL_TYPE, TBL_NAME);
    for (int i = 0; i < n - 1; i++) {
        fprintf(outfp, " %2d,", tbl[i]);
        if ((i + 1) % 16 == 0)
            putc('\n', outfp);
    }
    fprintf(outfp, "%2d\n};\n", tbl[n - 1]);
}

void copyrest()
{
    int c;
    while ((c = rdc()) != EOF)
        putc(c, outfp);
}

}  // namespace

int main(int argc, char **argv)
{
    infp = stdin;
    outfp = stdout;
    if (argc > 1) {
        infp = fopen(argv[1], "r");
        if (!infp) {
            fprintf(stderr, "Can't open %s\n", argv[1]);
            fatal("unreadable input file");
        }
    }
    if (argc > 2) {
        outfp = fopen(argv[2], "w");
        if (!outfp) {
            fprintf(stderr, "Can't write to %s\n", argv[2]);
            fatal("bad output file");
        }
        outname = argv[2];
    }
    lines = 1;
    nstates = 0;
    nacts = 0;
    header();
    initial();
    prolog();
    rdrules();
    epilogue();
    filltable();
    writetable();
    copyrest();
    if (fflush(outfp) != 0 || ferror(outfp)) {
        fprintf(stderr, "Can't write to %s\n", outname ? outname : "standard output");
        fatal("bad output file");
    }
    if (outname) {
        FILE *f = outfp;
        outfp = nullptr;
        if (fclose(f) != 0) {
            fprintf(stderr, "Can't write to %s\n", outname);
            fatal("bad output file");
        }
    }
    printf("%d states, %d actions\n", nstates, nacts);
    return 0;
}
