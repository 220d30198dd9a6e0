// SET ATTRIBUTES, INPUT, TRANSMIT and other settings.
#include "settings/set.h"

char *printername = nullptr;
int printpipe = 0;
