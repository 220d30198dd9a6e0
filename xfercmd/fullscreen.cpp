// Screen control for the full-screen display and the screen commands.
#include "xfercmd/xfer.h"
#include "xfercmd/display.h"

// PENDING: screen control is not built yet.
int qz_cls() { return -1; }
int qz_cleol() { return -1; }
int qz_curpos(int, int) { return -1; }

int ft_win = 0;
int repaint = 0;   // PENDING: the full-screen display is not built yet

// PENDING: not built yet.
int fxdinit(int) { return -1; }

// PENDING: not built yet; the full-screen style draws nothing.
int fxscreen(int, int, int64_t, const char *) { return -1; }
