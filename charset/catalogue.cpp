// Character-set catalogue.
#include "charset/charsets.h"

int fcharset = 0;
int language = 0;
