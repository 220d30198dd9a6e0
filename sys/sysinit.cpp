// System start-up (sysinit) and the privilege switches that let an installed
// set-user-id or set-group-id program act with the invoking user's identity.
#include "sys/sysinit.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/timers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/utsname.h>
#include <unistd.h>

int realuid = -1, realgid = -1, privuid = -1, privgid = -1;
char cttnam[CTTNAML] = "";
int iniflags = -1;
int jcshell = -1;
int qzmaxfiles = 0;
char unm_mch[UNMLEN] = "", unm_nam[UNMLEN] = "", unm_rel[UNMLEN] = "", unm_ver[UNMLEN] = "";
char uidbuf[UIDBUFLEN] = "";
// Start-up found neither USER nor LOGNAME: the name comes from the password file,
// looked up on first use rather than before the first prompt.
static bool uidlookup = false;

char *uidget()
{
    if (uidlookup) {
        uidlookup = false;
        const char *who = whoami();
        qzstrncpy(uidbuf, who && *who ? who : "UNKNOWN", UIDBUFLEN);
    }
    return uidbuf;
}
char tn_env_job[TNENVL] = "", tn_env_acct[TNENVL] = "", tn_env_prnt[TNENVL] = "",
     tn_env_disp[TNENVL] = "";
char tn_env_sys[TNENVL] = "";
char *tn_loc = nullptr;
char startupdir[STARTUPDIRL] = "";

void unmfill()
{
    struct utsname u {};
    if (uname(&u) == 0) {
        qzstrncpy(unm_mch, u.machine, UNMLEN);
        qzstrncpy(unm_nam, u.sysname, UNMLEN);
        qzstrncpy(unm_rel, u.release, UNMLEN);
        qzstrncpy(unm_ver, u.version, UNMLEN);
    }
}

int priv_off()
{
    int bits = 0;
    if (privuid != -1 && seteuid((uid_t)realuid) != 0)
        bits |= 1;
    if (privgid != -1 && setegid((gid_t)realgid) != 0)
        bits |= 2;
    return bits;
}

int priv_on()
{
    if (privgid != -1 && setegid((gid_t)privgid) != 0)
        return 2;
    if (privuid == -1 || seteuid((uid_t)privuid) == 0)
        return 0;
    if (privgid != -1)
        setegid((gid_t)realgid);
    return 1;
}

// Runs once: the program drops its installed privileges before it touches any file
// (the pre-scan may already open a debug log), and a second call must not take the
// lowered ids for the real ones.
int priv_ini()
{
    static int bits = -1;
    if (bits >= 0)
        return bits;
    realuid = (int)getuid();
    realgid = (int)getgid();
    int euid = (int)geteuid(), egid = (int)getegid();
    privuid = euid == realuid ? -1 : euid;
    privgid = egid == realgid ? -1 : egid;
    bits = priv_off();
    if (privuid == 0)
        bits |= 4;
    if (realuid == 0)
        privuid = -1;
    return bits;
}

// Gives the privileges up for good: a child about to run another program. For a
// program not running as root setuid and setgid change only the effective id and the
// saved one could be taken back, so all three ids are set, the group first (after
// the user id goes, the group can no longer be changed), and then checked.
int priv_can()
{
    int bits = 0;
    if (privgid != -1) {
        gid_t g = (gid_t)realgid, r, e, s;
        if (setresgid(g, g, g) != 0 || getresgid(&r, &e, &s) != 0 || r != g || e != g ||
            s != g)
            bits |= 2;
    }
    if (privuid != -1) {
        uid_t u = (uid_t)realuid, r, e, s;
        if (setresuid(u, u, u) != 0 || getresuid(&r, &e, &s) != 0 || r != u || e != u ||
            s != u)
            bits |= 1;
    }
    return bits;
}

int priv_chk()
{
    int bits = priv_off();
    if (bits) {
        bits |= priv_off();
        bits |= priv_off();
        return bits;
    }
    if (privuid != -1 && ((int)getuid() == privuid || (int)geteuid() == privuid))
        bits = priv_off();
    if (privgid != -1 && ((int)getgid() == privgid || (int)getegid() == privgid))
        bits |= priv_off();
    return bits;
}

