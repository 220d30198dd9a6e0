// TERMINAL and the terminal settings.
#include "settings/set.h"
#include "interp/commands.h"

// PENDING: comes with the settings issue.
int settrmtyp() { return cmdpending("TERMINAL"); }

int cmask = 127;   // PENDING: SET TERMINAL BYTESIZE comes with its issue

// PENDING: the terminal character sets come with the settings issue; the table is empty.
const kwentry ttcstab[] = {{"", 0, 0}};
const int ntermc = 0;

int autodl = 0;   // PENDING: SET TERMINAL AUTODOWNLOAD comes with its issue
int debses = 0;   // PENDING: SET TERMINAL DEBUG comes with its issue
