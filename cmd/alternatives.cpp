// Field chains: one command position that accepts any of several kinds of field, tried
// in order on the same typed text, with one combined message when none of them fits.
#include "cmd/parser.h"
#include "interp/vars.h"
#include "sys/console.h"
#include "sys/files.h"

fieldresult cmresult = {nullptr, -1, nullptr, 0, 0, 0};
int xcmfdb = 0;   // an alternative is being tried
int nomsg = 0;    // field parsers stay quiet

void cmfdbi(fielddesc *f, int fcode, const char *help, const char *dflt, const char *sdata,
            int ndata1, int ndata2, xstrfn spf, const kwentry *kwdtbl, fielddesc *nxt)
{
    if (!f)
        return;
    f->fcode = fcode;
    f->hlpmsg = help;
    f->dflt = dflt;
    f->sdata = sdata;
    f->ndata1 = ndata1;
    f->ndata2 = ndata2;
    f->spf = spf;
    f->kwdtbl = kwdtbl;
    f->nxt = nxt;
}

// Failure bits of the alternatives tried, for the combined message.
enum {
    FB_NUM = 0x01,
    FB_OFI = 0x02,
    FB_IFI = 0x04,
    FB_FLD = 0x08,
    FB_TXT = 0x10,
    FB_SWI = 0x20,
    FB_KEY = 0x40,
    FB_CFM = 0x80
};

static const char *failreason(int bits)
{
    if (qzrooterr)
        return "Off Limits";
    switch (bits) {
    case FB_NUM | FB_KEY:
        return "Not a number or valid keyword";
    case FB_NUM | FB_SWI:
        return "Not a number or valid switch";
    case FB_IFI | FB_KEY:
        return "Does not match filename or keyword";
    case FB_IFI | FB_SWI:
        return "Does not match filename or switch";
    default:
        return "Not valid in this position";
    }
}

// Radix of a number alternative: 8 or 10, anything else counts as 10.
static int fdbradix(const fielddesc *f)
{
    return f->ndata1 == 8 ? 8 : 10;
}

// Returns the status of the alternative that matched (for a keyword its value) with
// cmresult filled, or a status code; -9 after the combined message.
int cmfdb(fielddesc *fdbin)
{
    char *bp0 = bp;   // where this field starts, so that each alternative reads it again
    cmresult.fdbaddr = nullptr;
    cmresult.fcode = -1;
    cmresult.sresult = nullptr;
    cmresult.nresult = 0;
    cmresult.kwflags = 0;
    cmresult.wresult = 0;
    cmfldflgs = 0;
    int fails = 0;
    fielddesc *f = fdbin;
    int x = CM_INVALID;
    char *s = nullptr;
    int n = 0, wild = 0;
    int64_t w = 0;

    while (f) {
        nomsg = xcmfdb = 1;
        s = nullptr;
        n = wild = 0;
        w = 0;
        switch (f->fcode) {
        case FC_NUM:
            x_ifnum = 1;
            x = cmnum(f->hlpmsg, f->dflt, fdbradix(f), &n, f->spf);
            x_ifnum = 0;
            fails |= FB_NUM;
            break;
        case FC_NUW:
            x_ifnum = 1;
            x = cmnumw(f->hlpmsg, f->dflt, fdbradix(f), &w, f->spf);
            x_ifnum = 0;
            fails |= FB_NUM;
            break;
        case FC_OFI:
            x = cmofi(f->hlpmsg, f->dflt, &s, f->spf);
            fails |= FB_OFI;
            break;
        case FC_IFI:
            x = cmifi2(f->hlpmsg, f->dflt, &s, &wild, f->ndata1, f->sdata, f->spf, f->ndata2);
            fails |= FB_IFI;
            break;
        case FC_FLD:
            cmfldflgs = f->ndata1;
            x = cmfld(f->hlpmsg, f->dflt, &s, f->spf);
            fails |= FB_FLD;
            break;
        case FC_TXT:
            x = cmtxt(f->hlpmsg, f->dflt, &s, f->spf);
            fails |= FB_TXT;
            break;
        case FC_KEY:
            x = cmkey2(f->kwdtbl, f->ndata1, f->hlpmsg, f->dflt, f->sdata, f->spf, f->ndata2);
            fails |= (f->ndata2 & KWO_SWITCH) ? FB_SWI : FB_KEY;
            break;
        case FC_CFM:
            x = cmcfm();
            fails |= FB_CFM;
            break;
        default:
            nomsg = xcmfdb = 0;
            qzxprintf("?cmfdb - unexpected function code: %d\n", f->fcode);
            return CM_FAILED;
        }
        if (x >= 0)
            break;
        nomsg = xcmfdb = 0;
        if (!f->nxt) {
            if (x != CM_NOALT && x != CM_FAILED)
                return x;
            qzxprintf("?%s: \"%s\"\n", failreason(fails), atmbuf ? atmbuf : "");
            return CM_FAILED;
        }
        if (x != CM_INVALID && x != CM_MISSING && x != CM_NOALT && x != CM_FAILED)
            return x;
        // Read the same text again with the next alternative, ended the same way.
        bp = np = pp = bp0;
        cmflgs = -1;
        if (!askflag) {
            if (crflag)
                pushc = '\n';
            else if (qmflag)
                pushc = '?';
            else if (esflag)
                pushc = 27;
        }
        f = f->nxt;
    }
    if (!f)   // an empty chain
        return CM_INVALID;

    cmresult.fdbaddr = f;
    cmresult.fcode = f->fcode;
    cmresult.sresult = s;
    switch (f->fcode) {
    case FC_KEY:
        cmresult.nresult = x;
        cmresult.kwflags = cmkwflgs;
        break;
    case FC_NUM:
        cmresult.nresult = n;
        break;
    case FC_IFI:
        cmresult.nresult = wild;
        break;
    case FC_NUW:
        cmresult.wresult = w;
        break;
    default:
        break;
    }
    nomsg = xcmfdb = 0;
    if (crflag)
        cmflgs = 1;
    return x;
}
