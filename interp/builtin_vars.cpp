// Built-in variables: the \v() table and the values behind each name.  A value whose
// source is not built yet reads as the empty or fall-back text and is marked PENDING.
#include "interp/functions.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "cmd/parser.h"
#include "conn/connections.h"
#include "conn/scripts.h"
#include "conn/dial.h"
#include "conn/terminal.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "charset/charsets.h"
#include "ftp/ftp.h"
#include "ftp/http.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/shell.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include "xfercmd/filecmds.h"
#include "xfercmd/xfer.h"
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/time.h>
#include <unistd.h>

// Turns the name inside \v() into its text. nvlook expands the name, finds its code in vartab and
// gives it to varvalue, which answers many codes itself, sends date and time codes to clockvar and
// tries connvar, xfervar and modemvar in turn for the rest. Values are borrowed pointers:
// constants, strings the program keeps, or static buffers such as vvbuf, which num and text fill.
// Use or copy a value before the next lookup, which may overwrite it. An unset source reads as
// empty or as a fixed fallback, and an unknown name clears fnsuccess.
char *myhome = nullptr;

namespace {
// Codes start at 0, which leaves -1 free to mean no match in nvlook. Order matters in one place:
// modemvar subtracts V_M_SIG_CD from a code to index a table, so the six V_M_SIG codes must stay
// together and in this order.
enum {
    V__LINE, V_APCACTIVE, V_ARGC, V_ARGS, V_AUTHNAME, V_AUTHSTATE, V_AUTHTYPE, V_BITS,
    V_BLOCKCHECK, V_BROWSER, V_BROWSOPTS, V_BROWSURL, V_BUILDID, V_BYTEORDER, V_CHARSET,
    V_CMDBUFSIZE, V_CMDFILE, V_CMDLEVEL, V_CMDSOURCE, V_COLS, V_CONNECTION, V_COUNT, V_CPS,
    V_CPU, V_CRC16, V_CTTY, V_CX_TIME, V_CX_STATUS, V_D_AC, V_D_CC, V_D_IP, V_D_LC, V_D_LP,
    V_D_PX, V_DATE, V_DAY, V_DIALCOUNT, V_DIALMESSAGE, V_DIALNUMBER, V_DIALRESULT,
    V_DIALSTATUS, V_DIALSUFFIX, V_DIALTYPE, V_DIRECTORY, V_DM_HF, V_DM_LP, V_DM_SP, V_DM_PD,
    V_DM_TD, V_DM_WA, V_DM_WB, V_DM_WD, V_DM_RC, V_DOWNLOAD, V_EDITOR, V_EDITFILE,
    V_EDITOPTS, V_ERRNO, V_ERRSTRING, V_ESCAPE, V_EVALUATE, V_EXEDIR, V_EXITSTATUS,
    V_F_COUNT, V_F_ERROR, V_F_MAX, V_FILENAME, V_FILENUMBER, V_FILESPEC, V_FSIZE, V_FTIME,
    V_FTP_CODE, V_FTP_CPL, V_FTP_CONNECTED, V_FTP_DPL, V_FTP_GETPUTREMOTE, V_FTP_HOST,
    V_FTP_LOGGEDIN, V_FTP_MESSAGE, V_FTP_SECURITY, V_FTP_SERVER, V_FTYPE, V_HERALD, V_HOME,
    V_HOST, V_HOUR, V_HTTP_CODE, V_HTTP_CONNECTED, V_HTTP_HOST, V_HTTP_MESSAGE,
    V_HTTP_SECURITY, V_HWPARITY, V_INPUT, V_INCHAR, V_INCOUNT, V_INIDIR, V_INMATCH,
    V_INSCALE, V_INSTATUS, V_INTIME, V_INWAIT, V_IP, V_IPROMPT, V_KBCHAR, V_LASTFILESPEC,
    V_LASTKEYWORDVALUE, V_LINE, V_LOCAL, V_LOCKDIR, V_LOCKPID, V_LOG_CONNECTION,
    V_LOG_DEBUG, V_LOG_PACKET, V_LOG_SESSION, V_LOG_TRANSACTION, V_MACLEVEL, V_MACRO,
    V_MATH_E, V_MATH_PI, V_MATH_PRECISION, V_MINPUT, V_MODEL, V_MODEM, V_M_AA_OFF,
    V_M_AA_ON, V_M_DC_OFF, V_M_DC_ON, V_M_DIAL, V_M_EC_OFF, V_M_EC_ON, V_M_FC_HW, V_M_FC_NO,
    V_M_FC_SW, V_M_HUP, V_M_INIT, V_M_NAME, V_M_PULSE, V_M_SIG_CD, V_M_SIG_CTS, V_M_SIG_DSR,
    V_M_SIG_DTR, V_M_SIG_RI, V_M_SIG_RTS, V_M_TONE, V_NAME, V_NDATE, V_NDAY, V_NEWLINE,
    V_NTIME, V_OSNAME, V_OSRELEASE, V_OSVERSION, V_PACKETLEN, V_PARITY, V_PASSWORD,
    V_PEXITSTAT, V_PID, V_PLATFORM, V_PRINTER, V_PROGRAM, V_PROMPT, V_PROTOCOL, V_P_8BIT,
    V_P_CTL, V_P_RPT, V_QUERY, V_RETURN, V_RFC2217_SIGNATURE, V_ROWS, V_SDEPTH, V_SECURE,
    V_SENDLIST, V_SERIAL, V_SETLINEMSG, V_SEXPRESSION, V_SPEED, V_STARTUP, V_STATUS,
    V_SVALUE, V_SYSID, V_SYSTEM, V_TERMINAL, V_TEST, V_TEXTDIR, V_TFSIZE, V_TFTIME, V_TIME,
    V_TIMESTAMP, V_TMPDIR, V_TRIGGER, V_TTYFD, V_TY_LN, V_TY_LC, V_TY_LM, V_USERID,
    V_VERSION, V_WINDOW, V_XFERSTATUS, V_XFERMSG, V_XFER_BADPACKETS, V_XFER_TIMEOUTS,
    V_XFER_RETRANSMITS, V_XVERSION,
};
}   // namespace

