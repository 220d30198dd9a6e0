// The FTP client's settings: SET FTP and PASSIVE, the SHOW FTP display, the HELP SET FTP
// and HELP FTP texts, and the millisecond clock that times FTP transfers.
#include "ftp/ftp.h"
#include "charset/charsets.h"
#include "cmd/dates.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "settings/help.h"
#include "settings/set.h"
#include "settings/show.h"
#include "sys/console.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include <cstring>

int ftpget = 2;

// SET FTP values, with the values they have at program start.
char *ftp_apw = nullptr;
int ftp_log = 1;
int ftp_xla = 0;
int ftp_fnc = -1;
int ftp_dates = 1;
int ftp_deb = 0;
int ftp_err = 0;
int ftp_cnv = 2;
int get_auto = 1;
int ftp_psv = 1;
int ftp_prm = 0;
int ftp_testing = 0;   // progress messages of the non-transfer subcommands
int ftp_spc = 1;
int ftp_csr = FC_UTF8;
char *fts_sto = nullptr;
int ftp_timeout = 0;
int ftp_typ = 0;
int g_ftp_typ = -1;
int tenex = 0;
int ftp_usn = 0;
int ftp_vbm = 0;
int ftp_vbx = 0;
int ftp_csl = -1, ftp_csx = -1;
int mlstok = 1, ftp_aut = 1;

enum {
    FTS_LOG = 3, FTS_DBG = 7, FTS_PSV = 8, FTS_SPC = 9, FTS_TYP = 10, FTS_USN = 11,
    FTS_VBM = 12, FTS_CNV = 14, FTS_TST = 15, FTS_PRM = 16, FTS_XLA = 17, FTS_CSR = 18,
    FTS_ERR = 19, FTS_FNC = 20, FTS_SRP = 21, FTS_GFT = 22, FTS_DAT = 23, FTS_STO = 24,
    FTS_APW = 25, FTS_DIS = 26, FTS_BUG = 27, FTS_TMO = 28
};

static const kwentry ftpset[] = {
    {"anonymous-password", FTS_APW, 0},
    {"autologin", FTS_LOG, 0},
    {"bug", FTS_BUG, 0},
    {"character-set-translation", FTS_XLA, 0},
    {"collision", FTS_FNC, 0},
    {"dates", FTS_DAT, 0},
    {"debug", FTS_DBG, 0},
    {"display", FTS_DIS, 0},
    {"error-action", FTS_ERR, 0},
    {"filenames", FTS_CNV, 0},
    {"get-filetype-switching", FTS_GFT, 0},
    {"passive-mode", FTS_PSV, 0},
    {"pasv", FTS_PSV, KW_HIDDEN},
    {"permissions", FTS_PRM, 0},
    {"progress-messages", FTS_TST, 0},
    {"send-port-commands", FTS_SPC, 0},
    {"server-character-set", FTS_CSR, 0},
    {"server-time-offset", FTS_STO, 0},
    {"srp", FTS_SRP, KW_HIDDEN},
    {"timeout", FTS_TMO, 0},
    {"type", FTS_TYP, 0},
    {"unique-server-names", FTS_USN, 0},
    {"verbose-mode", FTS_VBM, 0},
    {"", 0, 0}};
static constexpr int nftpset = (int)(sizeof ftpset / sizeof ftpset[0]) - 1;   // less the end row

const kwentry ftptyp[] = {
    {"ascii", 0, 0}, {"binary", 1, 0}, {"tenex", 6, 0}, {"text", 0, KW_HIDDEN}, {"", 0, 0}};
const int nftptyp = 4;
const kwentry ftpcolxtab[] = {
    {"append", 3, 0}, {"backup", 2, 0}, {"dates-differ", 7, 0}, {"discard", 4, 0},
    {"no-supersede", 4, KW_HIDDEN}, {"overwrite", 1, 0}, {"rename", 0, 0}, {"update", 6, 0},
    {"", 0, 0}};
const int nftpcolx = 8;
const kwentry ftpfntab[] = {
    {"automatic", 2, 0}, {"converted", 1, 0}, {"literal", 0, 0}, {"", 0, 0}};
const int nftpfn = 3;
const kwentry qorp[] = {{"proceed", 0, 0}, {"quit", 1, 0}, {"", 0, 0}};
const int nqorp = 2;
static const kwentry ftpbugtab[] = {{"use-ssl-v2", 1, 0}, {"", 0, 0}};

