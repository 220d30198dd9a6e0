// Opening and closing connections.
#include "conn/connections.h"

int local = 0;
int network = 0;
int nettype = 1;

// PENDING: opening and closing connections come with the connections issue.
