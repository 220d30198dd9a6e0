// SEND and its relatives (MOVE, MAIL, RESEND, CSEND): the switches, the one-shot
// settings, and the send request the protocol engine reads.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "charset/charsets.h"
#include "conn/connections.h"
#include "core/options.h"
#include "core/proto_table.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "ftp/ftp.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "interp/vars.h"
#include "net/telnet.h"
#include "xfercmd/display.h"
#include "xfercmd/filecmds.h"
#include "xfercmd/xfer.h"

// Turns one send command into the globals from which the protocol engine starts. doxsend gets
// switches one by one from xfer_nextsw, collects their values in a pvtable with the help of swtext
// and the xfer_ functions, and then checks them against each other. The operand becomes a single
// file, a name list, an array, a system command or the prepared list at filehead. xfer_save must
// run before settings are overridden for this transfer. sstate is set last, so a command refused
// on the way starts nothing.
char **sndarray = nullptr;
int sndcmd = 0;
char *snd_move = nullptr, *snd_rename = nullptr;
char *g_snd_move = nullptr, *g_snd_rename = nullptr;
// An empty string means no limit; otherwise the text is compared by fileselect with a file's
// 17-character date.
char sndafter[DATELIMSIZ], sndbefore[DATELIMSIZ], sndnafter[DATELIMSIZ], sndnbefore[DATELIMSIZ];
// -1 means no limit, so 0 remains usable as a size.
int64_t sndsmaller = -1, sndlarger = -1;
int skipbup = 0;
int rmailf = 0, rprintf = 0;
// Carries the mail address or the print options; rmailf or rprintf tells which, and both are 0
// when it is empty for want of either switch.
char optbuf[OPTBUFSIZ];
int b_save = 0, f_save = 1;

static char fspecbuf[QZ_MAXPATH + 1];
char *fspec = fspecbuf;
// The longest text without its NUL, one less than the buffer, which is why some calls below pass
// fspeclen + 1.
int fspeclen = QZ_MAXPATH;

