// The FTP command and the FTP forms of the transfer commands.
#include "ftp/ftp.h"
#include "interp/commands.h"

// FTP subcommands; synonyms share a value.
const kwentry ftpcmdtab[] = {
    {"account", 1, 0},     {"append", 2, 0},       {"bye", 5, 0},
    {"cd", 3, 0},          {"cdup", 29, 0},        {"check", 35, 0},
    {"chmod", 4, 0},       {"close", 5, 0},        {"cwd", 3, KW_HIDDEN},
    {"delete", 10, 0},     {"directory", 7, 0},    {"disable", 38, 0},
    {"enable", 37, 0},     {"features", 33, 0},    {"get", 8, 0},
    {"help", 22, 0},       {"idle", 9, 0},         {"login", 30, KW_HIDDEN},
    {"mdelete", 10, KW_HIDDEN}, {"mget", 12, 0},   {"mkdir", 13, 0},
    {"modtime", 14, 0},    {"mput", 15, 0},        {"open", 16, 0},
    {"opt", 34, KW_HIDDEN | KW_ABBREV}, {"options", 34, 0}, {"opts", 34, KW_HIDDEN},
    {"put", 17, 0},        {"pwd", 18, 0},         {"quit", 5, KW_HIDDEN},
    {"quote", 31, 0},      {"reget", 19, 0},       {"rename", 20, 0},
    {"reput", 39, 0},      {"resend", 39, KW_HIDDEN}, {"reset", 21, 0},
    {"rmdir", 23, 0},      {"send", 17, KW_HIDDEN}, {"site", 25, 0},
    {"size", 26, 0},       {"status", 24, 0},      {"system", 27, 0},
    {"type", 32, 0},       {"umask", 28, 0},       {"up", 29, KW_HIDDEN},
    {"user", 30, 0},       {"vdirectory", 36, 0},  {"", 0, 0}};
const int nftpcmd = 47;

// PENDING: the FTP client is not built yet.
int doxftp() { return cmdpending("FTP"); }
int doftpput(int, int) { return cmdpending("FTP PUT"); }
int doftprmt(int, int) { return cmdpending("FTP REMOTE"); }
int doftpacct() { return cmdpending("FTP ACCOUNT"); }
int doftpsite() { return cmdpending("FTP SITE"); }
// PENDING: the FTP GET family comes with the FTP client.
int doftpget(int, int) { return cmdpending("FTP GET"); }
// PENDING: directory changes on the server come with the FTP commands.
int doftpcwd(const char *, int) { return 0; }
int doftpcdup() { return 0; }
