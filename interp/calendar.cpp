// Calendar, process-id and program-directory routines.
#include "interp/functions.h"

int getexedir() { return -1; }   // PENDING: the program directory is not looked up yet