// In alphabetical order; synonyms share their code.
const kwentry vartab[] = {
    {"_line", V__LINE, KW_HIDDEN},
    {"apcactive", V_APCACTIVE, KW_HIDDEN},
    {"argc", V_ARGC, 0},
    {"args", V_ARGS, KW_HIDDEN},
    {"authname", V_AUTHNAME, 0},
    {"authstate", V_AUTHSTATE, 0},
    {"authtype", V_AUTHTYPE, 0},
    {"bits", V_BITS, 0},
    {"blockcheck", V_BLOCKCHECK, 0},
    {"browser", V_BROWSER, 0},
    {"browsopts", V_BROWSOPTS, 0},
    {"browsurl", V_BROWSURL, 0},
    {"buildid", V_BUILDID, 0},
    {"byteorder", V_BYTEORDER, 0},
    {"charset", V_CHARSET, 0},
    {"cmdbufsize", V_CMDBUFSIZE, 0},
    {"cmdfile", V_CMDFILE, 0},
    {"cmdlevel", V_CMDLEVEL, 0},
    {"cmdsource", V_CMDSOURCE, 0},
    {"cols", V_COLS, 0},
    {"connection", V_CONNECTION, 0},
    {"count", V_COUNT, 0},
    {"cps", V_CPS, 0},
    {"cpu", V_CPU, 0},
    {"crc16", V_CRC16, 0},
    {"ctty", V_CTTY, 0},
    {"cx_time", V_CX_TIME, 0},
    {"cx_status", V_CX_STATUS, 0},
    {"d$ac", V_D_AC, 0},
    {"d$cc", V_D_CC, 0},
    {"d$ip", V_D_IP, 0},
    {"d$lc", V_D_LC, 0},
    {"d$lcp", V_D_LC, KW_HIDDEN},
    {"d$lp", V_D_LP, 0},
    {"d$px", V_D_PX, 0},
    {"d$pxx", V_D_PX, KW_HIDDEN},
    {"date", V_DATE, 0},
    {"day", V_DAY, 0},
    {"dialcount", V_DIALCOUNT, 0},
    {"dialmessage", V_DIALMESSAGE, 0},
    {"dialnumber", V_DIALNUMBER, 0},
    {"dialresult", V_DIALRESULT, 0},
    {"dialstatus", V_DIALSTATUS, 0},
    {"dialsuffix", V_DIALSUFFIX, 0},
    {"dialtype", V_DIALTYPE, 0},
    {"directory", V_DIRECTORY, 0},
    {"dm_hf", V_DM_HF, 0},
    {"dm_lp", V_DM_LP, 0},
    {"dm_sp", V_DM_SP, 0},
    {"dm_pd", V_DM_PD, 0},
    {"dm_td", V_DM_TD, 0},
    {"dm_wa", V_DM_WA, 0},
    {"dm_wb", V_DM_WB, 0},
    {"dm_wd", V_DM_WD, 0},
    {"dm_rc", V_DM_RC, 0},
    {"download", V_DOWNLOAD, 0},
    {"editor", V_EDITOR, 0},
    {"editfile", V_EDITFILE, 0},
    {"editopts", V_EDITOPTS, 0},
    {"errno", V_ERRNO, 0},
    {"errstring", V_ERRSTRING, 0},
    {"escape", V_ESCAPE, 0},
    {"evaluate", V_EVALUATE, 0},
    {"exedir", V_EXEDIR, 0},
    {"exitstatus", V_EXITSTATUS, 0},
    {"f_count", V_F_COUNT, 0},
    {"f_error", V_F_ERROR, 0},
    {"f_max", V_F_MAX, 0},
    {"fileerror", V_F_ERROR, KW_HIDDEN},
    {"filemax", V_F_ERROR, KW_HIDDEN},
    {"filename", V_FILENAME, 0},
    {"filenumber", V_FILENUMBER, 0},
    {"filespec", V_FILESPEC, 0},
    {"fsize", V_FSIZE, 0},
    {"ftime", V_FTIME, 0},
    {"ftp_code", V_FTP_CODE, 0},
    {"ftp_cpl", V_FTP_CPL, 0},
    {"ftp_connected", V_FTP_CONNECTED, 0},
    {"ftp_dpl", V_FTP_DPL, 0},
    {"ftp_getputremote", V_FTP_GETPUTREMOTE, 0},
    {"ftp_host", V_FTP_HOST, 0},
    {"ftp_loggedin", V_FTP_LOGGEDIN, 0},
    {"ftp_message", V_FTP_MESSAGE, 0},
    {"ftp_msg", V_FTP_MESSAGE, KW_HIDDEN},
    {"ftp_security", V_FTP_SECURITY, 0},
    {"ftp_server", V_FTP_SERVER, 0},
    {"ftype", V_FTYPE, 0},
    {"herald", V_HERALD, 0},
    {"home", V_HOME, 0},
    {"host", V_HOST, 0},
    {"hour", V_HOUR, 0},
    {"http_code", V_HTTP_CODE, 0},
    {"http_connected", V_HTTP_CONNECTED, 0},
    {"http_host", V_HTTP_HOST, 0},
    {"http_message", V_HTTP_MESSAGE, 0},
    {"http_security", V_HTTP_SECURITY, 0},
    {"hwparity", V_HWPARITY, 0},
    {"input", V_INPUT, 0},
    {"inchar", V_INCHAR, 0},
    {"incount", V_INCOUNT, 0},
    {"inidir", V_INIDIR, 0},
    {"inmatch", V_INMATCH, 0},
    {"inscale", V_INSCALE, 0},
    {"instatus", V_INSTATUS, 0},
    {"intime", V_INTIME, 0},
    {"inwait", V_INWAIT, 0},
    {"ip", V_IP, 0},
    {"ipaddress", V_IP, KW_HIDDEN},
    {"iprompt", V_IPROMPT, 0},
    {"kbchar", V_KBCHAR, 0},
    {"lastfilespec", V_LASTFILESPEC, 0},
    {"lastkeywordvalue", V_LASTKEYWORDVALUE, 0},
    {"lastkwvalue", V_LASTKEYWORDVALUE, KW_HIDDEN},
    {"line", V_LINE, 0},
    {"local", V_LOCAL, 0},
    {"lockdir", V_LOCKDIR, 0},
    {"lockpid", V_LOCKPID, 0},
    {"log_connection", V_LOG_CONNECTION, 0},
    {"log_debug", V_LOG_DEBUG, 0},
    {"log_packet", V_LOG_PACKET, 0},
    {"log_session", V_LOG_SESSION, 0},
    {"log_transaction", V_LOG_TRANSACTION, 0},
    {"maclevel", V_MACLEVEL, 0},
    {"macro", V_MACRO, 0},
    {"math_e", V_MATH_E, 0},
    {"math_pi", V_MATH_PI, 0},
    {"math_precision", V_MATH_PRECISION, 0},
    {"minput", V_MINPUT, 0},
    {"model", V_MODEL, 0},
    {"modem", V_MODEM, 0},
    {"m_aa_off", V_M_AA_OFF, 0},
    {"m_aa_on", V_M_AA_ON, 0},
    {"m_dc_off", V_M_DC_OFF, 0},
    {"m_dc_on", V_M_DC_ON, 0},
    {"m_dial", V_M_DIAL, 0},
    {"m_ec_off", V_M_EC_OFF, 0},
    {"m_ec_on", V_M_EC_ON, 0},
    {"m_fc_hw", V_M_FC_HW, 0},
    {"m_fc_no", V_M_FC_NO, 0},
    {"m_fc_sw", V_M_FC_SW, 0},
    {"m_hup", V_M_HUP, 0},
    {"m_init", V_M_INIT, 0},
    {"m_name", V_M_NAME, 0},
    {"m_pulse", V_M_PULSE, 0},
    {"m_sig_cd", V_M_SIG_CD, 0},
    {"m_sig_cts", V_M_SIG_CTS, 0},
    {"m_sig_dsr", V_M_SIG_DSR, 0},
    {"m_sig_dtr", V_M_SIG_DTR, 0},
    {"m_sig_ri", V_M_SIG_RI, 0},
    {"m_sig_rts", V_M_SIG_RTS, 0},
    {"m_tone", V_M_TONE, 0},
    {"name", V_NAME, 0},
    {"ndate", V_NDATE, 0},
    {"nday", V_NDAY, 0},
    {"newline", V_NEWLINE, 0},
    {"ntime", V_NTIME, 0},
    {"osname", V_OSNAME, 0},
    {"osrelease", V_OSRELEASE, 0},
    {"osversion", V_OSVERSION, 0},
    {"packetlen", V_PACKETLEN, 0},
    {"parity", V_PARITY, 0},
    {"password", V_PASSWORD, 0},
    {"pexitstat", V_PEXITSTAT, 0},
    {"pid", V_PID, 0},
    {"platform", V_PLATFORM, 0},
    {"printer", V_PRINTER, 0},
    {"program", V_PROGRAM, 0},
    {"prompt", V_PROMPT, 0},
    {"protocol", V_PROTOCOL, 0},
    {"p_8bit", V_P_8BIT, 0},
    {"p_ctl", V_P_CTL, 0},
    {"p_rpt", V_P_RPT, 0},
    {"query", V_QUERY, 0},
    {"return", V_RETURN, 0},
    {"rfc2217_signature", V_RFC2217_SIGNATURE, 0},
    {"rfc2717_signature", V_RFC2217_SIGNATURE, KW_HIDDEN},
    {"rows", V_ROWS, 0},
    {"sdepth", V_SDEPTH, 0},
    {"secure", V_SECURE, 0},
    {"sendlist", V_SENDLIST, 0},
    {"serial", V_SERIAL, 0},
    {"setlinemsg", V_SETLINEMSG, 0},
    {"sexpression", V_SEXPRESSION, 0},
    {"speed", V_SPEED, 0},
    {"startup", V_STARTUP, 0},
    {"status", V_STATUS, 0},
    {"svalue", V_SVALUE, 0},
    {"sysid", V_SYSID, 0},
    {"system", V_SYSTEM, 0},
    {"terminal", V_TERMINAL, 0},
    {"test", V_TEST, 0},
    {"textdir", V_TEXTDIR, 0},
    {"tfsize", V_TFSIZE, 0},
    {"tftime", V_TFTIME, 0},
    {"time", V_TIME, 0},
    {"timestamp", V_TIMESTAMP, 0},
    {"tmpdir", V_TMPDIR, 0},
    {"trigger", V_TRIGGER, 0},
    {"ttyfd", V_TTYFD, 0},
    {"ty_ln", V_TY_LN, 0},
    {"ty_lc", V_TY_LC, 0},
    {"ty_lm", V_TY_LM, 0},
    {"url", V_BROWSURL, 0},
    {"userid", V_USERID, 0},
    {"version", V_VERSION, 0},
    {"window", V_WINDOW, 0},
    {"xferstatus", V_XFERSTATUS, 0},
    {"xfermsg", V_XFERMSG, 0},
    {"xfer_badpackets", V_XFER_BADPACKETS, 0},
    {"xfer_timeouts", V_XFER_TIMEOUTS, 0},
    {"xfer_retransmits", V_XFER_RETRANSMITS, 0},
    {"xprogram", V_PROGRAM, 0},
    {"xversion", V_XVERSION, 0},
};
// Counted from the array, so a new row needs no change here. vartab has no empty closing row,
// unlike the keyword tables of ASK and WAIT, so a search must be given this count.
const int nvars = (int)(sizeof vartab / sizeof vartab[0]);

