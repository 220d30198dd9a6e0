// Guarded execution (cc_execute and the alarm forms), deferred signal handling and the
// command-level interrupt trap with the suspend handler.
#include "core/startup.h"
#include "core/logs.h"
#include "core/strings.h"
#include "sys/timers.h"
#include "sys/console.h"
#include "sys/files.h"
#include "cmd/parser.h"
#include "interp/loop.h"
#include "xfercmd/xfer.h"
#include "xfercmd/display.h"
#include "conn/connections.h"
#include "conn/scripts.h"
#include "ftp/ftp.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "interp/eval.h"
#include "interp/vars.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

qzjmpbuf cmjbuf = {"cmjbuf", 0};
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t qzsigany = 0;
int cmdint = 1;
int xsuspend = 1;
int what = W_NOTHING;

// ---- Deferred signals --------------------------------------------------------------
// The handler the system calls only records; the program's handler runs from qzrunsigs.

static qzhandler sigacts[NSIG];
static volatile sig_atomic_t sigseen[NSIG];

// The self-pipe: a signal that arrives just before a wait begins must still end the
// wait, so the catcher also writes a byte that the wait sees (qzpoll watches it).
static int sigpipe[2] = {-1, -1};

static void sigpipeopen()
{
    if (sigpipe[0] >= 0)
        return;
    if (pipe2(sigpipe, O_NONBLOCK | O_CLOEXEC) != 0)
        sigpipe[0] = sigpipe[1] = -1;
}

static void sigcatch(int sig)
{
    int saved = errno;
    if (sig > 0 && sig < NSIG)
        sigseen[sig] = 1;
    // After these the process group or the terminal may not be what conbgt knows.
    if (sig == SIGCONT || sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU ||
        sig == SIGWINCH || sig == SIGCHLD || sig == SIGHUP)
        constale = 1;
    qzsigany = 1;
    if (sigpipe[1] >= 0) {
        char b = 1;
        ssize_t w = write(sigpipe[1], &b, 1);   // a full pipe already says enough
        (void)w;
    }
    errno = saved;
}

int qzsigfd()
{
    return sigpipe[0];
}

void qzsigdrain()
{
    char buf[64];
    if (sigpipe[0] >= 0)
        while (read(sigpipe[0], buf, sizeof buf) > 0) {
        }
}

// What qzsignal last put in place for each signal, so that setting the same again (the
// command loop does so before every command) costs no system call. Dispositions are
// changed only through qzsignal.
static qzhandler sigset_h[NSIG];
static bool sigset_known[NSIG];
unsigned qzsigchanges = 0;

qzhandler qzgetsignal(int sig)
{
    if (sig <= 0 || sig >= NSIG)
        return SIG_ERR;
    if (sigset_known[sig])
        return sigset_h[sig];
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0)
        return SIG_ERR;
    if (old.sa_handler == sigcatch)
        return sigacts[sig];
    if ((old.sa_handler == SIG_IGN || old.sa_handler == SIG_DFL) && sig != SIGCHLD) {
        // Setting it again would change nothing the program can tell apart.
        sigset_known[sig] = true;
        sigset_h[sig] = old.sa_handler;
        qzsigchanges++;
    }
    return old.sa_handler;
}