int dosetftppsv()
{
    int x = seton(&ftp_psv);
    if (x > 0) {
        passivemode = ftp_psv;
        success = 1;
    }
    return x;
}

// The offset "[+-]hh[:mm[:ss]]" added to the server's file times; "+0" clears it.
static int setftpsto()
{
    char *s = nullptr;
    int x = cmfld("[+-]hh[:mm[:ss]]", "+0", &s, xxstring);
    if (x < 0)
        return x;
    char buf[64];
    qzstrncpy(buf, s, sizeof buf);
    bool clear = std::strcmp(buf, "+0") == 0;
    long sec = 0;
    if (!clear && delta2sec(buf, &sec) < 0) {
        qzxprintf("?Invalid time offset\n");
        return CM_FAILED;
    }
    if ((x = cmcfm()) < 0)
        return x;
    makestr(&fts_sto, clear ? nullptr : buf);
    return setdone(1);
}

int dosetftp()
{
    int cx = cmkey(ftpset, nftpset, "", "", xxstring);
    if (cx < 0)
        return cx;
    int x = 0;
    switch (cx) {
    case FTS_LOG: return seton(&ftp_log);
    case FTS_XLA: return seton(&ftp_xla);
    case FTS_DAT: return seton(&ftp_dates);
    case FTS_DBG: return seton(&ftp_deb);
    case FTS_GFT: return seton(&get_auto);
    case FTS_TST: return seton(&ftp_testing);
    case FTS_USN: return seton(&ftp_usn);
    case FTS_PRM: return setonaut(&ftp_prm);
    case FTS_PSV: return dosetftppsv();
    case FTS_SPC:
        if ((x = seton(&ftp_spc)) > 0)
            sendport = ftp_spc;
        return x;
    case FTS_VBM:
        if ((x = seton(&ftp_vbm)) > 0)
            ftp_vbx = ftp_vbm;
        return x;
    case FTS_TYP: {
        int v = 0;
        if ((x = setkwd(ftptyp, nftptyp, "", "", &v)) < 0)
            return x;
        ftp_typ = g_ftp_typ = v;
        tenex = v == 6;
        return setdone(1);
    }
    case FTS_CNV: return setdone(setkwd(ftpfntab, nftpfn, "", "automatic", &ftp_cnv));
    case FTS_FNC: return setdone(setkwd(ftpcolxtab, nftpcolx, "", "", &ftp_fnc));
    case FTS_ERR: return setdone(setkwd(qorp, nqorp, "", "", &ftp_err));
    case FTS_CSR: {
        int v = 0;
        if ((x = setkwd(fcstab, nfilc, "character-set", "utf8", &v)) < 0)
            return x;
        ftp_csr = v;
        ftp_xla = 1;
        return setdone(1);
    }
    case FTS_STO: return setftpsto();
    case FTS_APW: {
        char *s = nullptr;
        if ((x = cmtxt("Text", "", &s, xxstring)) < 0)
            return x;
        makestr(&ftp_apw, *s ? s : nullptr);
        return setdone(1);
    }
    case FTS_DIS: return doxdis(2);
    case FTS_TMO: return setnumber(&ftp_timeout, "Number of seconds", "0", -1);
    case FTS_BUG:
        if ((x = cmkey(ftpbugtab, 1, "", "", xxstring)) < 0)
            return x;
        return CM_INVALID;
    default: return CM_INVALID;
    }
}

// ---------------------------------------------------------------- SHOW FTP

static const char *ftptypnam(int t)
{
    return t == 1 ? "binary" : t == 6 ? "tenex" : t == 0 ? "text" : "?";
}

static const char *const dpynam[] = {"none", "serial", "fullscreen", "crt", "brief"};
static const char *dpyname(int d) { return d >= 0 && d <= 4 ? dpynam[d] : "?"; }

static const char *colname(int c)
{
    static const char *const nm[] = {"rename", "overwrite", "backup", "append",
                                     "discard", "ask", "update", "dates-differ"};
    return c >= 0 && c <= 7 ? nm[c] : "?";
}

static const char *fcsnam(int c)
{
    return c >= 0 && c < MAXFCSETS && fcsinfo[c].keyword ? fcsinfo[c].keyword : "(none)";
}