// Includes the closing null, so a value built in vvbuf has at most 1023 characters.
constexpr int VVBUFL = 1024;
// nvlook also expands the variable's name into this buffer before the value is formed, so the name
// is lost once num or text runs.
static char vvbuf[VVBUFL];        // the value of the last call
// Apart from vvbuf, because the message is written before the name is expanded there and must
// outlast that.
static char vverr[128];           // its error text
// Apart from vvbuf and larger, so a home path above 1023 characters is not cut to the size of that
// buffer, and later num or text calls leave it alone.
static char hompthbuf[4097];

const char *homepath()
{
    // A home directory set in myhome wins over the one zhome reports; an empty setting counts as
    // none.
    const char *h = myhome && *myhome ? myhome : zhome();
    qzstrncpy(hompthbuf, h ? h : "", (int)sizeof hompthbuf);
    size_t n = std::strlen(hompthbuf);
    if (n == 0)
        return qzstrncpy(hompthbuf, "/", (int)sizeof hompthbuf), hompthbuf;
    // The slash lets callers append a file name directly: "/home/u" becomes "/home/u/", and a path
    // that already ends in one is left as it is. It is added only while the buffer has room for
    // it.
    if (n <= 4093 && hompthbuf[n - 1] != '/')
        qzstrncat(hompthbuf, "/", (int)sizeof hompthbuf);
    return hompthbuf;
}

