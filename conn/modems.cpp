// Modem types.
#include "interp/commands.h"
#include "conn/connections.h"
#include "conn/dial.h"
#include "core/startup.h"
#include "interp/loop.h"
#include "settings/set.h"
#include "settings/show.h"
#include "sys/console.h"

int mdmtyp = 0;

// PENDING: the modem types are not built yet; the table is empty.
const kwentry mdmtab[] = {{"", 0, 0}};
const int nmdm = 0;
const char *gmdmtyp() { return mdmtyp > 0 ? "unknown" : "none"; }

// PENDING: SET MODEM is not built yet.
int setmodem() { return cmdpending("SET MODEM"); }

// SHOW MODEM. 1 when shown to the end, 0 when refused.
int shomodem()
{
    if (inserver) {
        qzxprintf("Sorry, command disabled\r\n");
        success = 0;
        return 0;
    }
    shmdmlin();
    qzxprintf("\n\n");
    int type = mdmtyp > 0 ? mdmtyp : mdmsav;
    // PENDING: no type has its record yet, so every chosen type reads as one without.
    if (type > 0)
        qzxprintf("Modem info for \"%s\" not filled in yet\n", gmdmtyp());
    else
        qzxprintf(" No modem selected, so DIAL and most SET MODEM commands have no effect.\n"
                  " Use SET MODEM TYPE to select a modem.\n");
    success = 1;
    return 1;
}
