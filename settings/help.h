// Built-in help texts.
#pragma once

int dohlp(int xx);               // HELP on a command code (-2 invalid)
int hmsga(const char *s[]);      // shows a text array with paging
extern const char *introtxt[];   // INTRO
extern const char *newstxt[];    // NEWS
extern const char *copyright[];  // COPYRIGHT, LICENSE
