// The service login dialogue.
#include "core/service.h"
#include "core/startup.h"

int x_logged = 0;
int isguest = 0;

// PENDING: the login dialogue is not built yet; a service session
// cannot log anybody in yet, so it ends.
int iqslogin()
{
    if (!inserver && !sstelnet)
        return 0;
    doexit(1, -1);
}

// Settings kept here for their later consumers.
char pwbuf[PWBUFL + 1] = "", prmbuf[PWBUFL + 1] = "";
int pwflg = 0, pwcrypt = 0;
char *iqprompt = nullptr;
