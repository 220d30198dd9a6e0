// Screen control for the full-screen display and the screen commands.
#include "xfercmd/xfer.h"

// PENDING: screen control comes with the display issue.
int qz_cls() { return -1; }
int qz_cleol() { return -1; }
int qz_curpos(int, int) { return -1; }

int ft_win = 0;   // PENDING: the full-screen display comes with its issue

// PENDING: not built yet.
int fxdinit(int) { return -1; }