int shoftp(int brief)
{
    int n = 2;
    qzxprintf("\nFTP connection:                 %s\n",
              ftpisconnected() && ftp_host && *ftp_host ? ftp_host : "(none)");
    if (ftpisconnected()) {
        n++;
        qzxprintf("FTP server type:                %s\n", *ftp_srvtyp ? visible(ftp_srvtyp).c_str() : "(unknown)");
    }
    if (ftpisloggedin())
        qzxprintf("Logged in as:                   %s\n",
                  ftp_logname && *ftp_logname ? ftp_logname : "(unknown)");
    else
        qzxprintf("Not logged in\n");
    if (brief)
        return 0;
    int t = g_ftp_typ >= 0 ? g_ftp_typ : ftp_typ;
    qzxprintf("\nSET FTP values:\n\n");
    // The password itself is a secret; only whether one is set is shown.
    qzxprintf(" ftp anonymous-password:        %s\n", ftp_apw ? "********" : "(default)");
    qzxprintf(" ftp auto-login:                %s\n", showoff(ftp_log));
    qzxprintf(" ftp auto-authentication:       %s\n", showoff(ftp_aut));
    qzxprintf(" ftp timeout:                   %ld\n", (long)ftp_timeout);
    qzxprintf(" ftp type:                      %s\n", ftptypnam(t));
    qzxprintf(" ftp get-filetype-switching:    %s\n", showoff(get_auto));
    qzxprintf(" ftp dates:                     %s\n", showoff(ftp_dates & 1));
    qzxprintf(" ftp error-action:              %s\n", ftp_err ? "quit" : "proceed");
    qzxprintf(" ftp filenames:                 %s\n",
              ftp_cnv == 2 ? "auto" : ftp_cnv == 1 ? "converted" : "literal");
    qzxprintf(" ftp debug                      %s\n", showoff(ftp_deb));
    qzxprintf(" ftp passive-mode:              %s\n", showoff(ftp_psv));
    qzxprintf(" ftp permissions:               %s\n", showooa(ftp_prm));
    qzxprintf(" ftp verbose-mode:              %s\n", showoff(ftp_vbx));
    qzxprintf(" ftp send-port-commands:        %s\n", showoff(ftp_spc));
    qzxprintf(" ftp unique-server-names:       %s\n", showoff(ftp_usn));
    qzxprintf(" ftp collision:                 %s\n", colname(ftp_fnc < 0 ? fncact : ftp_fnc));
    qzxprintf(" ftp server-time-offset:        %s\n", fts_sto ? fts_sto : "(none)");
    qzxprintf(" ftp character-set-translation: %s\n", showoff(ftp_xla));
    n += 20;
    shogwsiz();
    if (!shomore(&n))
        return 0;
    qzxprintf(" ftp server-character-set:      %s\n", fcsnam(ftp_csr));
    if (!shomore(&n))
        return 0;
    qzxprintf(" file character-set:            %s\n", fcsnam(fcharset));
    if (!shomore(&n))
        return 0;
    qzxprintf(" ftp display:                   %s\n", dpyname(ftp_dis >= 0 ? ftp_dis : fdispla));
    const struct {
        const char *name;
        int on;
    } feat[] = {{" AUTH", ftp_aut}, {" FEAT", featok}, {" MDTM", mdtmok}, {" MLST", mlstok},
                {" SIZE", sizeok}};
    int on = 0;
    for (const auto &f : feat)
        on += f.on != 0;
    if (on > 0) {
        if (!shomore(&n))
            return 0;
        qzxprintf(" enabled:                      ");
        for (const auto &f : feat)
            if (f.on)
                qzxprintf("%s", f.name);
        qzxprintf("\n");
    }
    if (on < 5) {
        if (!shomore(&n))
            return 0;
        qzxprintf(" disabled:                     ");
        for (const auto &f : feat)
            if (!f.on)
                qzxprintf("%s", f.name);
        qzxprintf("\n");
    }
    if (!shomore(&n))
        return 0;
    qzxprintf(" get-put-remote:                %s\n",
              ftpget == 0 ? "quenzo" : ftpget == 1 ? "ftp" : "auto");
    if (!shomore(&n))
        return 0;
    qzxprintf("\n");
    if (!shomore(&n))
        return 0;
    qzxprintf("Available security methods:     (none)\n");
    if (!shomore(&n))
        return 0;
    qzxprintf("\n");
    return 0;
}

