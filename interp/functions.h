// Built-in functions and the routines they share.
#pragma once

void initfloat();   // probes the floating-point format
int getexedir();    // finds the program's own directory