int ispwvar(const char *name)
{
    if (!name)
        return 0;
    if (*name == '\\')
        name++;
    // The test is made from each position in turn, so the word is found anywhere in the name:
    // "oldpasswd" and "password2" both count. A null name does not.
    for (const char *p = name; *p; p++)
        if (qzstrcmp(p, "password", 8, 0) == 0 || qzstrcmp(p, "passwd", 6, 0) == 0)
            return 1;
    return 0;
}

// A service guest is told nothing about the machine.
static bool guest()
{
    // Both must hold: a guest flag outside server mode hides nothing. The machine variables in
    // varvalue, such as platform, osname and pid, ask here and read as empty for a guest.
    return inserver && isguest;
}

static const char *num(long long v)
{
    // Takes a long long, so that file sizes and byte counts go through the same path as small
    // numbers.
    snprintf(vvbuf, sizeof vvbuf, "%lld", v);
    return vvbuf;
}

static const char *text(const char *s)
{
    // A null pointer becomes the empty text, so callers may pass getenv results and unset strings
    // straight in. A longer string is cut to fit vvbuf; use own where that would do harm.
    qzstrncpy(vvbuf, s ? s : "", (int)sizeof vvbuf);
    return vvbuf;
}

// A text the program keeps for itself, returned as it is: it may be longer than the
// value buffer, and copying would cut it.
static const char *own(const char *s)
{
    // The pointer stays the owner's: the text changes or goes away when the owner changes it, not
    // at the next num or text call.
    return s ? s : "";
}

static const char *parityname(int p)
{
    // Parity is held as 0 or a lower-case letter. connvar prints the same letter in upper case for
    // \v(serial), so a new kind of parity must fit both places.
    switch (p) {
    case 0: return "none";
    case 'e': return "even";
    case 'o': return "odd";
    case 'm': return "mark";
    case 's': return "space";
    default: return "unknown";
    }
}

const char *tmpdirpath()
{
    static char buf[TMPDIRL + 1];
    // The order is the precedence: the program's own setting, then the environment from its own
    // variable to the general ones. The first that is set, not empty and short enough is taken.
    const char *from[] = {tempdir, std::getenv("QZ_TMP"), std::getenv("TMPDIR"), std::getenv("TEMP"),
                          std::getenv("TMP")};
    for (const char *d : from) {
        if (!d || !*d)
            continue;
        size_t n = std::strlen(d);
        const bool slash = d[n - 1] == '/';
        // TMPDIRL counts the closing slash but not the null. A name of exactly TMPDIRL characters
        // is therefore taken only if it already ends in a slash; otherwise the slash would need
        // one more, and the next candidate is tried.
        if (n + !slash > TMPDIRL)
            continue;   // cut, it would name another directory
        std::memcpy(buf, d, n);
        if (!slash)
            buf[n++] = '/';
        buf[n] = '\0';
        return buf;
    }
    // Reached when no candidate was usable; like the others it ends in a slash.
    return "/tmp/";
}

// A directory name with its "/", whole: cut, or without the "/", a name made by
// appending to it would land in another directory.
static const char *dirname_slash(const char *d)
{
    // Shared by the directory and lockdir variables, so a second call replaces the first result.
    static char buf[QZ_PATHBUF + 1];
    // No name means the current directory, written so that a file name can still be appended. The
    // early return also guarantees that d[n - 1] below exists.
    if (!d || !*d)
        return text("./");
    size_t n = std::strlen(d);
    snprintf(buf, sizeof buf, "%s%s", d, d[n - 1] == '/' ? "" : "/");
    return buf;
}