qzhandler qzsignal(int sig, qzhandler h)
{
    if (h == SIG_ERR)
        h = SIG_DFL;
    if (sig <= 0 || sig >= NSIG)
        return SIG_ERR;
    if (sigset_known[sig] && sigset_h[sig] == h)
        return h;   // already in place, as it is before nearly every command
    qzhandler known = sigset_known[sig] ? sigset_h[sig] : SIG_ERR;
    qzhandler was = sigacts[sig];
    bool plain = h == SIG_IGN || h == SIG_DFL;
    if (!plain && known != SIG_ERR && known != SIG_IGN && known != SIG_DFL) {
        // The system already calls the catcher with these flags; only the program's
        // handler changes.
        sigacts[sig] = h;
        sigset_h[sig] = h;
        qzsigchanges++;
        return known;
    }
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    if (plain) {
        sa.sa_handler = h;
    } else {
        sigpipeopen();
        sigacts[sig] = h;
        sa.sa_handler = sigcatch;
        // Waits must be cut short by these; a window change or a continue only needs noting.
        sa.sa_flags = (sig == SIGWINCH || sig == SIGCHLD || sig == SIGCONT) ? SA_RESTART : 0;
    }
    // One call sets the new action and returns the old one.
    struct sigaction old {};
    qzhandler prev = known;
    if (sigaction(sig, &sa, &old) == 0) {
        if (prev == SIG_ERR)
            prev = old.sa_handler == sigcatch ? was : old.sa_handler;
    } else if (prev == SIG_ERR) {
        sigacts[sig] = was;
        prev = qzgetsignal(sig);   // a signal that cannot be caught still reports its action
        if (prev == SIG_ERR)
            return SIG_ERR;
        if (!plain)
            sigacts[sig] = h;
    }
    sigset_known[sig] = true;
    sigset_h[sig] = h;
    qzsigchanges++;
    if (plain) {
        sigacts[sig] = nullptr;
        sigseen[sig] = 0;   // a signal recorded but not yet handled is dropped with it
    }
    return prev;
}

static bool anyseen()
{
    for (int s = 1; s < NSIG; s++)
        if (sigseen[s])
            return true;
    return false;
}

// Hang-up first (it ends the program), then the ones that only note something, then
// the ones that abandon work, the keyboard interrupt before a time-out.
static constexpr int sigorder[] = {SIGHUP, SIGWINCH, SIGTSTP, SIGCONT, SIGCHLD,
                                   SIGTERM, SIGINT, SIGALRM};

static void runone(int sig)
{
    if (!sigseen[sig])
        return;
    sigseen[sig] = 0;
    qzhandler h = sigacts[sig];
    if (anyseen())
        qzsigany = 1;   // the rest run at the next check, also when this one throws
    if (h)
        h(sig);
}

void qzrunsigs()
{
    qzsigany = 0;
    for (int sig : sigorder)
        runone(sig);
    for (int sig = 1; sig < NSIG; sig++)
        runone(sig);
}

// ---- Guarded calls -----------------------------------------------------------------

void qzlongjmp(qzjmpbuf *jb, int value)
{
    if (!jb || jb->armed <= 0) {
        debug(F110, "qzlongjmp no guarded call for", jb && jb->name ? jb->name : "", 0);
        return;
    }
    throw qzjump{jb, value ? value : 1};
}

namespace {
struct armguard {
    qzjmpbuf *jb;
    explicit armguard(qzjmpbuf *b) : jb(b) { jb->armed++; }
    ~armguard() { jb->armed--; }
};
}  // namespace

int cc_execute(qzjmpbuf *jb, qzwork work, qzwork fail)
{
    bool jumped = false;
    {
        armguard g(jb);
        try {
            work(nullptr);
        } catch (const qzjump &j) {
            if (j.target != jb)
                throw;
            jumped = true;
        }
    }
    if (!jumped)
        return 0;
    if (fail)
        fail(nullptr);
    return -1;
}

int alrm_execute(qzjmpbuf *jb, int seconds, qzhandler handler, qzwork work, qzwork fail)
{
    qzhandler prevh = qzsignal(SIGALRM, handler);
    unsigned int kept = alarm(seconds > 0 ? (unsigned)seconds : 0);
    int rc;
    try {
        rc = cc_execute(jb, work, fail);
    } catch (...) {
        alarm(kept);
        if (prevh != SIG_DFL && prevh != SIG_ERR)
            qzsignal(SIGALRM, prevh);
        throw;
    }
    alarm(kept);   // re-arms an outer alarm, or cancels ours when none was pending
    if (prevh != SIG_DFL && prevh != SIG_ERR)
        qzsignal(SIGALRM, prevh);
    return rc;
}

