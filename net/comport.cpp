// Remote serial-port control over Telnet.
#include "net/telnet.h"

// PENDING: com-port control comes with its own issue; no line has it agreed yet.
int istncomport() { return 0; }
