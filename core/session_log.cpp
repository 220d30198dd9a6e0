// The session log writer.
#include "core/logs.h"

int seslog = 0;
int tsstate = 0;

int setseslog(int on)
{
    seslog = on;
    return seslog;
}
