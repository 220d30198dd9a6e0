// Transfer commands: state other subsystems read.
#pragma once

extern char **sndarray;   // element table of the array being sent (SEND /ARRAY), null when none