// ---------------------------------------------------------------- HELP SET FTP

static const struct {
    int code;
    const char *text;
} setftphelp[] = {
    {FTS_LOG, "Syntax: SET FTP AUTOLOGIN { ON, OFF }\n"
              "  If you give this command prior to opening an FTP connection, it controls\n"
              "  whether an automatic login is attempted while connecting.  ON by default."},
    {FTS_DBG, "Syntax: SET FTP DEBUG { ON, OFF }\n"
              "  Whether to print FTP protocol messages (the commands sent, with \"---> \")."},
    {FTS_PSV, "Syntax: SET FTP PASSIVE-MODE { ON, OFF }\n"
              "  Whether to use passive mode, which helps to get through firewalls.\n"
              "  ON by default; use OFF for active mode."},
    {FTS_SPC, "Syntax: SET FTP SEND-PORT-COMMANDS { ON, OFF }\n"
              "  Whether to send a new PORT command for each task (active mode)."},
    {FTS_TYP, "Syntax: SET FTP TYPE { TEXT, BINARY, TENEX }\n"
              "  Establishes the default transfer mode.  TENEX is used for uploading\n"
              "  8-bit binary files to 36-bit platforms such as TENEX and TOPS-20 and for\n"
              "  downloading them.  ASCII is accepted as a synonym for TEXT."},
    {FTS_USN, "Syntax: SET FTP UNIQUE-SERVER-NAMES { ON, OFF }\n"
              "  Tells whether to ask the server to create unique names for any uploaded\n"
              "  file that has the same name as an existing file.  Default is OFF."},
    {FTS_VBM, "Syntax: SET FTP VERBOSE-MODE { ON, OFF }\n"
              "  Whether to display all responses from the FTP server.  OFF by default."},
    {FTS_CNV, "Syntax: SET FTP FILENAMES { AUTO, CONVERTED, LITERAL }\n"
              "  Whether to translate filenames to and from a common form, to keep them\n"
              "  literally, or to decide automatically by the server's system type.\n"
              "  AUTO by default."},
    {FTS_TST, "Syntax: SET FTP PROGRESS-MESSAGES { ON, OFF }\n"
              "  Whether to print local feedback messages for non-transfer commands."},
    {FTS_PRM, "Syntax: SET FTP PERMISSIONS { AUTO, ON, OFF }\n"
              "  Whether to send the permissions of each file to the server when\n"
              "  uploading.  AUTO means only when both client and server are alike\n"
              "  (both UNIX).  OFF by default."},
    {FTS_XLA, "Syntax: SET FTP CHARACTER-SET-TRANSLATION { ON, OFF }\n"
              "  Whether to translate the character sets of text files.  OFF by default."},
    {FTS_CSR, "Syntax: SET FTP SERVER-CHARACTER-SET name\n"
              "  The character set of text files on the server; type \"?\" in place of\n"
              "  the name for a list.  Also turns on CHARACTER-SET-TRANSLATION."},
    {FTS_ERR, "Syntax: SET FTP ERROR-ACTION { QUIT, PROCEED }\n"
              "  When transferring a group of files: whether to quit the group when a\n"
              "  file fails, or to proceed to the next file."},
    {FTS_FNC, "Syntax: SET FTP COLLISION { APPEND, BACKUP, DATES-DIFFER, DISCARD,\n"
              "  OVERWRITE, RENAME, UPDATE }\n"
              "  What to do when a file being downloaded has the same name as an\n"
              "  existing local file."},
    {FTS_GFT, "Syntax: SET FTP GET-FILETYPE-SWITCHING { ON, OFF }\n"
              "  Whether GET chooses TEXT, BINARY or TENEX mode for each file by the\n"
              "  SET FILE TEXT-PATTERNS and BINARY-PATTERNS.  ON by default."},
    {FTS_DAT, "Syntax: SET FTP DATES { ON, OFF }\n"
              "  Whether to set the dates of downloaded files to the dates of the\n"
              "  server's copies.  Uploaded files cannot be dated; not all servers\n"
              "  support this."},
    {FTS_STO, "Syntax: SET FTP SERVER-TIME-OFFSET delta-time\n"
              "  An offset to apply to the server's file times when its clock or time\n"
              "  zone is misconfigured: [+-]hh[:mm[:ss]].  The sign and the hours are\n"
              "  required, minutes and seconds are optional."},
    {FTS_APW, "Syntax: SET FTP ANONYMOUS-PASSWORD [ text ]\n"
              "  The password to give at anonymous logins, instead of the default form,\n"
              "  the user and host names joined by an at sign.  No text restores the\n"
              "  default."},
    {FTS_DIS, "Syntax: SET FTP DISPLAY { BRIEF, CRT, FULLSCREEN, NONE, SERIAL }\n"
              "  Like SET TRANSFER DISPLAY, but applies only to FTP transfers."},
    {FTS_BUG, "Syntax: SET FTP BUG name { ON, OFF }\n"
              "  Workarounds for bugs of particular servers, named by the keyword.\n"
              "  OFF by default."},
    {FTS_TMO, "Syntax: SET FTP TIMEOUT number\n"
              "  The number of seconds allowed for each read or write on the data\n"
              "  connection; 0 for no limit."},
};

