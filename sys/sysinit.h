// System start-up: privileges, first signal dispositions, the controlling terminal,
// the system's and the user's names.
#pragma once
#include "core/limits.h"

extern int realuid, realgid, privuid, privgid;
constexpr int CTTNAML = QZ_PATHBUF;
extern char cttnam[CTTNAML];
extern int iniflags;
extern int jcshell;
extern int qzmaxfiles;
constexpr int UNMLEN = 65;
extern char unm_mch[UNMLEN], unm_nam[UNMLEN], unm_rel[UNMLEN], unm_ver[UNMLEN];
void unmfill();   // the four from uname; left as they were when uname fails
constexpr int UIDBUFLEN = 256;
extern char uidbuf[UIDBUFLEN];
// uidbuf, with the user's name from the password file put in on first use when
// start-up left it to be looked up; every use but the tests' goes through it.
char *uidget();
constexpr int TNENVL = 64;
extern char tn_env_job[TNENVL], tn_env_acct[TNENVL], tn_env_prnt[TNENVL], tn_env_disp[TNENVL];
extern char tn_env_sys[TNENVL];
extern char *tn_loc;
constexpr int STARTUPDIRL = QZ_PATHBUF;
extern char startupdir[STARTUPDIRL];

int sysinit();
int priv_ini();
int priv_on();
int priv_off();
int priv_can();
int priv_chk();
int priv_opn(const char *path, int flags);
bool priv_elevated();   // started with ids not its user's: the environment is not obeyed
int real_uid();
