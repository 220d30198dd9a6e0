// The OPEN command (the READ and WRITE files of scripts, and a connection as SET LINE
// and SET HOST give it), the READ buffer, and TYPE's one-byte translation sink.
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "cmd/parser.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "net/telnet.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/shell.h"
#include <cstdlib>
#include <cstring>

char *readbuf = nullptr;
int readblock = 4096;
int readsize = 0;
int didsetlin = 0;
char *mp = nullptr;
int xn = 0;

enum { OPN_READ = 1, OPN_WRITE = 2, OPN_APPEND = 3, OPN_PREAD = 4, OPN_PWRITE = 5,
       OPN_LINE = 8, OPN_HOST = 9 };

static constexpr kwentry opntab[] = {
    {"!read", OPN_PREAD, KW_HIDDEN},  {"!write", OPN_PWRITE, KW_HIDDEN},
    {"append", OPN_APPEND, 0},        {"host", OPN_HOST, 0},
    {"line", OPN_LINE, 0},            {"port", OPN_LINE, KW_HIDDEN},
    {"read", OPN_READ, 0},            {"write", OPN_WRITE, 0},
    {"", 0, 0}};
static constexpr int nopn = 8;

static struct zfcb fcb;

// A new READ buffer of readblock + 1 bytes in place of the old one: 0, or -9.
static int newreadbuf()
{
    std::free(readbuf);
    readbuf = static_cast<char *>(std::malloc((size_t)readblock + 1));
    if (!readbuf) {
        qzxprintf("?Can't allocate read buffer\n");
        return CM_FAILED;
    }
    readbuf[0] = '\0';
    return 0;
}

// The command text of !READ or !WRITE into line: 0, or the parser status.
static int pipecommand(const char *help)
{
    char *s = nullptr;
    int x = cmtxt(help, "", &s, xxstring);
    if (x == CM_MISSING || (x >= 0 && (!s || !*s))) {
        qzxprintf("?Command name required\n");
        return CM_FAILED;
    }
    if (x < 0)
        return x;
    qzstrncpy(line, brstrip(s), LINBUFSIZ);
    if (!*line)
        return CM_INVALID;
    return cmcfm();
}

static int openread()
{
    if (chkfn(ZRFILE) > 0) {
        qzxprintf("?Read file already open\n");
        return CM_INVALID;
    }
    char *s = nullptr;
    int wild = 0;
    int x = cmifi("File to read", "", &s, &wild, xxstring);
    if (x == CM_MISSING) {
        qzxprintf("?Input filename required\n");
        return CM_FAILED;
    }
    if (x < 0)
        return x;
    if (wild) {
        qzxprintf("\n?Please specify a single file\n");
        return CM_INVALID;
    }
    qzstrncpy(line, s, LINBUFSIZ);
    if (!*line)
        return CM_INVALID;
    int size = 0;
    if ((x = cmnum("buffer size", "4096", 10, &size, xxstring)) < 0)
        return x;
    if (size <= 0) {
        qzxprintf("?Positive number required\n");
        return CM_FAILED;
    }
    if ((x = cmcfm()) < 0)
        return x;
    readblock = size;
    if ((x = newreadbuf()) < 0)
        return x;
    return success = zopeni(ZRFILE, line);
}

static int openwrite(int mode)
{
    char *s = nullptr;
    int x = cmofi("Name of local file to create", "", &s, xxstring);
    if (x == CM_MISSING) {
        qzxprintf("?Filename required\n");
        return CM_FAILED;
    }
    if (x < 0)
        return x;
    if (isdir(s)) {
        qzxprintf("?Sorry, %s is a directory name\n", s);
        return CM_FAILED;
    }
    if (chkfn(ZWFILE) > 0) {
        qzxprintf("?Write/Append file already open\n");
        return CM_INVALID;
    }
    fcb = zfcb{};
    fcb.dsp = mode == OPN_APPEND ? XYFZ_A : 0;
    fcb.os = "";
    qzstrncpy(line, s, LINBUFSIZ);
    if (!*line)
        return CM_INVALID;
    if ((x = cmcfm()) < 0)
        return x;
    if (apcblocked(0))   // a host's command may not write local files
        return success = 0;
    return success = zopeno(ZWFILE, line, nullptr, &fcb);
}

static int openpipe(int mode)
{
    bool rd = mode == OPN_PREAD;
    if (nopush) {
        qzxprintf(rd ? "?Read from pipe disabled\n" : "?Write to pipe disabled\n");
        return success = 0;
    }
    if (chkfn(rd ? ZRFILE : ZWFILE) > 0) {
        qzxprintf(rd ? "?Read file already open\n" : "?Write file already open\n");
        return CM_INVALID;
    }
    int x = pipecommand(rd ? "System command to read from" : "System command to write to");
    if (x < 0)
        return x;
    if (apcblocked(0))   // a host's command may not start local commands
        return success = 0;
    if (rd) {
        if (!readbuf && (x = newreadbuf()) < 0)
            return x;
        return success = zxcmd(ZRFILE, line) > 0;
    }
    success = zxcmd(ZWFILE, line) > 0;
    if (!success && msgflg)
        qzxprintf("Can't open process for writing: %s\n", line);
    return success;
}

int doopen()
{
    int x = cmkey(opntab, nopn, "mode", "", xxstring);
    if (x == CM_MISSING) {
        qzxprintf("?Mode required\n");
        return CM_FAILED;
    }
    if (x < 0)
        return x;
    switch (x) {
    case OPN_READ: return openread();
    case OPN_WRITE:
    case OPN_APPEND: return openwrite(x);
    case OPN_PREAD:
    case OPN_PWRITE: return openpipe(x);
    case OPN_LINE:
        x = setlin(XYLINE, 1, 0);
        didsetlin++;
        return x;
    case OPN_HOST: {
        int was = ttnproto;
        ttnproto = 0;
        x = setlin(XYHOST, 1, 0);
        if (x < 0) {
            ttnproto = was;
            success = 0;
        }
        didsetlin++;
        return x;
    }
    default:
        qzxprintf("?Not implemented");
        return CM_INVALID;
    }
}

int storechar(char c)
{
    if (!mp || xn >= STORECHARMAX)
        return -1;
    *mp++ = c;
    xn++;
    debug(F101, "storechar xn", "", xn);
    return 0;
}