int dosetftphlp()
{
    int cx = cmkey(ftpset, nftpset, "", "", xxstring);
    if (cx == CM_MISSING) {
        int y = cmcfm();
        if (y < 0)
            return y;
        qzxprintf("\nSyntax: SET FTP parameter value\n"
                  "  Type \"help set ftp ?\" for a list of parameters.\n"
                  "  Type \"help set ftp xxx\" for information about setting parameter xxx.\n"
                  "  Type \"show ftp\" for current values.\n\n");
        return 0;
    }
    if (cx < 0)
        return cx;
    char typed[PPVNAMSIZ + 1];
    qzstrncpy(typed, atmbuf, sizeof typed);
    int y = cmcfm();
    if (y < 0)
        return y;
    for (const auto &h : setftphelp)
        if (h.code == cx) {
            qzxprintf("\n%s\n\n", h.text);
            return 0;
        }
    qzxprintf("Sorry, help not available for \"set ftp %s\"\n", typed);
    return 0;
}

// ---------------------------------------------------------------- HELP FTP

static const char *hlp_general[] = {
    "Syntax: FTP subcommand [ operands ]",
    "  Makes an FTP connection, or sends a subcommand to the FTP server.",
    "  To see a list of available FTP subcommands, type \"ftp ?\".",
    "  For help about a particular subcommand, type \"help ftp xxx\".", ""};

static const char *hlp_account[] = {
    "Syntax: FTP ACCOUNT text",
    "  Sends an account designator to the server.  Needed only by servers",
    "  that require one after the password.", ""};
static const char *hlp_append[] = {
    "Syntax: FTP APPEND filename",
    "  Uploads the local file, appending it to the server file of the same name",
    "  (or the name given with /AS-NAME).  Takes the switches of FTP PUT.", ""};
static const char *hlp_bye[] = {
    "Syntax: FTP BYE",
    "  Logs out from the FTP server and closes the FTP connection.",
    "  Also available as FTP CLOSE and FTP QUIT.", ""};
static const char *hlp_cd[] = {
    "Syntax: FTP CD directory",
    "  Changes the server's working directory.  Also FTP CWD.", ""};
static const char *hlp_cdup[] = {
    "Syntax: FTP CDUP",
    "  Changes to the parent of the server's working directory.  Also FTP UP.", ""};
static const char *hlp_check[] = {
    "Syntax: FTP CHECK filename",
    "  Succeeds if the given file exists on the server, fails otherwise.",
    "  Nothing is transferred.", ""};
static const char *hlp_chmod[] = {
    "Syntax: FTP CHMOD permissions filename",
    "  Changes the permissions of the server file, e.g. \"ftp chmod 644 oofa.txt\".",
    "  Works only with servers that support SITE CHMOD.", ""};
