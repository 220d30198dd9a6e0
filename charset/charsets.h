// Character sets as the rest of the program sees them.
#pragma once

void initcsets();
extern int fcharset;       // current file character set
extern int tcharset;       // current transfer character set
extern int language;
