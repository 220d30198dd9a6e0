// The service login dialogue.
#include "core/service.h"
#include "core/startup.h"
#include "core/options.h"
#include "interp/loop.h"
#include "sys/console.h"
#include "sys/files.h"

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

static const char *iqsname(const char *s) { return s && *s ? s : "<none>"; }

int sho_iqs()
{
    if (isguest) {
        qzxprintf("?Command disabled\r\n");
        success = 0;
        return 0;
    }
    qzxprintf("IQS Settings\r\n");
    qzxprintf("  Anonymous Initfile:  %s\r\n", iqsname(anonfile));
    qzxprintf("  Anonymous Login:     %d\r\n", qzxanon);
    qzxprintf("  Anonymous Root:      %s\r\n", iqsname(anonroot));
    qzxprintf("  Bannerfile:          %s\r\n", "<none>");
    qzxprintf("  CDfile:              %s\r\n", iqsname(cdmsgfile[0]));
    for (int i = 1; i < 8 && cdmsgfile[i]; i++)
        qzxprintf("  CDfile:              %s\r\n", iqsname(cdmsgfile[i]));
    qzxprintf("  CDMessage:           %d\r\n", srvcdmsg);
    qzxprintf("  DBfile:              %s\r\n", iqsname(dbfile));
    qzxprintf("  DBenabled:           %d\r\n", dbenabled);
    qzxprintf("  Helpfile:            %s\r\n", "<none>");
    qzxprintf("  Initfile:            %s\r\n", iqsname(quezrc));
    qzxprintf("  No-Initfile:         %d\r\n", noinit);
    qzxprintf("  Privileged Login:    %d\r\n", qzxpriv);
    qzxprintf("  Server-only:         %d\r\n", arg_x);
    qzxprintf("  Syslog:              %d\r\n", qzxsyslog);
    qzxprintf("  Timeout (seconds):   %d\r\n", logintimo);
    qzxprintf("  Userfile:            %s\r\n", iqsname(userfile));
    qzxprintf("  Wtmplog:             %d\r\n", qzxwtmp);
    qzxprintf("  Wtmpfile:            %s\r\n", iqsname(wtmpfile));
    qzxprintf("  Xferfile:            %s\r\n", iqsname(xferfile));
    qzxprintf("  Xferlog:             %d\r\n", xferlog);
    success = 1;
    return 1;
}