static const char *hlp_delete[] = {
    "Syntax: FTP DELETE [ switches ] filespec [ filespec ... ]",
    "  Deletes the given files from the server; wildcards are allowed.",
    "  Also FTP MDELETE.  Switches:",
    "  /ERROR-ACTION:{PROCEED,QUIT}  What to do when a file can't be deleted.",
    "  /EXCEPT:pattern               Exception list of files not to delete.",
    "  /FILENAMES:{AUTO,CONVERTED,LITERAL}  File-name conversion.",
    "  /LARGER-THAN:number           Only files larger than this.",
    "  /SMALLER-THAN:number          Only files smaller than this.",
    "  /NOBACKUPFILES                Don't delete backup files.",
    "  /NODOTFILES                   Don't delete files whose names begin with \".\".",
    "  /QUIET                        No progress messages.",
    "  /RECURSIVE                    Descend into server directories.", ""};
static const char *hlp_directory[] = {
    "Syntax: FTP DIRECTORY [ filespec ] [ > file, >> file, | command ]",
    "  Asks the server for a directory listing of the given files, or of its",
    "  working directory; the listing may be redirected to a file or a command.", ""};
static const char *hlp_disable[] = {
    "Syntax: FTP DISABLE { AUTH, FEAT, MDTM, MLST, SIZE }",
    "  Stops using the named server feature, e.g. when the server supports it",
    "  badly.  FTP ENABLE uses it again.", ""};
static const char *hlp_enable[] = {
    "Syntax: FTP ENABLE { AUTH, FEAT, MDTM, MLST, SIZE }",
    "  Uses the named server feature again after FTP DISABLE.", ""};
static const char *hlp_features[] = {
    "Syntax: FTP FEATURES",
    "  Asks the server for the list of features it supports (FEAT).", ""};
static const char *hlp_get[] = {
    "Syntax: FTP GET [ switches ] filename [ as-name ]",
    "  Downloads the server file, storing it under the as-name when given.",
    "  Switches:",
    "  /AS-NAME:name           Name (or template) to store the file under.",
    "  /BINARY, /TEXT, /TENEX  Transfer type for this command only.",
    "  /COLLISION:action       What to do when a local file has the same name.",
    "  /COMMAND                The as-name is a command to pipe the file into.",
    "  /DATES-DIFFER, /UPDATE  Receive only when the dates differ / newer files.",
    "  /DELETE                 Delete the server file after it was received.",
    "  /ERROR-ACTION:{PROCEED,QUIT}  What to do when a file of a group fails.",
    "  /EXCEPT:pattern         Exception list of files not to get.",
    "  /FILENAMES:{AUTO,CONVERTED,LITERAL}  File-name conversion.",
    "  /FILTER:command         Filter each file through the command.",
    "  /LARGER-THAN:number     Only files larger than this.",
    "  /SMALLER-THAN:number    Only files smaller than this.",
    "  /LISTFILE:file          Local file containing the names of the files to get.",
    "  /LOCAL-CHARACTER-SET:name   Character set of the local copy (text files).",
    "  /SERVER-CHARACTER-SET:name  Character set of the server's copy.",
    "  /MATCH:pattern          Only names that match the pattern.",
    "  /MLSD, /NLST            Which listing command to use to select files.",
    "  /MOVE-TO:directory      Move each received file to this directory.",
    "  /NAMELIST:file          Write the names of the selected files to the file.",
    "  /NOBACKUPFILES          Skip backup files.",
    "  /NODOTFILES             Skip files whose names begin with \".\".",
    "  /QUIET                  No transfer display.",
    "  /RECOVER                Resume an interrupted download.",
    "  /RECURSIVE              Descend into server directories.",
    "  /RENAME-TO:name         Rename each received file.",
    "  /SERVER-RENAME-TO:name  Rename each server file after it was received.",
    "  /TO-SCREEN              Display the file on the screen.",
    "  /TRANSPARENT            No character-set translation.", ""};
static const char *hlp_help[] = {
    "Syntax: FTP HELP [ command ]",
    "  Asks the FTP server for help about its commands.", ""};
static const char *hlp_idle[] = {
    "Syntax: FTP IDLE [ number ]",
    "  Sets the server's idle time limit to the given number of seconds, or",
    "  without a number asks what it is.", ""};
static const char *hlp_user[] = {
    "Syntax: FTP USER username [ password [ account ] ]",
    "  Logs in to the FTP server; prompts for the password when not given.",
    "  Also FTP LOGIN.", ""};