namespace {

// Each code is also the index of the switch's slot in the pvtable. Synonyms such as /image and
// /binary share a code and so share the slot, while a new switch needs an index that is still
// free.
enum {
    SND_BIN = 0, SND_DEL = 1, SND_EXC = 2, SND_LAR = 3, SND_MAI = 4, SND_BEF = 5, SND_AFT = 6,
    SND_PRI = 7, SND_SHH = 8, SND_REC = 9, SND_SMA = 10, SND_STA = 11, SND_TXT = 12,
    SND_CMD = 13, SND_RES = 14, SND_PRO = 15, SND_ASN = 16, SND_NAF = 19, SND_NBE = 20,
    SND_FLT = 21, SND_PTH = 22, SND_NAM = 23, SND_MOV = 24, SND_REN = 25, SND_CAL = 26,
    SND_FIL = 27, SND_NOB = 28, SND_DOT = 29, SND_NOD = 30, SND_ARR = 31, SND_TYP = 32,
    SND_XPA = 33, SND_LNK = 42, SND_NLK = 43, SND_MAX = 49
};

constexpr int A = KW_ARG, H = KW_HIDDEN, B = KW_ABBREV, X = KW_SYSTEM;
// /b, /c, /su and /sub have entries of their own because each begins several longer names: /b
// would fit both /before and /binary and is settled as SND_BIN.
constexpr kwentry sndtab[] = {
    {"/after", SND_AFT, A},         {"/array", SND_ARR, A},
    {"/as-name", SND_ASN, A},       {"/b", SND_BIN, H | B},
    {"/before", SND_BEF, A},        {"/binary", SND_BIN, 0},
    {"/c", SND_CMD, H | B},         {"/calibrate", SND_CAL, H | A},
    {"/command", SND_CMD, X},       {"/delete", SND_DEL, 0},
    {"/dotfiles", SND_DOT, 0},      {"/except", SND_EXC, A},
    {"/filenames", SND_NAM, A},     {"/filter", SND_FLT, A | X},
    {"/followlinks", SND_LNK, 0},   {"/image", SND_BIN, H},
    {"/larger-than", SND_LAR, A},   {"/listfile", SND_FIL, A},
    {"/mail", SND_MAI, A},          {"/move-to", SND_MOV, A},
    {"/nobackupfiles", SND_NOB, 0}, {"/nodotfiles", SND_NOD, 0},
    {"/nofollowlinks", SND_NLK, 0}, {"/not-after", SND_NAF, A},
    {"/not-before", SND_NBE, A},    {"/pathnames", SND_PTH, A},
    {"/print", SND_PRI, A},         {"/protocol", SND_PRO, A},
    {"/quiet", SND_SHH, 0},         {"/recover", SND_RES, 0},
    {"/recursive", SND_REC, 0},     {"/rename-to", SND_REN, A},
    {"/since", SND_AFT, H | A},     {"/smaller-than", SND_SMA, A},
    {"/starting-at", SND_STA, A},   {"/su", SND_ASN, H | B | A},
    {"/sub", SND_ASN, H | B | A},   {"/subject", SND_ASN, A},
    {"/subdirectories", SND_REC, H}, {"/text", SND_TXT, 0},
    {"/transparent", SND_XPA, 0},   {"/type", SND_TYP, A},
    {"", 0, 0}};
// Does not count the empty closing entry. The assertion below stops the build when an entry is
// added without changing this number.
constexpr int nsndtab = 42;
static_assert(sizeof sndtab / sizeof sndtab[0] == nsndtab + 1);

// MSEND and MMOVE: the same codes, a list of names instead of an as-name.
constexpr kwentry msndtab[] = {
    {"/after", SND_AFT, A},        {"/before", SND_BEF, A},       {"/binary", SND_BIN, 0},
    {"/delete", SND_DEL, 0},       {"/except", SND_EXC, A},       {"/filenames", SND_NAM, A},
    {"/followlinks", SND_LNK, 0},  {"/image", SND_BIN, H},        {"/larger-than", SND_LAR, A},
    {"/list", SND_FIL, A},         {"/mail", SND_MAI, A},         {"/move-to", SND_MOV, A},
    {"/nofollowlinks", SND_NLK, 0}, {"/not-after", SND_NAF, A},   {"/not-before", SND_NBE, A},
    {"/pathnames", SND_PTH, A},    {"/print", SND_PRI, A},        {"/protocol", SND_PRO, A},
    {"/quiet", SND_SHH, 0},        {"/recover", SND_RES, 0},      {"/rename-to", SND_REN, A},
    {"/since", SND_AFT, H | A},    {"/smaller-than", SND_SMA, A}, {"/starting-at", SND_STA, A},
    {"/subject", SND_ASN, A},      {"/text", SND_TXT, 0},         {"/transparent", SND_XPA, 0},
    {"/type", SND_TYP, A},         {"", 0, 0}};
constexpr int nmsndtab = 28;
static_assert(sizeof msndtab / sizeof msndtab[0] == nmsndtab + 1);

// The values go into fnspath as they are, and /recursive uses 1, the value of relative.
constexpr kwentry pathtab[] = {
    {"absolute", 2, 0}, {"none", 0, H}, {"off", 0, 0}, {"on", 2, H}, {"relative", 1, 0}, {"", 0, 0}};
constexpr kwentry fntab[] = {{"converted", 1, 0}, {"literal", 0, 0}, {"standard", 1, H}, {"", 0, 0}};
// all is 2 here, but doxsend stores it as -1, the same as no /type at all.
constexpr kwentry txtbin[] = {{"all", 2, 0}, {"binary", 1, 0}, {"text", 0, 0}, {"", 0, 0}};

// Keeps the as-name after doxsend returns, since cmarg2 points here and the pvtable's strings are
// gone by then.
char *asnbuf = nullptr;

// Makes dir with all missing parents; false when it cannot be made.
bool makedirs(const char *dir)
{
    if (isdir(dir))
        return true;
    char probe[QZ_MAXPATH + 4];
    // The extra last component makes dir itself a parent of the probed path. The isdir afterwards
    // confirms the result on the full name.
    snprintf(probe, sizeof probe, "%s/X", dir);
    return zmkdir(probe) >= 0 && isdir(dir);
}

// Must be a writable array, because xfer_arrayrange replaces the x at index 7 with the letter of
// the array.
char sndxnambuf[] = "_array_x_";

} // namespace

char *sndxnam = sndxnambuf;

filelist *filehead = nullptr, *filetail = nullptr, *filenext = nullptr;
int filesinlist = 0;

void freesendlist()
{
    while (filehead) {
        // The link is read before its node is freed. Nodes and their strings must come from
        // malloc, as they are released with free.
        filelist *next = filehead->fl_next;
        std::free(filehead->fl_name);
        std::free(filehead->fl_alias);
        std::free(filehead);
        filehead = next;
    }
    // Both pointers would otherwise refer to freed nodes.
    filetail = filenext = nullptr;
    filesinlist = 0;
    addlist = 0;
}

// Evaluated before any file has a name: a function of the name fails for want of an
// argument, which is no fault of the template, so the trial neither prints that nor
// fails the command.
bool varies(const char *s)
{
    // Evaluates the template once and compares: new.txt comes back unchanged and is constant,
    // while a template whose variables expand to other text varies. An evaluation that fails
    // counts as varying.
    char buf[QZ_MAXPATH + 1];
    char *p = buf;
    int room = sizeof buf;
    int diags = fndiags, ok = fnsuccess;
    fndiags = 0;
    int rc = zzstring(s, &p, &room);
    // Both globals are restored before the result is looked at, so the trial leaves no trace on
    // either way out.
    fndiags = diags;
    fnsuccess = ok;
    if (rc < 0)
        return true;
    return strcmp(buf, s) != 0;
}

void xfer_save()
{
    // Copies the settings in force into their g_ counterparts. Called after an override, it would
    // record the temporary value as the permanent one.
    g_xfrxla = xfrxla;
    g_proto = protocol;
    g_urpsiz = urpsiz;
    g_spsizf = spsizf;
    g_spsiz = spsiz;
    g_spsizr = spsizr;
    g_spmax = spmax;
    g_wslotr = wslotr;
    g_prefixing = prefixing;
    g_fncact = fncact;
    g_fncnv = fncnv;
    g_fnspath = fnspath;
    g_fnrpath = fnrpath;
    g_binary = binary;
    g_xfermode = xfermode;
    g_displa = fdispla;
}

