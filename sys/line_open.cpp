// Communication line: opening and closing.
#include "sys/line.h"

int local = 0;
