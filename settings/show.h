// SHOW and the status displays.
#pragma once
#include "cmd/parser.h"

extern const kwentry shotab[];   // SHOW topics
extern const int nsho;

int doshow(int x);
int dostat(int brief);
int shostack();
int showarray();
const char *showoff(int x);
const char *showooa(int x);

const char *showstring(const char *s);   // the text, or "(null)"
void shokeycode(int c);                  // what key c sends
