// The console.
#pragma once

int coninc(int timo);   // a character (0-255); -1 error; -2 time-out; timo <= 0 waits without limit