int cc_alrm_execute(qzjmpbuf *jb, int seconds, qzhandler handler, qzwork work, qzwork fail)
{
    return alrm_execute(jb, seconds, handler, work, fail);
}

// ---- Command-level handlers --------------------------------------------------------

void setint()
{
    int mode = (cmdint ? 1 : 0) + (xsuspend ? 2 : 0);
    switch (mode) {
    case 0: connoi(); break;
    case 1: conint(trap, SIG_IGN); break;
    case 2: conint(SIG_IGN, stptrap); break;
    default: conint(trap, stptrap); break;
    }
    bgchk();
}

void trap(int sig)
{
    debok = 1;
    if (sig == SIGINT)
        debug(F101, "trap caught SIGINT", "", sig);
    else
        debug(F101, "trap caught signal", "", sig);
    timelimit = 0;
    unkmacro = 0;
    zchkod = 0;
    zchkid = 0;
    interrupted = 1;
    if (what & W_CONNECT) {
        debug(F100, "trap: SIGINT caught during CONNECT", "", 0);
        return;
    }
    if (i_active) {
        i_active = 0;
        instatus = 2;
    }
    // Termination in the middle of a transfer: the file being received did not come
    // whole, and the one being sent did not go whole. The first goes or stays as SET
    // FILE INCOMPLETE says, and the transaction log says so of both, before anything
    // below closes them as they stand.
    if (sig == SIGTERM && o_isopen)
        clsof(1);
    if (sig == SIGTERM && i_isopen) {
        cxseen = 1;
        clsif();
    }
    // In the order a transfer that fails takes: the transaction's own mode and name
    // conversion first, then the command's one-time switches undone, so that what the
    // user set holds again (and is what the next interrupt puts back).
    if (b_save > -1)
        binary = b_save;
    if (f_save > -1)
        fncnv = f_save;
    ftreset();
    b_save = binary;
    f_save = fncnv;
    bye_active = 0;
    diractive = 0;
    cdactive = 0;
    zclose(ZIFILE);
    zclose(ZOFILE);
    cmdsquo(cmd_quoting);
    if (learnfp) {
        std::fclose(learnfp);
        learnfp = nullptr;
        learning = 0;
    }
    delmac("_apc_commands", 1);
    apcactive = 0;
    // Termination asked by the system is not a keyboard interrupt: going back to the
    // prompt would leave the line, its lock and the logs for a later kill to strand.
    if (sig == SIGTERM) {
        ttimoff();
        doexit(1, -1);
    }
    if (ft_win) {
        // The window goes with the terminal modes it set; in remote mode only the FTP
        // client opens it, and closes it through its own display entry.
        if (local && !backgrd && fdispla)
            qzscreen(SCR_CW, 0, 0L, "");
        else if (!local && !backgrd)
            ftscreen(SCR_CW, 0, 0, "");
        qzxprintf("^C...");
    } else {
        qzxprintf("^C...\n");
    }
    std::fflush(stdout);
    ttimoff();
    debug(F100, "trap about to longjmp", "", 0);
    qzlongjmp(&cmjbuf, 1);
}

// Shows the prompt and what was typed so far again, after a stop or a refused one.
static void reprompt()
{
    if (pflag)
        prompt(xxstring);
    if (cmflgs == 0)
        qzxprintf("%s", cmdbuf);
    std::fflush(stdout);
}

void stptrap(int)
{
    if (!xsuspend) {
        qzxprintf("\r\nsuspend disabled\r\n");
        if (what & W_COMMAND)
            reprompt();
        return;
    }
    conres();
    std::fflush(stdout);
    if (!jc)
        qzxprintf("Job control not supported\r\n");
    psuspend(xsuspend);
    conint(cmdint ? trap : SIG_IGN, stptrap);
    if (what == W_CONNECT) {
        conbin(escape);
    } else if (what == W_COMMAND) {
        concb(escape);
        reprompt();
    } else {
        concb(escape);
    }
}

void cl_int(int)
{
    doexit(1, 1);
}