int xfer_nextsw(fielddesc *sw, const char *noarg, bool *hasval)
{
    // Returns a negative parser code, SW_OPERAND when something other than a switch was read, or
    // the code of the switch.
    int x = cmfdb(sw);
    if (x < 0)
        return x;
    if (cmresult.fcode != FC_KEY)
        return SW_OPERAND;
    // The character that ended the keyword tells whether a value follows, as in /after: or
    // /after=.
    int c = cmgbrk();
    bool val = c == ':' || c == '=';
    int flags = cmgkwflgs();
    if (val && !(flags & KW_ARG))
        return xferfail(noarg);
    // A caller that passes hasval handles a missing value itself; with a null pointer, as from
    // doxsend, it is an error here.
    if (hasval)
        *hasval = val;
    else if (!val && (flags & KW_ARG))
        return xferfail("?This switch requires an argument");
    return cmresult.nresult;
}

int xfer_arrayarg(int *slot, int *lo, int *hi)
{
    // Returns 1 with the slot set, 0 with the slot at -1 when the name is empty, and a negative
    // code on failure.
    char *s = nullptr;
    *slot = -1;
    int x = cmfld("Array name (a single letter will do)", "", &s, nullptr);
    if (x < 0 && x != CM_MISSING)
        return x;
    if (!s || !*s)
        return 0;
    *slot = arraybounds(s, lo, hi);
    if (*slot < 0) {
        qzxprintf("?Bad array: %s\n", s);
        return CM_FAILED;
    }
    // A valid name is not enough; the array must also have been allocated.
    if (!a_ptr[*slot]) {
        qzxprintf("?No such array: %s\n", s);
        return CM_FAILED;
    }
    return 1;
}

int xfer_arrayrange(int slot, int *lo, int *hi)
{
    int dim = a_dim[slot];
    // Negative bounds mean not given. For an array of dimension 10, no bounds give 1 to 10, a
    // lower bound of 3 alone gives 3 to 10, and an upper bound of 12 is refused.
    if (*lo < 0)
        *lo = 1;
    if (*hi < 0)
        *hi = dim;
    if (*lo > dim || *lo > *hi || *hi > dim) {
        qzxprintf("?Bad array range - [%d:%d]\n", *lo, *hi);
        return CM_FAILED;
    }
    // Slot 1 becomes character 64, the at sign, and slot 2 becomes 97, the letter a, so that array
    // is sent as _array_a_ by default.
    sndxnam[7] = static_cast<char>(slot == 1 ? 64 : slot + 95);
    return 0;
}

int xferfail(const char *msg)
{
    // Returns the code so that a caller can print its message and leave in one statement.
    qzxprintf("%s\n", msg);
    return CM_FAILED;
}

int swtext(pvent &e, const char *help, xstrfn f, bool must, const char *empty, bool keep)
{
    char *s = nullptr;
    // A null f leaves variables unevaluated in the text. /as-name, /filter and /rename-to need
    // that, because their variables stand for a file not yet known.
    int x = cmfld(help, "", &s, f);
    if (x < 0 && x != CM_MISSING)
        return x;
    if (!s)
        s = const_cast<char *>("");
    // This comes before the test for empty text, so an argument that brstrip reduces to nothing
    // counts as missing. /except passes keep to hold its pattern as typed.
    if (!keep)
        s = brstrip(s);
    if (must && !*s)
        return xferfail(empty);
    makestr(&e.s, s);
    e.n = 1;
    return 0;
}

// Fills the move-to and rename-to requests common to SEND and GET.
int xfer_moveren(int movecode, int rencode, pvtable &pv, bool wild, char **movep, char **renp)
{
    if (pv[movecode].n > 0) {
        if (isguest)
            return xferfail("?Sorry, /MOVE-TO not available to guests");
        // The directory is created during the checks, so it remains even when a later check
        // refuses the command.
        if (!makedirs(pv[movecode].s)) {
            qzxprintf("?Can't create \"%s\"\n", pv[movecode].s);
            return CM_FAILED;
        }
        char full[QZ_MAXPATH + 1];
        // A full path keeps the request independent of later directory changes; if none can be
        // formed, the name is used as typed.
        if (!zfnqfp(pv[movecode].s, QZ_MAXPATH, full))
            qzstrncpy(full, pv[movecode].s, sizeof full);
        makestr(movep, full);
    }
    if (pv[rencode].n > 0) {
        if (isguest)
            return xferfail("?Sorry, /RENAME-TO not available to guests");
        if (!pv[rencode].s || !*pv[rencode].s)
            return xferfail("?New name required for /RENAME");
        // A constant new name would give each file of the group the same name.
        if (wild && !varies(pv[rencode].s))
            return xferfail("?/RENAME for file group must contain variables such as \\v(filename)");
        makestr(renp, pv[rencode].s);
    }
    return 0;
}