static const char *hlp_mget[] = {
    "Syntax: FTP MGET [ switches ] filespec [ filespec ... ]",
    "  Downloads all the server files that match the given names or patterns,",
    "  or all the files of the server directory when none is given.",
    "  Takes the switches of FTP GET, and in particular:",
    "  /AS-NAME:template       Must contain variables such as \\v(filename).",
    "  /EXCEPT:pattern         Files not to get.",
    "  /MLSD, /NLST            Which listing command to use.",
    "  /RECURSIVE              Descend into server directories.", ""};
static const char *hlp_mkdir[] = {
    "Syntax: FTP MKDIR directory",
    "  Creates a directory on the server.", ""};
static const char *hlp_modtime[] = {
    "Syntax: FTP MODTIME filename",
    "  Shows the modification time of the server file, in GMT.", ""};
static const char *hlp_mput[] = {
    "Syntax: FTP MPUT [ switches ] filespec [ filespec ... ]",
    "  Uploads all the local files that match the given names or patterns.",
    "  Takes the switches of FTP PUT, and in particular:",
    "  /AS-NAME:template       Must contain variables such as \\v(filename).",
    "  /EXCEPT:pattern         Files not to send.",
    "  /RECURSIVE              Send directory trees.", ""};
static const char *hlp_open[] = {
    "Syntax: FTP OPEN [ switches ] hostname [ port ]",
    "  Opens a connection to the FTP server on the host, at the given port or",
    "  the FTP port, and logs in when AUTOLOGIN is on.  Switches:",
    "  /ACCOUNT:text     Account to give after the password.",
    "  /ACTIVE           Use active data connections.",
    "  /ANONYMOUS        Log in as user anonymous.",
    "  /NOINIT           Send no REST, MODE, STRU or FEAT after login.",
    "  /NOLOGIN          Connect without logging in.",
    "  /PASSIVE          Use passive data connections.",
    "  /PASSWORD:text    Password for the login.",
    "  /USER:name        User name for the login.", ""};
static const char *hlp_options[] = {
    "Syntax: FTP OPTIONS command options",
    "  Sets options for an FTP command on the server (OPTS).  Also FTP OPTS.", ""};
static const char *hlp_put[] = {
    "Syntax: FTP PUT [ switches ] filename [ as-name ]",
    "  Uploads the local file (or files, with wildcards).  Also FTP SEND.",
    "  Switches:",
    "  /AFTER:date, /BEFORE:date      Only files newer / older than this.",
    "  /NOT-AFTER:date, /NOT-BEFORE:date",
    "  /ARRAY:name             Send the elements of an array as a file.",
    "  /AS-NAME:name           Name (or template) to store the file under.",
    "  /BINARY, /TEXT, /TENEX  Transfer type for this command only.",
    "  /COMMAND                The file name is a command whose output is sent.",
    "  /DELETE                 Delete each source file after it was sent.",
    "  /DOTFILES, /NODOTFILES  Whether wildcards match names beginning with \".\".",
    "  /ERROR-ACTION:{PROCEED,QUIT}  What to do when a file of a group fails.",
    "  /EXCEPT:pattern         Exception list of files not to send.",
    "  /FILENAMES:{AUTO,CONVERTED,LITERAL}  File-name conversion.",
    "  /FILTER:command         Send each file through the command.",
    "  /FOLLOWLINKS, /NOFOLLOWLINKS   Whether symbolic links are followed.",
    "  /LARGER-THAN:number, /SMALLER-THAN:number",
    "  /LISTFILE:file          Local file containing the names of the files to send.",
    "  /LOCAL-CHARACTER-SET:name, /SERVER-CHARACTER-SET:name",
    "  /MOVE-TO:directory      Move each source file there after sending.",
    "  /NOBACKUPFILES          Skip backup files.",
    "  /PERMISSIONS:{ON,OFF}   Set the server file's permissions.",
    "  /QUIET                  No transfer display.",
    "  /RECOVER                Resume an interrupted upload.",
    "  /RECURSIVE              Send directory trees.",
    "  /RENAME-TO:name         Rename each source file after sending.",
    "  /SERVER-RENAME-TO:name  Rename each server file after sending.",
    "  /SIMULATE               Show what would be sent without sending.",
    "  /TRANSPARENT            No character-set translation.",
    "  /TYPE:{ALL,TEXT,BINARY} Send only files of this type.",
    "  /UNIQUE-SERVER-NAMES    Ask the server for unique names.",
    "  /UPDATE                 Send only files newer than the server's copies.", ""};
