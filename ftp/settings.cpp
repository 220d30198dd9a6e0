// FTP settings.
#include "interp/commands.h"
#include "ftp/ftp.h"
#include "charset/charsets.h"

int ftpget = 2;

// PENDING: SET FTP is not built yet.
int dosetftp() { return cmdpending("SET FTP"); }

// PENDING: HELP FTP is not built yet.
int doftphlp() { return cmdpending("HELP FTP"); }
int dosetftphlp() { return cmdpending("HELP SET FTP"); }

// PENDING: the FTP client's display is not built yet.
int shoftp(int) { return cmdpending("SHOW FTP"); }

int ftp_deb = 0;
int ftp_csl = -1, ftp_csx = -1;

// SET FTP values the client reads, with their start values.
int ftp_vbm = 0, ftp_vbx = 0;
int ftp_timeout = 0;
int ftp_csr = FC_UTF8;
int ftp_xla = 0;
int mlstok = 1, ftp_aut = 1;
int ftp_dates = 1;
char *fts_sto = nullptr;
int ftp_psv = 1, ftp_spc = 1;
int ftp_log = 1;
char *ftp_apw = nullptr;
int ftp_typ = 0, g_ftp_typ = -1;
int ftp_testing = 0;
