// Transfer, server and remote command front ends.
#include "interp/commands.h"
#include "core/service.h"
#include "core/startup.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "sys/console.h"
#include "xfercmd/xfer.h"
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>
#include "charset/charsets.h"
#include "conn/connections.h"
#include "core/options.h"
#include "core/proto_table.h"
#include "core/strings.h"
#include "ftp/ftp.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/files.h"
#include "sys/line.h"

int filecase = 1;   // names on this system differ by case

namespace {

int refuse(const char *msg)
{
    qzxprintf("%s", msg);
    return CM_FAILED;
}

// A Quenzo server can answer: off a Telnet connection nothing is negotiated.
bool qzserver()
{
    return !(network && ttnproto == 1) || iqs_wait(2, 1);
}

constexpr const char *NOSERVER = "?A Quenzo Server is not available to process this command\n";

} // namespace

// BYE and FINISH: the server logs out or ends (FTP routing is the dispatcher's).
int docmd_bye(int cx)
{
    bool bye = cx == XXBYE;
    int x = cmcfm();
    if (x < 0)
        return x;
    if (bye && !local)
        return refuse("?No connection - use EXIT to quit.\n");
    if (protocol != 0)
        return refuse(bye ? "?Sorry, BYE only works with Quenzo protocol\n"
                          : "Sorry, FINISH only works with Quenzo protocol\n");
    if (!qzserver())
        return refuse(NOSERVER);
    if (bye)
        bye_active = 1;
    sstate = setgen(bye ? 'L' : 'F', "", "", "");
    if (bye || local)
        ttflui();
    return 0;
}

int docmd_server(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    if (protocol != 0)
        return refuse("Sorry, SERVER only works with Quenzo protocol\n");
    sstate = 'x';
    if (local)
        displa = 1;
    return 0;
}

int docmd_epacket(int)
{
    if (protocol != 0)
        return refuse("Sorry, E-PACKET only works with Quenzo protocol\n");
    int x = cmcfm();
    if (x < 0)
        return x;
    ttflui();
    epktflg = 1;
    sstate = 'a';
    return 0;
}

int docmd_remote(int)
{
    if (ftpget == 1 || (ftpget == 2 && ftpisopen()))
        return doftprmt(0, 0);
    if (protocol != 0)
        return refuse("Sorry, REMOTE commands only work with Quenzo protocol\n");
    int x = cmkey(remcmd, nrmt, "Remote Quenzo server command", "", xxstring);
    if (x == CM_MISSING)
        return refuse("?You must specify a command for the remote server\n");
    return dormt(x);
}

// LOGIN and LOGOUT: to the server at the other end, or of this service session.
int docmd_login(int cx)
{
    if (cx == XXLOGIN) {
        if (inserver)
            return refuse("?Already logged in\n");
        return dormt(RM_LOGIN);
    }
    if (inserver) {
        int x = cmcfm();
        if (x < 0)
            return x;
        doexit(0, xitsta);
    }
    if (local && (!network || ttchk() >= 0))
        return dormt(RM_LOGOUT);
    return refuse("?No connection.\n");
}

int docmd_msend(int cx)
{
    if (protocol == 1 || protocol == 2)
        return refuse("Sorry, you can only send one file at a time with XMODEM protocol\n");
    return doxsend(cx);
}

// PSEND: one file from a byte offset.
int docmd_psend(int)
{
    cmarg = nullptr;
    cmarg2 = nullptr;
    char *s = nullptr;
    int wild = 0;
    int x = cmifi("File to partially send", "", &s, &wild, xxstring);
    if (x == CM_MISSING)
        return refuse("?A file specification is required\n");
    if (x < 0)
        return x;
    nfils = -1;
    addlist = 0;
    if (wild)
        return refuse("?Sorry, wildcards not permitted in this command\n");
    std::string file = s;
    int64_t pos = 0;
    if ((x = cmnumw("starting position (byte number)", "", 10, &pos, xxstring)) < 0)
        return x;
    if (fspec && fspeclen > 0 && !zfnqfp(file.c_str(), fspeclen, fspec))
        qzstrncpy(fspec, file.c_str(), static_cast<size_t>(fspeclen));
    if ((x = cmtxt("Name to send it with", "", &s, nullptr)) < 0)
        return x;
    std::string as = s ? s : "";
    if (!en_permitted(en_get))
        return refuse("?Sorry, sending files is disabled\n");
    if (sndfilter)
        return refuse("?Sorry, no PSEND while SEND FILTER selected\n");
    if (protocol != 0)
        return refuse("Sorry, PSEND works only with Quenzo protocol\n");
    static std::string asname, name;
    asname = as;
    name = wildquote(file.c_str());   // the transfer expands it: this file alone
    cmarg2 = brstrip(asname.data());
    cmarg = name.data();
    sendstart = pos;
    sstate = 's';
    addlist = 0;
    sendmode = 3;   // partial
    if (local)
        displa = 1;
    return 0;
}

