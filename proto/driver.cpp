// Protocol driver.
#include "proto/protocol.h"

int binary = 0;
int qactive = 0;
int server = 0;
