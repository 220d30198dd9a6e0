// Program entry, start-up phases, guarded execution and exit.
#pragma once
#include <csignal>

int qzmain(int argc, char **argv);

// Guarded execution. A signal handler never jumps: it records the signal and returns;
// the waiting code sees EINTR and calls qzchkjump(), which raises the one jump
// exception, caught by the guarded call that owns the jump buffer it names.
struct qzjmpbuf {
    const char *name;   // for the debug log
};
struct qzjump {
    qzjmpbuf *target;
    int value;
};
using qzwork = void (*)(void *);
using qzhandler = void (*)(int);

extern qzjmpbuf cmjbuf;                      // the command-level jump buffer
extern volatile sig_atomic_t interrupted;    // an interrupt reached the trap

int cc_execute(qzjmpbuf *jb, qzwork work, qzwork fail);
int alrm_execute(qzjmpbuf *jb, int seconds, qzhandler handler, qzwork work, qzwork fail);
int cc_alrm_execute(qzjmpbuf *jb, int seconds, qzhandler handler, qzwork work, qzwork fail);
[[noreturn]] void qzlongjmp(qzjmpbuf *jb, int value);
void qzchkjump();   // raise the jump for a signal that was recorded, if any

void setint();
void trap(int sig);
void stptrap(int sig);
void cl_int(int sig);

[[noreturn]] void doexit(int status, int code);
[[noreturn]] void fatal(const char *msg);

extern int what;       // activity bits: 1 protocol set-up, 2 sending, 4 receiving, 8 remote command
extern int inserver;   // running as the Internet service
extern int sstelnet;   // acting as the Telnet server on standard input
int is_a_tty(int fd);
extern int nopush;            // access to system commands is disabled