int docmd_xfermode(int cx)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    bool bin = cx == XXBIN;
    if (ftpget == 1 || (ftpget == 2 && ftpisopen())) {
        int r = doftptyp(bin ? 1 : 0);
        success = r > 0;
        return r;
    }
    binary = bin ? 1 : 0;
    success = 1;
    return 1;
}

namespace {

const kwentry addtab[] = {
    {"binary-patterns", 1, 0}, {"send-list", 0, 0}, {"text-patterns", 2, 0}, {"", 0, 0}};
const kwentry fttab[] = {{"ascii", 0, KW_HIDDEN}, {"binary", 1, 0}, {"text", 0, 0}, {"", 0, 0}};

bool samepat(const char *a, const char *b)
{
    return filecase ? strcmp(a, b) == 0 : strcasecmp(a, b) == 0;
}

// ADD or REMOVE of file-name patterns.
int dopatterns(bool add, char **list)
{
    std::vector<std::string> pats;
    for (;;) {
        char *s = nullptr;
        int x = cmfld("Pattern", "", &s, xxstring);
        if (x == CM_MISSING)
            break;
        if (x < 0)
            return x;
        if (pats.size() >= static_cast<size_t>(FTPATTERNS))
            break;
        pats.emplace_back(brstrip(s));
        if (x == 1)   // the field ended the line
            break;
    }
    int n = 0;
    while (n < FTPATTERNS && list[n] && *list[n])
        n++;
    if (add) {
        if (n + static_cast<int>(pats.size()) > FTPATTERNS) {
            qzxprintf("?Too many patterns - %d is the maximum\n", FTPATTERNS);
            return 1;
        }
        for (const std::string &p : pats) {
            bool have = false;
            for (int i = 0; i < n && !have; i++)
                have = samepat(list[i], p.c_str());
            if (!have)
                makestr(&list[n++], p.c_str());
        }
        makestr(&list[n], nullptr);
        return 1;
    }
    for (const std::string &p : pats) {
        for (int i = 0; i < n; i++) {
            if (samepat(list[i], p.c_str())) {
                makestr(&list[i], nullptr);
                for (int j = i; j < n; j++)
                    list[j] = list[j + 1];
                list[n] = nullptr;
                n--;
                break;
            }
        }
    }
    return 1;
}

char *dupname(const char *s)
{
    size_t n = strlen(s) + 1;
    char *p = static_cast<char *>(std::malloc(n));
    if (p)
        std::memcpy(p, s, n);
    return p;
}

// ADD SEND-LIST: one entry (a file or a group) with its mode and as-name.
int addsendlist()
{
    if (protocol != 0)
        return refuse("?Sorry, ADD SEND-LIST does not work with external protocols\n");
    char *s = nullptr;
    int wild = 0;
    int x = cmifi("File specification to add", "", &s, &wild, xxstring);
    if (x == CM_MISSING)
        return refuse("?A file specification is required\n");
    if (x < 0)
        return x;
    char full[QZ_MAXPATH + 1];
    if (!zfnqfp(s, sizeof full, full))
        qzstrncpy(full, s, sizeof full);
    int mode = binary ? 1 : 0;
    if (patterns || filepeek) {
        // What the bytes say; a group or an unreadable file keeps the setting, so
        // that binary files are not sent as text by default.
        int cls = scanfile(full, nullptr, nscanfile);
        if (cls >= 0)
            mode = cls == 5 ? 1 : 0;
    }
    if ((x = cmkey(fttab, 3, "type of file transfer", gfmode(mode, 0), xxstring)) < 0)
        return x;
    mode = x;
    x = cmfld(wild ? "\nAs-name template containing replacement variables such as \\v(filename)"
                   : "Name to send it with",
              "", &s, nullptr);
    if (x < 0 && x != CM_MISSING)
        return x;
    std::string as = x == CM_MISSING || !s ? "" : s;
    if (wild && !as.empty() && !varies(as.c_str()))
        return refuse("?As-name for file group must contain variables such as \\v(filename)\n");
    if ((x = cmcfm()) < 0)
        return x;

    auto *node = static_cast<filelist *>(std::calloc(1, sizeof(filelist)));
    if (!node)
        return refuse("Sorry, can't allocate file list node");
    // The send list expands each entry: one file the field found is entered quoted.
    if (!(node->fl_name = dupname(wild ? full : wildquote(full).c_str()))) {
        std::free(node);
        return refuse("Sorry, can't allocate space for name");
    }
    node->fl_mode = mode;
    if (!as.empty() && !(node->fl_alias = dupname(as.c_str()))) {
        std::free(node->fl_name);
        std::free(node);
        return refuse("Sorry, can't allocate space for as-name");
    }
    // \v(filespec) names the files of the list, so it starts over with a new list.
    if (!filehead)
        fspec[0] = '\0';
    size_t used = strlen(fspec);
    if (used + strlen(full) + 1 < static_cast<size_t>(fspeclen)) {
        qzstrncat(fspec, full, fspeclen + 1);
        qzstrncat(fspec, " ", fspeclen + 1);
    } else {
        qzxprintf("WARNING - \\v(filespec) buffer overflow\n");
    }
    if (filetail)
        filetail->fl_next = node;
    else
        filehead = node;
    filetail = node;
    filesinlist++;
    success = 1;
    return 1;
}

} // namespace

