// Built-in help texts.
#pragma once

int dohlp(int xx);               // HELP on a command code (-2 invalid)
int hlpavail(int cx);            // 1 when the command code has a help topic
int hmsg(const char *s);         // shows a short text, after the confirmation
int hmsga(const char *s[]);      // shows a text array with paging ("" ends it)
extern const char *introtxt[];   // INTRO
extern const char *newstxt[];    // NEWS
extern const char *copyright[];  // COPYRIGHT, LICENSE

// The second-word topics of HELP: SET (given the parameter code or a parser
// code), REMOTE, FUNCTION, FILE and its channel commands, OPTIONS, EXTENDED-OPTIONS.
int dohset(int xx);
int dohrmt();
int dohfunc();
bool fnhashelp(int code);       // the function code has a HELP FUNCTION text
int dohfile(int cx);
int dohopts();
int doxopts();
