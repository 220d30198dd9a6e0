// The FTP client as the command interpreter sees it.
#pragma once

int doxftp();
int ftpbye();
int ftpisopen();
int ftpisconnected();
int ftpisloggedin();
int doftpput(int cx, int who);
int doftprmt(int cx, int who);
int doftpusr();
int doftpres();
int doftpacct();
int doftpsite();
int dosetftppsv();
int doftptyp(int type);
extern int ftpget;         // 0 never, 1 always, 2 while connected: route transfers to FTP
