// Command-line options, extended options and URL arguments.
#pragma once
#include "cmd/parser.h"
#include <string>
#include <string_view>

int cmdlin();             // the protocol start state of the action, 0 for none
int doarg(char x);        // one "-" argument at *xargv; 0, or negative after its message
void usage();
int pmsg(const char *s);  // prints s and a new line
[[noreturn]] void fmsg(const char *s);
extern int action;        // the action of the command line: 's', 'v', 'r', 'x', a finish state, 0
extern int haveline;      // a line or host was opened from the command line
int doxarg(char *s, int pre);
int setiqs();              // SET IQS: the service settings as commands
void iniopthlp();
int dourl();
// Ends the program when the URL argument asks for a secure scheme that is not built in
// (ftps, telnets, ssh), before any connection is made in the clear.
void urlcheck();
// A URL scheme that needs TLS or SSH, which are not built in: such a URL is refused,
// never opened in the clear.
bool urlsecure(const char *scheme);
// Opens the FTP connection of the FTP personality and runs a command-line transfer:
// -1 no connection, 0 no host, else 1 or the transfer's result.
int xx_ftp(const char *host, const char *port);
struct urlrec;
// 1 when the text has a scheme; the user and password come decoded, the path as typed.
int urlparse(const char *s, struct urlrec *url);
// The text with each %XX escape replaced by its character; one that would give a
// control character is kept as it stands.
std::string urldecode(std::string_view s);

// The URL record filled from the first command-line argument.
struct urlopt {
    char *name, *value;
};
constexpr int URLOPTS = 16;
struct urlrec {
    char *url_text, *url_scheme, *url_user, *url_password, *url_host, *url_port, *url_path;
    int url_optcount;
    urlopt url_opts[URLOPTS];
};
extern struct urlrec g_url;
extern int haveurl;
extern int exitonclose, tn_exit, displa;

extern int qzxsyslog;   // syslog level of service-mode records (0 none)
extern int qzxperms;    // permission bits of a service guest's new files

extern char *anonfile;   // initialization file of anonymous service users

// Service settings of the extended options.
extern int qzxanon, qzxpriv, qzxwtmp, dbenabled, logintimo, haveftpuid;
extern char *dbfile, *dbdir, *anonroot, *userfile, *wtmpfile, *helpfile;
// Help texts of the options: by letter, and of the extended options by code.
extern const char *opthlp[128], *arghlp[128];
extern const char *cmdlhlp[];
extern const kwentry xargtab[];   // the extended (--) options
extern const int nxargs;   // the command-line overview, ended by an empty line
extern int optact[128];
extern const char *xopthlp[50], *xarghlp[50];