int doxsend(int cx)
{
    // With FTP chosen, or preferred while a connection is open, the whole command is parsed
    // elsewhere and nothing below runs.
    if (ftpget == 1 || (ftpget == 2 && ftpisopen())) {
        if (cx == XXMAI)
            return xferfail("?Sorry, No MAIL with FTP");
        return doftpput(cx, 0);
    }
    pvtable pv;
    bool listmode = cx == XXMSE || cx == XXMMOVE;
    int arrlo = -1, arrhi = -1, arrslot = -1;
    bool noarray = false;   // /ARRAY was given with an empty name
    sndxin = -1;
    sndarray = nullptr;
    // Saved before the switch loop, which changes matchdot directly.
    g_matchdot = matchdot;
    recursive = 0;
    // The command's own name presets slots as if the matching switches had been typed first, so
    // switches on the line can still change them.
    switch (cx) {
    case XXMOVE: case XXMMOVE: pv[SND_DEL].n = 1; break;
    case XXMAI: pv[SND_MAI].n = 1; break;
    case XXRSEN: pv[SND_BIN].n = 1; pv[SND_RES].n = 1; break;
    case XXCSEN: pv[SND_CMD].n = 1; break;
    default: break;
    }

    fielddesc sw, fi, tx, cf;
    // The fields are built from last to first, because each one names the field to try after it. A
    // word is tried as a switch, then as a file, then as text, or as the end of the command in
    // list mode; CSEND skips the file field.
    cmfdbi(&cf, FC_CFM, "", "", "", 0, 0, nullptr, nullptr, nullptr);
    cmfdbi(&tx, FC_TXT, "Command", "", "", 0, 0, xxstring, nullptr, &cf);
    cmfdbi(&fi, FC_IFI, "File(s) to send", "", "", nolinks ? 2 : 0, 0, xxstring, nullptr,
           listmode ? &cf : &tx);
    cmfdbi(&sw, FC_KEY, "Filename, or switch", "", "", listmode ? nmsndtab : nsndtab, KWO_SWITCH,
           xxstring, listmode ? msndtab : sndtab, pv[SND_CMD].n > 0 ? &tx : &fi);
    int x;
    for (;;) {
        int code = xfer_nextsw(&sw, "?This switch does not take arguments");
        // Tested ahead of the sign check so that the operand marker cannot be taken for a parser
        // error.
        if (code == SW_OPERAND)
            break;
        if (code < 0)
            return code;
        switch (code) {
        case SND_BIN: case SND_TXT:
            // Clearing both slots first makes the later of /binary and /text win.
            pv[SND_BIN].n = pv[SND_TXT].n = -1;
            pv[code].n = 1;
            break;
        case SND_DEL: case SND_SHH: case SND_NOB: case SND_XPA:
            pv[code].n = 1;
            break;
        case SND_EXC: {
            if ((x = swtext(pv[code], "Pattern", xxstring, true, "?Pattern required", true)) < 0)
                return x;
            if (strlen(pv[code].s) > 256)
                return xferfail("?Pattern too long - 256 max");
            break;
        }
        case SND_LAR: case SND_SMA: case SND_STA: case SND_CAL: {
            int64_t w = 0;
            const char *help = code == SND_STA ? "0-based position" :
                               code == SND_CAL ? "number of Kbytes to send" : "Size in bytes";
            if ((x = cmnumw(help, code == SND_CAL ? "1024" : "0", 10, &w, xxstring)) < 0)
                return x;
            // The largest count accepted is 9007199254740991, beyond which the multiplication by
            // 1024 further down would overflow.
            if (code == SND_CAL && w > INT64_MAX / 1024) {   // it is sent as bytes
                qzxprintf("?Magnitude of result too large for integer - %s\n", qzfstoa(w));
                return CM_FAILED;
            }
            pv[code].w = w;
            pv[code].n = 1;
            if (code == SND_CAL)
                pv[SND_ARR].n = -1;
            break;
        }
        case SND_MAI:
            if (inserver && !en_permitted(en_mai))
                return xferfail("?Sorry, sending files as mail is disabled");
            if ((x = swtext(pv[code], "e-mail address", xxstring, true, "?address required")) < 0)
                return x;
            break;
        case SND_PRI:
            if (inserver && !en_permitted(en_pri))
                return xferfail("?Sorry, sending files for printing is disabled");
            if ((x = swtext(pv[code], "Print options", xxstring, false, "")) < 0)
                return x;
            break;
        case SND_AFT: case SND_BEF: case SND_NAF: case SND_NBE: {
            std::string lim;
            if ((x = seldate(lim, "File date-time")) < 0)
                return x;
            // The slot needs its own copy, as lim ends with this case.
            makestr(&pv[code].s, lim.c_str());
            pv[code].n = 1;
            break;
        }
        case SND_REC:
            recursive = 2;
            pv[SND_REC].n = 1;
            // Relative path names replace an earlier /pathnames, while one given after /recursive
            // still wins.
            pv[SND_PTH].n = 1;
            break;
        case SND_CMD:
            if (nopush)
                return xferfail("?Sorry, system command access is disabled");
            if (sndfilter && *sndfilter)
                return xferfail("?Sorry, no SEND /COMMAND or CSEND when SEND FILTER selected");
            sw.hlpmsg = "Command, or switch";
            // From here on the operand is read as plain text, since a system command would fail
            // the file field.
            sw.nxt = &tx;
            pv[code].n = 1;
            pv[SND_ARR].n = -1;
            break;
        case SND_RES:
            // Recovery is set to binary and cancels an earlier /text and /array. A /text typed
            // afterwards undoes the binary choice and is judged by the /recover check after the
            // loop.
            pv[SND_ARR].n = -1;
            pv[SND_BIN].n = 1;
            pv[SND_TXT].n = -1;
            pv[SND_RES].n = 1;
            break;
        case SND_PRO: {
            int v = cmkey(protos, nprotos, "File-transfer protocol", "", xxstring);
            if (v == CM_MISSING)
                return xferfail("?name of protocol required");
            if (v < 0)
                return v;
            pv[code].n = v;
            break;
        }
        case SND_ASN:
            if ((x = swtext(pv[code], "Name to send under", nullptr, true, "?name required")) < 0)
                return x;
            break;
        case SND_FLT:
            if ((x = swtext(pv[code], "Filter program to send through", nullptr, false, "")) < 0)
                return x;
            // The filter's text is stored unevaluated, so the variable is still visible to this
            // test.
            if (!strstr(pv[code].s, "\\v"))
                return xferfail("?Filter must contain a replacement variable for filename.");
            break;
        case SND_PTH: case SND_NAM: case SND_TYP: {
            int v = 0;
            const kwentry *t = code == SND_PTH ? pathtab : code == SND_NAM ? fntab : txtbin;
            int n = code == SND_PTH ? 5 : 3;
            const char *d = code == SND_PTH ? "absolute" : code == SND_NAM ? "converted" : "all";
            if ((v = cmkey(t, n, "", d, xxstring)) < 0)
                return v;
            pv[code].n = (code == SND_TYP && v == 2) ? -1 : v;
            break;
        }
        case SND_MOV: case SND_REN:
            if ((x = swtext(pv[code], code == SND_MOV ? "device and/or directory for source file after sending"
                                                     : "new name for source file after sending",
                            code == SND_MOV ? xxstring : nullptr, true,
                            code == SND_MOV ? "?Destination required" : "?New name required")) < 0)
                return x;
            break;
        case SND_FIL: {
            char *s = nullptr;
            int wild = 0;
            x = cmifi("Name of file containing list of filenames", "", &s, &wild, xxstring);
            if (x == CM_MISSING)
                return xferfail("?Filename required");
            if (x < 0)
                return x;
            if (wild)
                return xferfail("?Wildcards not allowed");
            makestr(&pv[code].s, s);
            pv[code].n = 1;
            pv[SND_ARR].n = -1;
            break;
        }
        case SND_DOT: matchdot = 1; break;
        case SND_NOD: matchdot = 0; break;
        // The file field was built before the loop, so its own link setting has to change along
        // with the global.
        case SND_LNK: nolinks = 0; fi.ndata1 = 0; break;
        case SND_NLK: nolinks = 2; fi.ndata1 = 2; break;
        case SND_ARR: {
            if ((x = xfer_arrayarg(&arrslot, &arrlo, &arrhi)) < 0)
                return x;
            if (x == 0) {
                // An empty array name is only noted here; the error is returned after the other
                // checks, unless a later /array names an array.
                pv[code].n = -1;
                noarray = true;
                break;
            }
            pv[code].n = 1;
            noarray = false;
            // /array cancels the other sources, and each of those cancels /array in its own case,
            // so the last one typed decides.
            pv[SND_CMD].n = pv[SND_RES].n = pv[SND_CAL].n = pv[SND_FIL].n = -1;
            break;
        }
        default:
            qzxprintf("?Unexpected switch value - %d\n", code);
            return CM_FAILED;
        }
    }

    bool isarray = pv[SND_ARR].n > 0;
    bool iscmd = pv[SND_CMD].n > 0;
    // The protocol this command runs with: its /PROTOCOL, else the one in force.
    int xp = pv[SND_PRO].n >= 0 ? pv[SND_PRO].n : protocol;
    if (iscmd && protocol != 0) {
        qzxprintf("?Sorry, %s works only with Quenzo protocol\n", cx == XXCSEN ? "CSEND" : "SEND /COMMAND");
        return CM_FAILED;
    }
    if ((pv[SND_RES].n > 0 || pv[SND_STA].w > 0) && ((sndfilter && *sndfilter) || pv[SND_FLT].n > 0))
        return xferfail("?Sorry, no /RECOVER or /START if SEND FILTER selected");

    // True when the line ended after the switches or the operand is empty; the data must then come
    // from a switch or the prepared list.
    bool bare = cmresult.fcode == FC_CFM ||
                ((cmresult.fcode == FC_IFI || cmresult.fcode == FC_TXT) &&
                 !(cmresult.sresult && *cmresult.sresult));
    bool wild = false;
    char *asname = pv[SND_ASN].s;
    line[0] = '\0';
    cmarg = line;
    cmarg2 = const_cast<char *>("");
    if (!bare) {
        char *s = cmresult.sresult ? cmresult.sresult : const_cast<char *>("");
        if (cmresult.fcode == FC_TXT && !iscmd && !isarray) {
            // Only a name that is no file gets this far.
            char *e = strchr(s, ' ');
            if (e)
                *e = '\0';
            if (qzrooterr)
                qzxprintf("?Off limits: %s\n", s);
            else
                qzxprintf("?%s - \"%s\"\n", iswild(s) ? "No files match" : "File not found", s);
            return CM_FAILED;
        }
        if (cmresult.fcode == FC_IFI)
            wild = !isarray && cmresult.nresult != 0;
        qzstrncpy(line, brstrip(s), LINBUFSIZ);
        if (isarray) {
            // For an array the operand is the name to send it under. asname is read again because
            // makestr may have replaced the string it pointed to.
            makestr(&pv[SND_ASN].s, line);
            asname = pv[SND_ASN].s;
        } else if (cmresult.fcode == FC_IFI && !wild && !recursive) {
            // A single file named outright is sent even if it is a symbolic link; with nolinks
            // still set, fileselect would skip it.
            nolinks = 0;
        }
    }

    // Each of these disposes of the source file after sending, and it cannot be both deleted and
    // kept under another name or place.
    if (pv[SND_DEL].n > 0 && (pv[SND_MOV].n > 0 || pv[SND_REN].n > 0))
        return xferfail("?Sorry, /DELETE conflicts with /MOVE or /RENAME");
    if ((x = xfer_moveren(SND_MOV, SND_REN, pv, wild, &snd_move, &snd_rename)) < 0)
        return x;
    // /TEXT turns name patterns off for this command, so they cannot choose binary here.
    if (pv[SND_RES].n > 0 && pv[SND_BIN].n <= 0 && !filepeek && (!patterns || pv[SND_TXT].n > 0))
        return xferfail("?Sorry, /BINARY required");
    if (pv[SND_STA].n > 0 && pv[SND_STA].w > 0) {
        // A starting position applies to one file, so a group is refused before the protocol is
        // considered.
        if (wild)
            return xferfail("?Sorry, wildcards not permitted with /START");
        if (xp != 0)
            return xferfail("?Sorry, SEND /START works only with Quenzo protocol");
    }
    if (pv[SND_RES].n > 0 && xp != 0 && xp != 5)
        return xferfail("Sorry, /RECOVER is possible only with Quenzo or ZMODEM protocol");
    // The receiver learns of mail, print and recovery requests through file attributes, so both
    // settings must be on.
    if (xp == 0 && (pv[SND_MAI].n > 0 || pv[SND_PRI].n > 0 || pv[SND_RES].n > 0) && !(atdiso && atcapr))
        return xferfail("?Sorry, ATTRIBUTE DISPOSITION must be ON");
    if (wild && (xp == 1 || xp == 2))
        return xferfail("Sorry, you can only send one file at a time with XMODEM protocol");

    int nlist = 0;   // names in msfiles (list mode)
    if (!bare && listmode) {
        // The names follow one another in line, each with its NUL.
        size_t used = strlen(line) + 1;
        msfiles[nlist++] = line;
        // Done before the name is quoted, so fspec shows the plain name.
        if (!zfnqfp(line, fspeclen - 1, fspec))
            qzstrncpy(fspec, line, fspeclen);
        qzstrncat(fspec, " ", fspeclen + 1);
        // The list is expanded name by name: one file the field found goes in quoted,
        // so that a name holding pattern characters means that file alone.
        if (!wild)
            qzstrncpy(line, wildquote(line).c_str(), LINBUFSIZ);
        // Measured again because quoting can lengthen the name. With a.c in front, used is 4 and
        // the next name starts at line + 4.
        used = strlen(line) + 1;
        for (;;) {
            char *s = nullptr;
            int w = 0;
            x = cmifi("Names of files to send, separated by spaces", "", &s, &w, xxstring);
            if (x == CM_MISSING)
                break;
            if (x < 0)
                return x;
            std::string pat = w ? std::string(s) : wildquote(s);
            size_t n = pat.size();
            // The sum includes the new name's NUL, and MSFILES - 1 keeps a slot for the null
            // pointer that ends the list.
            if (used + n + 1 > LINBUFSIZ || nlist >= MSFILES - 1) {
                line[0] = '\0';
                return xferfail("?MSEND list too long");
            }
            memcpy(line + used, pat.c_str(), n + 1);
            msfiles[nlist++] = line + used;
            char full[QZ_MAXPATH + 1];
            if (!zfnqfp(s, QZ_MAXPATH, full))
                qzstrncpy(full, s, sizeof full);
            // A name that no longer fits is left out of fspec; the list in msfiles still holds it.
            if (strlen(fspec) + strlen(full) + 1 < static_cast<size_t>(fspeclen)) {
                qzstrncat(fspec, full, fspeclen + 1);
                qzstrncat(fspec, " ", fspeclen + 1);
            }
            used += n + 1;
        }
        msfiles[nlist] = nullptr;
        if ((x = cmcfm()) < 0)
            return x;
    } else if (!bare && !iscmd) {
        // The rest of the line: an as-name, or the mail address.
        const char *help = pv[SND_MAI].n > 0 ? (pv[SND_MAI].s ? "e-mail address (optional)" : "e-mail address (required)")
                         : pv[SND_PRI].n > 0 ? "printer options (optional)"
                         : wild ? "\nOptional as-name template containing replacement variables like \\v(filename)"
                                : "Optional name to send it with";
        char *s = nullptr;
        // A text field has already taken the rest of the line, so there is nothing more to read in
        // that case.
        if (cmresult.fcode != FC_TXT && (x = cmtxt(help, "", &s, xxstring)) < 0)
            return x;
        s = brstrip(s ? s : const_cast<char *>(""));
        if (*s) {
            if (pv[SND_MAI].n > 0)
                makestr(&pv[SND_MAI].s, s);
            else
                makestr(&pv[SND_ASN].s, s);
            // An as-name at the end of the line replaces one from /as-name, and the pointer must
            // follow the new string.
            asname = pv[SND_ASN].s;
        }
    }

    if (pv[SND_MAI].n > 0 && pv[SND_PRI].n > 0)
        return xferfail("Sorry, /MAIL and /PRINT are conflicting options");
    // Cleared on every send, so an address or print option from an earlier command cannot carry
    // over.
    optbuf[0] = '\0';
    rmailf = rprintf = 0;
    if (pv[SND_MAI].n > 0 || pv[SND_PRI].n > 0) {
        bool mail = pv[SND_MAI].n > 0;
        if (xp != 0) {
            qzxprintf("Sorry, %s available only with Quenzo protocol\n", mail ? "/MAIL" : "/PRINT");
            return CM_FAILED;
        }
        const char *t = mail ? pv[SND_MAI].s : pv[SND_PRI].s;
        if (!t)
            t = "";
        // The MAIL command presets its slot without a string, so an address missing from both the
        // switch and the line is caught here. Print options may be empty.
        if (mail && !*t)
            return xferfail("?E-mail address required");
        if (strlen(t) > 94) {
            qzxprintf("?%s too long\n", mail ? "E-mail address" : "Print option string");
            return CM_FAILED;
        }
        qzstrncpy(optbuf, t, OPTBUFSIZ);
        if (mail)
            rmailf = 1;
        else
            rprintf = 1;
    }

    if (isarray) {
        if ((x = xfer_arrayrange(arrslot, &arrlo, &arrhi)) < 0)
            return x;
    } else if (noarray) {
        return CM_INVALID;
    }

    calibrate = 0;
    filefile = nullptr;
    addlist = 0;
    bool listfile = false;
    if (pv[SND_CAL].n > 0 && pv[SND_CAL].w > 0 && bare) {
        // The switch counts units of 1024 bytes: the default of 1024 becomes 1048576 bytes.
        calibrate = pv[SND_CAL].w * 1024;
        sndsrc = -9;
        nfils = 1;
        qzstrncpy(line, "CALIBRATION", LINBUFSIZ);
        cmarg = line;
    } else if (pv[SND_FIL].n > 0 && bare) {
        if (!zopeni(ZMFILE, pv[SND_FIL].s)) {
            qzxprintf("?Failure to open %s\n", pv[SND_FIL].s);
            return CM_FAILED;
        }
        // Static because filefile points to it after the pvtable has freed its own string.
        static char lfname[QZ_MAXPATH + 1];
        qzstrncpy(lfname, pv[SND_FIL].s, sizeof lfname);
        filefile = lfname;
        // A list file can name several files, so the checks for groups apply to it as well.
        listfile = wild = true;
    }
    if (bare && isarray) {
        if (!asname || !*asname)
            asname = sndxnam;
        cmarg = const_cast<char *>("");
    } else if (bare && !calibrate && !listfile) {
        // Without an operand or another source, the files come from the list at filehead, and an
        // empty list is an error.
        if (!filehead)
            return xferfail("?Filename required but not given");
        nfils = sndsrc = filesinlist;
        addlist = 1;
        filenext = filehead;
        sendstart = 0;
        pipesend = 0;
    }

    if (listmode && !bare) {
        cmlist = msfiles;
        nfils = sndsrc = nlist;
        cmarg2 = const_cast<char *>("");
        sendstart = 0;
        pipesend = 0;
    } else if (!calibrate && !addlist) {
        // Keeps a prepared list from supplying names to this send.
        filenext = nullptr;
        if (listfile) {
            cmarg = line;
            line[0] = '\0';
            nfils = sndsrc = 1;
        } else if (isarray) {
            nfils = sndsrc = -1;
        } else if (iscmd) {
            cmarg = line;
            if (!line[0])
                return xferfail("?Sorry, a command to send from is required");
            nfils = sndsrc = -1;
            pipesend = 1;
        } else {
            sndsrc = nfils = -1;
            if (!wild && !rmailf && !rprintf && zchki(line) < 0) {
                qzxprintf("?Read access denied - \"%s\"\n", line);
                return CM_FAILED;
            }
            cmarg = line;
            if (!zfnqfp(line, fspeclen, fspec))
                qzstrncpy(fspec, line, fspeclen + 1);
            if (!wild) {
                // The name is expanded again when the transfer starts: one file the
                // field found goes there quoted, as that file alone.
                static std::string onefile;
                // Static because cmarg points into the string after doxsend has returned.
                onefile = wildquote(line);
                cmarg = onefile.data();
            }
        }
        if (pipesend && listfile)
            return xferfail("?Invalid switch combination");
        // A fixed as-name would send each file of the group under the same name.
        if (wild && asname && *asname && !varies(asname))
            return xferfail("?As-name for file group must contain variables such as \\v(filename)");
        makestr(&asnbuf, asname && *asname ? brstrip(asname) : "");
        cmarg2 = asnbuf ? asnbuf : const_cast<char *>("");
        sendstart = 0;
        if (pv[SND_STA].n > 0 && pv[SND_STA].w >= 0) {
            if (wild)
                return xferfail("?/STARTING-AT may not be used with multiple files.");
            sendstart = pv[SND_STA].w;
        }
    }

    // One-shot settings, put back by ftreset after the transfer.
    xfer_save();
    g_patterns = patterns;
    // Comes after xfer_save, since changing the protocol also changes settings saved there.
    if (pv[SND_PRO].n >= 0)
        useproto(pv[SND_PRO].n);
    if (pv[SND_NOB].n > 0) {
        g_skipbup = skipbup;
        skipbup = 1;
    }
    if (pv[SND_REC].n > 0)
        recursive = 2;
    if (pv[SND_TYP].n == 0 || pv[SND_TYP].n == 1)
        xfiletype = pv[SND_TYP].n;
    if (pv[SND_BIN].n > 0 || pv[SND_TXT].n > 0) {
        // Name patterns and automatic mode are both turned off, so the mode typed on the command
        // holds for each file.
        patterns = 0;
        xfermode = 1;
        binary = pv[SND_BIN].n > 0 ? 1 : 0;
    }
    if (pv[SND_XPA].n > 0)
        xfrxla = 0;
    // Taken after the switches have had their effect on binary.
    gnf_binary = binary;
    moving = 0;
    if (pv[SND_SHH].n > 0)
        fdispla = 0;
    if (isarray) {
        sndarray = a_ptr[arrslot];
        sndxin = arrslot;
        sndxlo = arrlo;
        sndxhi = arrhi;
    } else {
        moving = pv[SND_DEL].n > 0 ? 1 : 0;
        const struct { int code; char *lim; } dates[] = {
            {SND_AFT, sndafter}, {SND_BEF, sndbefore}, {SND_NAF, sndnafter}, {SND_NBE, sndnbefore}};
        // The limits are copied into fixed buffers because the pvtable's strings are freed on
        // return.
        for (const auto &d : dates)
            if (pv[d.code].n > 0 && pv[d.code].s)
                qzstrncpy(d.lim, pv[d.code].s, DATELIMSIZ);
        if (pv[SND_EXC].n > 0)
            makelist(pv[SND_EXC].s, sndexcept, NSNDEXCEPT);
        if (pv[SND_SMA].n > 0 && pv[SND_SMA].w >= 0)
            sndsmaller = pv[SND_SMA].w;
        if (pv[SND_LAR].n > 0 && pv[SND_LAR].w >= 0)
            sndlarger = pv[SND_LAR].w;
        if (pv[SND_NAM].n >= 0)
            fncnv = pv[SND_NAM].n;
        if (pv[SND_PTH].n >= 0) {
            g_spath = fnspath;
            fnspath = pv[SND_PTH].n;
        }
        if (pv[SND_FLT].n > 0)
            makestr(&sndfilter, pv[SND_FLT].s);
    }
    if (moving && (apcactive == 1 || apcactive == 2) && !(apcstatus & 2)) {
        // Ends the command without a transfer but not as a parse error: success is 0 and sstate is
        // untouched.
        success = 0;
        return 0;
    }
    // A failed wait prints advice but does not stop the send, so a receiver started by hand can
    // still answer.
    if (xp == 0 && network && ttnproto == 1 && !iqs_wait(2, 1)) {
        qzxprintf("?A Quenzo Server is not available to process this command.\n");
        qzxprintf("?Start a RECEIVE command to complement this command.\n");
    }
    if (moving && inserver && isguest)
        return xferfail("?File deletion not allowed for guests.");

    sstate = 's';
    sndcmd = 1;
    // The order settles combinations: /recover comes before /starting-at, and both come before
    // list mode.
    sendmode = pv[SND_RES].n > 0 ? 2 : pv[SND_STA].n > 0 ? 3 : listmode ? 1 : 0;
    if (local)
        displa = 1;
    return 0;
}

pvtable::pvtable()
{
    for (auto &e : v) {
        e.s = nullptr;
        // -1 means not given, which differs from 0, a real value for the protocol, name, path and
        // type slots.
        e.n = -1;
        e.w = -1;
    }
}

pvtable::~pvtable()
{
    // Runs on every return from doxsend, so its error exits need no cleanup of their own for
    // switch strings.
    for (auto &e : v)
        makestr(&e.s, nullptr);
}
