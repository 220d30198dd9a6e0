// Built-in functions and variables, and the routines they share.
#pragma once

void initfloat();   // probes the floating-point format
int getexedir();    // finds the program's own directory

// Runs the built-in function call whose name starts at s (the text just after "\f").
// On return *next points just past the call's closing ")" (or at the end of the text)
// and *result at the function's value (never null; empty when it yields nothing).
// Returns 0, or -1 when the evaluation that holds the call must fail.
int fneval(const char *s, const char **next, const char **result);

// The value of the built-in variable name (never null: empty, or its error text).
const char *nvlook(const char *name);