int priv_opn(const char *path, int flags)
{
    priv_on();
    int fd = open(path, flags, 0644);
    int err = errno;
    priv_off();
    errno = err;
    return fd;
}

// Whether the program runs with ids its user did not start it with (installed
// set-user-id or set-group-id, or a start the system marks as secure): then nothing
// from the environment may steer what is done with those ids. Before the ids are
// recorded the live ones tell; after, the switches have made them alike again.
bool priv_elevated()
{
    if (getauxval(AT_SECURE) != 0 || privuid != -1 || privgid != -1)
        return true;
    return getuid() != geteuid() || getgid() != getegid();
}

int real_uid()
{
    return realuid;
}

static void envcopy(char *dest, int n, const char *name)
{
    const char *v = std::getenv(name);
    if (v)
        qzstrncpy(dest, v, n);
}

int sysinit()
{
    int bits = priv_ini();
    if (bits) {
        if (bits & 1)
            std::fprintf(stderr, "Fatal: setuid failure.\n");
        if (bits & 2)
            std::fprintf(stderr, "Fatal: setgid failure.\n");
        if (bits & 4)
            std::fprintf(stderr, "Fatal: C-Quenzo setuid to root!\n");
        std::exit(1);
    }
    qzsignal(SIGINT, SIG_IGN);
    qzsignal(SIGFPE, SIG_IGN);
    qzsignal(SIGXFSZ, SIG_IGN);
    qzsignal(SIGHUP, sighup);
    qzsignal(SIGWINCH, winchh);
    qzsignal(SIGCONT, concont);

    qzhandler tstp = qzgetsignal(SIGTSTP);
    jcshell = tstp == SIG_IGN ? 0 : tstp == SIG_DFL ? 1 : 3;
    qzsignal(SIGTSTP, tstp == SIG_ERR ? SIG_DFL : tstp);

    conbgt(0);
    congm();

    qzsignal(SIGALRM, SIG_IGN);
    savquit = qzsignal(SIGQUIT, SIG_IGN);
    savpipe = qzsignal(SIGPIPE, SIG_IGN);
    savusr1 = qzsignal(SIGUSR1, SIG_IGN);
    savusr2 = qzsignal(SIGUSR2, SIG_IGN);

    iniflags = fcntl(0, F_GETFL, 0);

    cttnam[0] = '\0';
    for (int fd = 0; fd < 3 && !cttnam[0]; fd++)
        if (isatty(fd)) {
            const char *t = ttyname(fd);
            if (t)
                qzstrncpy(cttnam, t, CTTNAML);
        }
    if (!cttnam[0]) {
        char ct[L_ctermid];
        const char *t = ctermid(ct);
        qzstrncpy(cttnam, t && *t ? t : dftty, CTTNAML);
    }

    ttgwsiz();
    qzmaxfiles = (int)sysconf(_SC_OPEN_MAX);
    unmfill();

    if (!inserver) {
        const char *who = std::getenv("USER");
        if (!who || !*who)
            who = std::getenv("LOGNAME");
        if (who && *who)
            qzstrncpy(uidbuf, who, UIDBUFLEN);
        else
            uidlookup = true;
    }

    envcopy(tn_env_job, TNENVL, "JOB");
    envcopy(tn_env_acct, TNENVL, "ACCT");
    envcopy(tn_env_prnt, TNENVL, "PRINTER");
    envcopy(tn_env_disp, TNENVL, "DISPLAY");
    if (const char *loc = std::getenv("LOCATION"))
        makestr(&tn_loc, loc);
    qzstrncpy(tn_env_sys, "UNIX", TNENVL);

    const char *dir = zgtdir();
    if (!dir || !*dir) {
        qzstrncpy(startupdir, "/", STARTUPDIRL);
    } else {
        qzstrncpy(startupdir, dir, STARTUPDIRL);
        if (startupdir[std::strlen(startupdir) - 1] != '/')
            qzstrncat(startupdir, "/", STARTUPDIRL);
    }

    le_init();
    setenv("NCURSES_NO_SETBUF", "1", 1);
    return 0;
}