static const char *hlp_pwd[] = {
    "Syntax: FTP PWD",
    "  Shows the server's working directory.", ""};
static const char *hlp_quote[] = {
    "Syntax: FTP QUOTE text",
    "  Sends the text to the server as a command, unchanged.", ""};
static const char *hlp_reget[] = {
    "Syntax: FTP REGET [ switches ] filename [ as-name ]",
    "  Resumes an interrupted download: FTP GET /RECOVER.", ""};
static const char *hlp_rename[] = {
    "Syntax: FTP RENAME name1 name2",
    "  Renames the server file name1 to name2.", ""};
static const char *hlp_reput[] = {
    "Syntax: FTP REPUT [ switches ] filename [ as-name ]",
    "  Resumes an interrupted upload: FTP PUT /RECOVER.  Also FTP RESEND.", ""};
static const char *hlp_reset[] = {
    "Syntax: FTP RESET",
    "  Logs out from the server but keeps the connection open.", ""};
static const char *hlp_rmdir[] = {
    "Syntax: FTP RMDIR directory",
    "  Removes a directory on the server.", ""};
static const char *hlp_site[] = {
    "Syntax: FTP SITE text",
    "  Sends a site-specific command to the server; \"ftp site help\" lists them.", ""};
static const char *hlp_size[] = {
    "Syntax: FTP SIZE filename",
    "  Asks the server for the size of the file.", ""};
static const char *hlp_status[] = {
    "Syntax: FTP STATUS [ command ]",
    "  Asks the server for its status, or the status of a file (STAT).", ""};
static const char *hlp_system[] = {
    "Syntax: FTP SYSTEM",
    "  Asks the server for its operating system type (SYST).", ""};
static const char *hlp_type[] = {
    "Syntax: FTP TYPE { TEXT, BINARY, TENEX }",
    "  Sets the transfer type for later transfers.", ""};
static const char *hlp_umask[] = {
    "Syntax: FTP UMASK [ number ]",
    "  Sets the server's file-creation mask, or without a number shows it.", ""};
static const char *hlp_vdirectory[] = {
    "Syntax: FTP VDIRECTORY [ filespec ]",
    "  A verbose listing: the server's status (STAT) of each file.", ""};

static const struct {
    int code;
    const char **text;
} ftphelp[] = {
    {1, hlp_account},  {2, hlp_append},   {3, hlp_cd},       {4, hlp_chmod},
    {5, hlp_bye},      {7, hlp_directory}, {8, hlp_get},     {9, hlp_idle},
    {10, hlp_delete},  {12, hlp_mget},    {13, hlp_mkdir},   {14, hlp_modtime},
    {15, hlp_mput},    {16, hlp_open},    {17, hlp_put},     {18, hlp_pwd},
    {19, hlp_reget},   {20, hlp_rename},  {21, hlp_reset},   {22, hlp_help},
    {23, hlp_rmdir},   {24, hlp_status},  {25, hlp_site},    {26, hlp_size},
    {27, hlp_system},  {28, hlp_umask},   {29, hlp_cdup},    {30, hlp_user},
    {31, hlp_quote},   {32, hlp_type},    {33, hlp_features}, {34, hlp_options},
    {35, hlp_check},   {36, hlp_vdirectory}, {37, hlp_enable}, {38, hlp_disable},
    {39, hlp_reput},
};

int doftphlp()
{
    int cx = cmkey(ftpcmdtab, nftpcmd, "", "", xxstring);
    if (cx == CM_MISSING)
        return hmsga(hlp_general);
    if (cx < 0)
        return cx;
    for (const auto &h : ftphelp)
        if (h.code == cx)
            return hmsga(h.text);
    return hmsga(hlp_general);
}

// Milliseconds since local midnight; 0 when the clock can't be read.
unsigned long gmstimer()
{
    char *t = nullptr;
    ztime(&t);
    if (!t || std::strlen(t) < 19)
        return 0;
    auto two = [&](int i) { return (unsigned long)((t[i] - '0') * 10 + (t[i + 1] - '0')); };
    unsigned long s = two(11) * 3600 + two(14) * 60 + two(17);
    return s * 1000 + (unsigned long)(ztmsec < 0 ? 0 : ztmsec);
}