// The date and time family; empty when the clock cannot be read.
static const char *clockvar(int code)
{
    struct timeval tv;
    // The clock is read once per call and all parts come from that one reading, so the date and
    // the time in a timestamp cannot fall on two sides of midnight.
    if (gettimeofday(&tv, nullptr) < 0)
        return "";
    time_t t = tv.tv_sec;
    struct tm tm;
    if (!localtime_r(&t, &tm))
        return "";
    // Fixed English names rather than strftime's, so the text does not change with the locale. The
    // indexes are tm_mon, 0 to 11, and tm_wday, where 0 is Sunday.
    static const char *const mon[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *const wday[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Seconds since local midnight by the clock's reading: 01:02:03 gives 3600 + 120 + 3 = 3723.
    // ntime returns this number and ftime adds the fraction.
    long secs = tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec;
    switch (code) {
    case V_DATE:
        // A day below 10 is padded with a space, not a zero, which keeps the width at 11
        // characters.
        snprintf(vvbuf, sizeof vvbuf, "%2d %s %04d", tm.tm_mday, mon[tm.tm_mon], tm.tm_year + 1900);
        return vvbuf;
    case V_TIME:
        snprintf(vvbuf, sizeof vvbuf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
        return vvbuf;
    case V_HOUR:
        snprintf(vvbuf, sizeof vvbuf, "%02d", tm.tm_hour);
        return vvbuf;
    case V_DAY:
        return text(wday[tm.tm_wday]);
    case V_NDATE:
        snprintf(vvbuf, sizeof vvbuf, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        return vvbuf;
    case V_NDAY:
        return num(mjdwday(ymd2mjd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)));
    case V_NTIME:
        return num(secs);
    case V_FTIME:
        // Half a second after 01:00:00 this gives "3600.500000"; the microseconds are divided by
        // 1e6 to make the fraction.
        snprintf(vvbuf, sizeof vvbuf, "%f", secs + tv.tv_usec / 1e6);
        return vvbuf;
    case V_TIMESTAMP:
        snprintf(vvbuf, sizeof vvbuf, "%04d%02d%02d %02d:%02d:%02d", tm.tm_year + 1900,
                 tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        return vvbuf;
    }
    return "";
}

static const char *connvar(int code)
{
    switch (code) {
    case V_LINE:
        // In server mode or on an outgoing network connection the peer's name is preferred; if it
        // is not known, the device or host name in ttname is given instead.
        if (inserver || (network && local)) {
            const char *p = qzgetpeer();
            if (p && *p)
                return text(p);
        }
        return text(ttname);
    case V_HOST:
        return text(*qzmyhost() ? qzmyhost() : "unknown");
    case V_IP:
        // The address is given only after getlocalipaddr has succeeded, so a failed query reads as
        // empty rather than as an older address.
        return getlocalipaddr() < 0 ? "" : text(myipaddr);
    case V_LOCAL:
        return local ? "1" : "0";
    case V_CONNECTION:
        // The order of these tests decides the answer. Without a connection made from here the
        // other settings do not matter, so "remote" comes first; next a line that is not a network
        // is serial; only then are the kinds of network told apart.
        if (!local)
            return "remote";
        if (!network)
            return "serial";
        if (ttpipe)   // before the network type, which a command line leaves as it was
            return "pipe";
        if (ttpty)
            return "pseudoterminal";
        if (ttnet == 1)   // TCP/IP
            return ttnproto == 1 ? "tcp/ip_telnet" : "tcp/ip";
        return "unknown";
    case V_SPEED:
        return speed > 0 ? num(speed) : "unknown";
    case V_PARITY:
        return parityname(parity);
    case V_HWPARITY:
        // Hardware parity applies to a serial line opened from here. In other cases, or when none
        // is set, the ordinary parity is named.
        return parityname(local && !network && hwparity ? hwparity : parity);
    case V_SERIAL: {
        // Without an explicit setting the stop bits follow the speed: 2 from 1 to 110 bps, 1 for a
        // faster or unknown speed.
        int stops = stopbits > 0 ? stopbits : (speed >= 1 && speed <= 110 ? 2 : 1);
        // Hardware parity goes along with 8 data bits, while ordinary parity takes the eighth bit
        // and leaves 7. Even parity at 9600 bps with no stop bits set gives " 7E1", and no parity
        // gives " 8N1". The leading space is part of the value.
        if (hwparity && local && !network)
            snprintf(vvbuf, sizeof vvbuf, " 8%c%d", std::toupper(hwparity), stops);
        else if (parity)
            snprintf(vvbuf, sizeof vvbuf, " 7%c%d", std::toupper(parity), stops);
        else
            snprintf(vvbuf, sizeof vvbuf, " 8N%d", stops);
        return vvbuf;
    }
    case V_TTYFD:
        return num(ttyfd);
    case V_CTTY:
        return text(cttnam);
    case V_TERMINAL: {
        const char *t = std::getenv("TERM");
        return text(t && *t ? t : "unknown");
    }
    case V_ROWS:
        // The usual 24 by 80 screen stands in when the size is not known, so a script can compute
        // with rows and cols without testing them first.
        return tt_rows > 0 ? num(tt_rows) : "24";
    case V_COLS:
        return tt_cols > 0 ? num(tt_cols) : "80";
    case V_ESCAPE:
        return num(escape);
    case V_SECURE:
        // This and the three authentication values after it are constants; they do not look at the
        // connection.
        return "0";
    case V_AUTHNAME:
        return "";
    case V_AUTHSTATE:
        return "rejected";
    case V_AUTHTYPE:
        return "NULL";
    case V_CX_TIME:   // from the connection-log record: up to now, or the last one's
        return num(dologshow(0));
    case V_CX_STATUS:
        return num(cx_status);
    case V_LOCKPID:
        return lockpid;
    case V_SETLINEMSG:
        return slmsg ? slmsg : "";
    case V_RFC2217_SIGNATURE:   // asked of the server once, then kept
        return text(tnc_get_signature());
    }
    return "";
}

// Raised by the filename and filespec cases below. Comparing it before and after an expansion
// shows whether the text used either name.
unsigned long namereads = 0;

static const char *xfervar(int code)
{
    switch (code) {
    case V_FILENAME:
        namereads++;
        return text(filnam);
    case V_FSIZE:
        return num(ffc);
    case V_TFSIZE:
        return num(tfc);
    case V_FTYPE:
        switch (binary) {
        case 0: return "text";
        case 1: case 4: return "binary";
        case 2: return "image";
        case 3: return "labeled";
        case 5: return "macbinary";
        default: return "unknown";
        }
    case V_PROTOCOL:
        // protocol is checked against the table size before it is used as an index, so an unset or
        // odd value reads as empty.
        return text(protocol >= 0 && protocol < NPROTOS ? ptab[protocol].proto_name : "");
    case V_PACKETLEN:
        return num(urpsiz);
    case V_WINDOW:
        return num(wslotr);
    case V_BLOCKCHECK:
        return num(bctr);
    case V_P_CTL:
        return text(qzctoa(myctlq));
    case V_P_8BIT:
        // The eighth-bit prefix is reported only while parity is in use and a prefix is set, since
        // without parity the eighth bit needs no quoting.
        return parity && ebq ? text(qzctoa(ebq)) : "";
    case V_P_RPT:
        return rptflg ? text(qzctoa(rptq)) : "";
    case V_XFER_BADPACKETS:
        return num(crunched);
    case V_XFER_TIMEOUTS:
        return num(timeouts);
    case V_XFER_RETRANSMITS:
        return num(retrans);
    case V_SENDLIST:
        return num(addlist);
    case V_SYSID:
        return text(qzsysid);
    case V_INPUT:
        // Returned uncopied, since the input buffer can hold more than vvbuf; the text is
        // therefore the live buffer and changes with the next input.
        return inpbuf ? inpbuf : "";
    case V_INSTATUS:
        return num(instatus);
    case V_FTP_CODE:
        return num(ftpcode);
    case V_FTP_HOST:
        return text(ftp_host);
    case V_FTP_CONNECTED:
        return ftpisopen() ? "1" : "0";
    case V_FTP_GETPUTREMOTE:
        return ftpget == 1 ? "ftp" : ftpget == 2 ? "auto" : "quenzo";
    case V_FTP_LOGGEDIN:
        return ftpisloggedin() ? "1" : "0";
    case V_FTP_MESSAGE:
        return text(ftp_reply_str);
    case V_FTP_SERVER:
        return text(ftp_srvtyp);
    case V_FTP_CPL:
        return text(ftp_cpl_mode());
    case V_FTP_DPL:
        return text(ftp_dpl_mode());
    case V_FTP_SECURITY:
        return text(ftp_authtype());
    case V_HTTP_CODE:
        return num(http_code);
    case V_HTTP_MESSAGE:
        return text(http_reply_str);
    case V_HTTP_HOST:
        return text(http_host());
    case V_HTTP_CONNECTED:
        return http_isconnected() ? "1" : "0";
    case V_HTTP_SECURITY:
        return text(http_security());
    case V_XFERSTATUS:
        // Turned round like \v(status): a nonzero xferstat reads as "0", zero as "1", and a
        // negative one as "-1".
        return xferstat < 0 ? "-1" : xferstat ? "0" : "1";
    case V_XFERMSG:
        // The message is shown only when the transfer status is failure, so that an old error text
        // does not appear beside a good transfer.
        return xferstat == 0 ? text(epktmsg) : "";
    case V_FILESPEC:
        namereads++;
        return own(fspec);
    case V_FILENUMBER:
        return num(filcnt);
    case V_TFTIME:
        // Adding 0.5 before the cut rounds to the nearest second: 2.4 gives 2 and 2.6 gives 3.
        return num(static_cast<long long>(fptsecs + 0.5));
    case V_CPS:
        return num(tfcps);
    case V_INSCALE:
        return inpscale && *inpscale ? text(inpscale) : "1.0";
    case V_INCOUNT:
        return num(incount);
    case V_INTIME:
        return num(inetime);
    case V_INWAIT:
        return num(inwait);
    case V_MINPUT:
        return num(m_found);
    case V_INCHAR:
        // A negative inchar means there is no character, while 0 is a character and goes through
        // qzctoa.
        return inchar >= 0 ? text(qzctoa((char)inchar)) : "";
    case V_INMATCH:
        return own(inpmatch);
    case V_CRC16:
        return num(crc16);
    case V_TY_LN:
    case V_TY_LC:
        // Must come before typ_lines is read. Both names above give the same count, and the match
        // count below needs the same call first.
        typ_settle();
        return num(typ_lines);
    case V_TY_LM:
        typ_settle();
        return num(typ_mtchs);
    }
    return "";
}

// A modem command string: the user's override, else the current record's.
static const char *mdmvar(const char *over, const char *MDMINF::*field)
{
    // The field is a pointer to a member of MDMINF, so one function serves all the command
    // strings. The override wins whenever it is not null, even when empty, which lets a user blank
    // out a command. With neither an override nor a modem record the result is empty.
    const MDMINF *p = dialmodem(nullptr);
    return text(over ? over : p ? p->*field : "");
}

static const char *modemvar(int code)
{
    switch (code) {
    case V_DIALSTATUS:
        return num(dialsta);
    case V_DIALMESSAGE:
        return text(dialmsg(dialsta));
    case V_DIALRESULT:
        return text(modemmsg);
    case V_DIALNUMBER:
        return text(dialnum ? dialnum : "");
    case V_DIALSUFFIX:
        return text(pdsfx);
    case V_DIALTYPE:
        return num(dialtype);
    case V_DIALCOUNT:
        return num(dialcount);
    case V_D_CC: return text(diallcc ? diallcc : "");
    case V_D_AC: return text(diallac ? diallac : "");
    case V_D_IP: return text(dialixp ? dialixp : "");
    case V_D_LP: return text(dialldp ? dialldp : "");
    case V_D_LC: return text(diallcp ? diallcp : "");
    case V_D_PX: return text(matchpxx ? matchpxx : "");
    case V_DM_LP: return text(getdm(DM_LP));
    case V_DM_SP: return text(getdm(DM_SP));
    case V_DM_PD: return text(getdm(DM_PD));
    case V_DM_TD: return text(getdm(DM_TD));
    case V_DM_WA: return text(getdm(DM_WA));
    case V_DM_WD: return text(getdm(DM_WD));
    case V_DM_RC: return text(getdm(DM_RC));
    case V_DM_HF: return text(getdm(DM_HF));
    case V_DM_WB: return text(getdm(DM_WB));
    case V_MODEM:
        // The name is asked for only when a modem type is set; otherwise the variable is empty.
        return text(mdmtyp > 0 ? gmdmtyp() : "");
    case V_M_NAME: {
        const MDMINF *p = dialmodem(nullptr);
        // A name set by the user comes before the one in the modem record, as mdmvar does for
        // commands.
        return text(dialname ? dialname : p ? p->name : "");
    }
    case V_M_INIT: return mdmvar(dialini, &MDMINF::wake_str);
    case V_M_DIAL: return mdmvar(dialcmd, &MDMINF::dial_str);
    case V_M_DC_ON: return mdmvar(dialdcon, &MDMINF::dcon_str);
    case V_M_DC_OFF: return mdmvar(dialdcoff, &MDMINF::dcoff_str);
    case V_M_EC_ON: return mdmvar(dialecon, &MDMINF::econ_str);
    case V_M_EC_OFF: return mdmvar(dialecoff, &MDMINF::ecoff_str);
    case V_M_AA_ON: return mdmvar(dialaaon, &MDMINF::aaon_str);
    case V_M_AA_OFF: return mdmvar(dialaaoff, &MDMINF::aaoff_str);
    case V_M_HUP: return mdmvar(dialhcmd, &MDMINF::hup_str);
    case V_M_FC_HW: return mdmvar(dialhwfc, &MDMINF::hwfc_str);
    case V_M_FC_SW: return mdmvar(dialswfc, &MDMINF::swfc_str);
    case V_M_FC_NO: return mdmvar(dialnofc, &MDMINF::nofc_str);
    case V_M_PULSE: return mdmvar(dialpulse, &MDMINF::pulse_str);
    case V_M_TONE: return mdmvar(dialtone, &MDMINF::tone_str);
    case V_M_SIG_CTS:
    case V_M_SIG_DSR:
    case V_M_SIG_CD:
    case V_M_SIG_RI:
    case V_M_SIG_DTR:
    case V_M_SIG_RTS: {
        int bits = ttgmdm();
        // The signals could not be read, which a script can tell from "0", meaning read and off.
        if (bits < 0)
            return "-1";
        // Line bits (1 CTS 2 DSR 4 CD 8 RI 16 DTR 32 RTS) in the order of the codes.
        static const int bit[] = {4, 1, 2, 16, 8, 32};   // CD CTS DSR DTR RI RTS
        // The distance from V_M_SIG_CD picks the mask: V_M_SIG_DTR is three codes further on, so
        // bit[3] = 16 is tested. Reordering the enum without this table would report the wrong
        // signal.
        return (bits & bit[code - V_M_SIG_CD]) ? "1" : "0";
    }
    }
    return "";
}

// The value of a variable row; "" when its source is not set.
static const char *varvalue(int code)
{
    switch (code) {
    // The command language.
    case V_ARGC:
        // A negative maclvl means no macro is running, and the arguments of the top level are
        // counted instead. Other cases test maclvl and tlevel the same way before using them as an
        // index.
        return num(maclvl >= 0 ? macargc[maclvl] : topargc);
    case V_ARGS:
        return num(xargs);
    case V_COUNT:
        // The counter belongs to the current command level, so an inner macro or file sees its own
        // and not its caller's.
        return num(count[cmdlvl]);
    case V_CMDLEVEL:
        return num(cmdlvl);
    case V_MACLEVEL:
        return num(maclvl);
    case V_CMDSOURCE:
        switch (cmdstk[cmdlvl].src) {
        case CMD_KB: return "prompt";
        case CMD_TF: return "file";
        case CMD_MD: return "macro";
        default: return "unknown";
        }
    case V_CMDFILE:
        return tlevel >= 0 && tfnam[tlevel] ? text(tfnam[tlevel]) : "";
    case V__LINE:
        return tlevel >= 0 ? num(tfline[tlevel]) : "0";
    case V_MACRO:
        // Argument 0 of a running macro is its name.
        return maclvl >= 0 && m_arg[maclvl][0] ? text(m_arg[maclvl][0]) : "";
    case V_RETURN:
        // A macro's return value is kept one level above its caller, so this reads what the last
        // macro called from here returned. At top level, with maclvl at -1, that is mrval[0].
        return own(mrval[maclvl + 1]);
    case V_STATUS:
        // The internal flag is turned round to the shell's convention, where 0 is success.
        return success ? "0" : "1";
    case V_IPROMPT:
        return text(cmprom);
    case V_USERID:
        // A user name held by the program comes first. The environment is asked only outside
        // server mode, because in a server USER and LOGNAME describe the account that runs it, not
        // the client.
        if (*uidget())
            return text(uidget());
        if (!inserver) {
            const char *u = std::getenv("USER");
            if (!u || !*u)
                u = std::getenv("LOGNAME");
            return text(u);
        }
        return "";
    case V_LASTFILESPEC:
        return text(lastfile);
    case V_LASTKEYWORDVALUE:
        return text(lastkwval);
    case V_APCACTIVE:
        return num(apcactive);
    case V_CMDBUFSIZE:
        return "32763";
    case V_BITS:
        return "32";
    case V_NEWLINE:
        return "\n";
    case V_MATH_PI:
        // Must run before math_pi is read, and likewise before math_e and fp_digits below.
        fpready();
        return math_pi;
    case V_MATH_E:
        fpready();
        return math_e;
    case V_MATH_PRECISION:
        fpready();
        return num(fp_digits);
    case V_SEXPRESSION:
        return lastsexp ? lastsexp : "";
    case V_SVALUE:
        return sexpval ? sexpval : "";
    case V_SDEPTH:
        return num(sexpdep);
    case V_EVALUATE:
        return evalbuf;
    case V_TRIGGER:
        return triggerval ? triggerval : "";
    case V_KBCHAR:
        // Set by dopaus when a key ends a wait; 0 means there has been none.
        return kbchar > 0 ? text(qzctoa((char)kbchar)) : "";
    case V_QUERY:
        return querybuf;
    case V_PROMPT:
        return prmbuf;
    case V_PASSWORD:   // for login scripts to send; listings mask it (ispwvar)
        return pwbuf;

    // The program and the system.
    case V_VERSION:
        return num(vernum);
    case V_XVERSION:
        return num(xvernum);
    case V_HERALD:
        return text(versio);
    case V_PROGRAM:
        return "C-Quenzo";
    case V_NAME:
        return text(myname);
    case V_BUILDID:
        return text(qz_s_date);
    case V_TEST:
        return qz_s_test && *qz_s_test ? text(qz_s_test) : "0";
    case V_SYSTEM:
        return "UNIX";
    case V_PLATFORM: {
        if (guest())
            return "";
        const char *s = qzxsys ? qzxsys : "";
        // Leading spaces are skipped and the remaining ones become underscores, so the value is a
        // single word that a script can use in a file name or compare without quoting. The change
        // is made in vvbuf, not in qzxsys.
        while (*s == ' ')
            s++;
        text(s);
        for (char *p = vvbuf; *p; p++)
            if (*p == ' ')
                *p = '_';
        return vvbuf;
    }
    case V_CPU:
        return guest() ? "" : "i386";
    case V_OSNAME:
        return guest() ? "" : text(unm_nam);
    case V_OSVERSION:
        return guest() ? "" : text(unm_ver);
    case V_OSRELEASE:
        return guest() ? "" : text(unm_rel);
    case V_MODEL:
        return guest() ? "" : text(unm_mch);
    case V_BYTEORDER:
        return num(byteorder);
    case V_PID:
        return guest() ? "" : num(getpid());
    case V_ERRNO:
        return num(errno);
    case V_ERRSTRING:
        return text(qz_errstr());
    case V_EXITSTATUS:
        return num(xitsta);
    case V_PEXITSTAT:
        return num(pexitstat);

    // Directories and files.
    case V_HOME:
        return homepath();
    case V_DIRECTORY:
        return dirname_slash(zgtdir());
    case V_STARTUP:
        return own(startupdir);
    case V_INIDIR:
        return own(inidir);
    case V_TMPDIR:
        return tmpdirpath();
    case V_EDITOR:
        // The program's setting comes before the environment. getenv may return null here, which
        // text turns into the empty value; the browser case works the same way.
        return text(editor && *editor ? editor : std::getenv("EDITOR"));
    case V_BROWSER:
        return text(browser && *browser ? browser : std::getenv("BROWSER"));
    case V_EDITOPTS:
        return text(editopts);
    case V_EDITFILE:
        return editfile;
    case V_BROWSOPTS:
        return text(browsopts);
    case V_BROWSURL:
        return browsurl;
    case V_CHARSET:
        // The range check guards the index into fcsinfo; a number outside the table gives no name.
        return text(fcharset >= 0 && fcharset < MAXFCSETS ? fcsinfo[fcharset].name : "");
    case V_LOG_DEBUG:
        return own(debfil);
    case V_LOG_PACKET:
        return own(pktfil);
    case V_LOG_SESSION:
        return own(sesfil);
    case V_LOG_TRANSACTION:
        return own(trafil);
    case V_PRINTER:
        // A printer that is a command is shown with a leading bar, so "lpr" reads as "|lpr" and
        // differs from a file or device of that name.
        if (printpipe && printername) {
            snprintf(vvbuf, sizeof vvbuf, "|%s", printername);
            return vvbuf;
        }
        return text(printername && *printername ? printername : "(default)");
    case V_F_MAX:
        return num(z_maxchan);
    case V_F_ERROR:
        return num(z_error);
    case V_EXEDIR:
        return own(exedir);
    case V_F_COUNT:
        return num(z_filcount);
    case V_DOWNLOAD:
        return own(dldir);
    case V_LOCKDIR:
        return dirname_slash(ttglckdir());
    case V_LOG_CONNECTION:
        return own(diafil);
    // PENDING: no documentation directory is kept anywhere yet.
    case V_TEXTDIR:
        return "";

    // The clock codes have to be listed here to reach clockvar. A new one needs a case in both
    // places, or it would fall through to the functions below and read as empty.
    case V_DATE:
    case V_TIME:
    case V_HOUR:
    case V_DAY:
    case V_NDATE:
    case V_NDAY:
    case V_NTIME:
    case V_FTIME:
    case V_TIMESTAMP:
        return clockvar(code);
    }
    // Codes not handled above are offered to the three groups in turn. A group returns empty both
    // for a code that is not its own and for an unset value; going on is harmless in the second
    // case, since no code belongs to two groups.
    const char *v = connvar(code);
    if (*v)
        return v;
    v = xfervar(code);
    if (*v)
        return v;
    return modemvar(code);
}

const char *nvlook(const char *name)
{
    if (!name)
        name = "";
    vverr[0] = '\0';
    // The message is prepared before the lookup, while the name is still as the caller wrote it;
    // with fndiags off it stays empty. The fixed text takes 29 characters, so a name of up to 95
    // makes 124 and fits the 128 bytes with its null. A longer name is left out instead of being
    // cut.
    if (fndiags) {
        if (std::strlen(name) < 96)
            snprintf(vverr, sizeof vverr, "<ERROR:NO_SUCH_VARIABLE:\\v(%s)>", name);
        else
            qzstrncpy(vverr, "<ERROR:NO_SUCH_VARIABLE>", (int)sizeof vverr);
    }
    char *dp = vvbuf;
    // One byte less than the buffer, which leaves space for the closing null.
    int room = VVBUFL - 1;
    int code = -1;
    // The name may itself contain variables, so it is expanded into vvbuf first and the result is
    // looked up. If the expansion fails, code stays -1 and the name is treated as unknown.
    if (zzstring(name, &dp, &room) >= 0) {
        int idx;
        code = lookup(vartab, vvbuf, nvars, &idx);
    }
    debug(F111, "nvlook y", name, code);
    if (code < 0) {
        // Cleared whether or not messages are wanted, so a script can detect the failure even when
        // the value is just empty.
        fnsuccess = 0;
        if (fndiags) {
            qzxprintf("?%s\n", vverr);
            // With fndiags on, the message is printed and also becomes the value, so it shows up
            // in the text where the variable stood.
            return vverr;
        }
        return "";
    }
    // vvbuf still holds the expanded name, which must not be taken for a value.
    vvbuf[0] = '\0';
    const char *v = varvalue(code);
    // Some cases hand back a pointer without testing it; here a null one becomes the empty text,
    // so callers of nvlook never receive null.
    return v ? v : "";
}
