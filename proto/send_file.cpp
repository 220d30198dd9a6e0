// Sending files.
#include "proto/protocol.h"

int binary = 0;
int gnf_binary = 0;
int fncnv = 1;
int recursive = 0;

// PENDING: sending files comes with its own issue.