int docmd_add(int cx)
{
    bool add = cx == XXADD;
    int x = cmkey(addtab, 3, add ? "Add to which list?" : "Remove from which list?", "", xxstring);
    if (x < 0)
        return x;
    if (x == 0) {
        if (!add)
            return refuse("?Sorry, REMOVE SEND-LIST not implemented yet.\n");
        return addsendlist();
    }
    return dopatterns(add, x == 1 ? binpatterns : txtpatterns);
}

// ASSOCIATE: a file character set with a transfer character set, or the reverse.
int docmd_associate(int)
{
    static const kwentry assoctab[] = {{"file-character-set", 0, 0},
                                       {"transfer-character-set", 1, 0},
                                       {"xfer-character-set", 1, KW_HIDDEN},
                                       {"", 0, 0}};
    int x = cmkey(assoctab, 3, "", "", xxstring);
    if (x < 0)
        return x;
    if (x != 0 && x != 1)
        return CM_INVALID;
    bool file = x == 0;
    int a = cmkey(file ? fcstab : tcstab, file ? nfilc : ntcs,
                  file ? "file character-set name" : "transfer character-set name", "", xxstring);
    if (a < 0)
        return a;
    int b = cmkey(file ? tcstab : fcstab, file ? ntcs : nfilc,
                  file ? "with transfer character-set" : "with file character-set", "", xxstring);
    if (b < 0 && b != CM_MISSING)
        return b;
    int y = cmcfm();
    if (y < 0)
        return y;
    if (b == CM_MISSING)
        b = -1;
    if (file) {
        if (a >= 0 && a < MAXFCSETS)
            afcset[a] = b;
    } else if (a >= 0 && a < MAXTCSETS) {
        axcset[a] = b;
    }
    success = 1;
    return 1;
}

// USER, ACCOUNT, SITE and PASSIVE go to an open FTP connection.
int docmd_ftpcmd(int cx)
{
    if (!ftpisopen())
        return refuse("?FTP connection is not open\n");
    // Each handler leaves its own outcome in success; a parser status is no outcome.
    switch (cx) {
    case XXUSER: return doftpusr();
    case XXACCT: return doftpacct();
    case XXSITE: return doftpsite();
    default: return dosetftppsv();
    }
}

// ENABLE and DISABLE: the server function and the side it applies to.
int docmd_enable(int cx)
{
    int on = cx == XXENA;
    int x = cmkey(enatab, nena, on ? "Server function to enable" : "Server function to disable", "",
                  xxstring);
    if (x == CM_MISSING) {
        qzxprintf("?Name of server function required\n");
        return CM_FAILED;
    }
    if (x < 0)
        return x;
    int y = cmkey(kmstab, 3, "mode", "both", xxstring);
    if (y == CM_MISSING) {
        qzxprintf("?Please specify remote, local, or both\n");
        return CM_FAILED;
    }
    if (y < 0)
        return y;
    int z = cmcfm();
    if (z < 0)
        return z;
    // The service's own configuration decides these; a guest decides nothing.
    if (inserver && (isguest || (iqsdcf && (x == EN_HOS || x == EN_WHO || x == EN_MAI || x == EN_PRI)))) {
        success = 0;
        return 0;
    }
    int r = doenable(on, y, x);
    success = r > 0;
    return r;
}
