// Opening and closing connections.
#include "conn/connections.h"

int local = 0;
int network = 0;
int nettype = 1;

// PENDING: opening and closing connections come with the connections issue.

// Settings kept here for their later consumers.
int sl_uid_saved = 0, sl_tn_saved = 0;
