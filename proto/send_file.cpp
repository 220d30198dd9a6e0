// Sending files: walking the send list, the file header, opening and closing the
// transfer input, and the end-of-file and end-of-transaction packets.
#include <cstdio>
#include <cstring>
#include "charset/charsets.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/packets.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/shell.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

int binary = 0;
int gnf_binary = 0;
int fncnv = 1;
int recursive = 0;
int fnspath = 0;   // path part of the names sent: 0 none, 1 relative, 2 absolute
int64_t fsize = -1;
int gnferror = 0, i_isopen = 0, hcflg = 0, first = 0, rejection = -1, moving = 0;
int tcs_save = -1, fcs_save = -1;
long fsecs = 0;
double fpfsecs = 0.0;
char *sndfilter = nullptr;
char psfspec[QZ_MAXPATH + 1], psrfspec[QZ_MAXPATH + 1];
char sfspec[QZ_MAXPATH + 1], srfspec[QZ_MAXPATH + 1];
char refused[EPKTMSGSIZ];
char *cmdstr_x = nullptr;   // the text of an X header (REMOTE command output)

namespace {

bool arraysrc = false;   // the input open is an array, not a file

void skipped(const char *name, const char *why)
{
    if (dshown()) {
        qzscreen(1, 'F', 0, name);
        qzscreen(5, 3, 10, "Access denied");
    }
    fileresult(-1, name, fsize, 1, "Skipped");
    vtlog(name, why);
}

// A recursive FTP upload takes the directories of the tree as candidates of their own.
bool ftpdirs()
{
    return recursive && (what & 130) == 130;
}

// Checks one candidate name; 1 with filnam and fsize set when it is to be sent.
int candidate(const char *cand)
{
    char expanded[QZ_MAXPATH + 1];
    qzstrncpy(expanded, cand, sizeof expanded);
    if (expanded[0] == '~') {
        const char *t = tilde_expand(expanded);
        if (t)
            qzstrncpy(expanded, t, sizeof expanded);
    }
    int64_t sz = zchki(expanded);
    if (sz < 0 && ftpdirs() && isdir(expanded))
        sz = 0;
    if (sz == -1) {
        gnferror = -1;
        skipped(expanded, ": open failure - skipped");
        return 0;
    }
    if (sz == -3) {
        filrej++;
        gnferror = -3;
        skipped(expanded, "Read access denied");
        return 0;
    }
    if (sz < 0) {
        gnferror = -2;
        return 0;
    }
    fsize = sz;
    if (fileselect(expanded, sndafter, sndbefore, sndnafter, sndnbefore, sndsmaller, sndlarger,
                   skipbup, NSNDEXCEPT, sndexcept)) {
        qzstrncpy(filnam, expanded, QZ_MAXPATH + 1);
        return 1;
    }
    gnferror = -6;
    return 0;
}

} // namespace

void xfertmpl(const char *tmpl, char *out, int size, bool shell)
{
    char *p = out;
    int room = size;
    if (!cmdgquo() || (shell ? zzshell(tmpl, &p, &room) : zzstring(tmpl, &p, &room)) < 0)
        qzstrncpy(out, tmpl, size);
}

// A recursive send that names one directory sends what lies under it: the expansion
// of its contents takes the place of the one name. True when there is a walk to take.
static bool intodir(const char *dir)
{
    size_t n = strlen(dir);
    char pat[QZ_MAXPATH + 3];
    if (!recursive || n == 0 || n > QZ_MAXPATH)
        return false;
    snprintf(pat, sizeof pat, "%s%s", dir, dir[n - 1] == '/' ? "*" : "/*");
    return nzxpand(pat, 4 | (nolinks ? 32 : 0) | (matchdot ? 8 : 0)) > 0;
}

int gnfile()
{
    gnferror = 0;
    fsize = -1;
    if (!(what & 8) && !xfermode && !addlist) {
        if (!stdinf && !(server && (whatru & 32)))
            binary = gnf_binary;
    }
    if (pipesend) {
        if (!filnam[0]) {
            qzstrncpy(filnam, cmarg ? cmarg : "", QZ_MAXPATH + 1);
            return 1;
        }
        filnam[0] = '\0';
        pipesend = 0;
        return 0;
    }
    if (sndsrc == -9) {
        qzstrncpy(filnam, "CALIBRATION", QZ_MAXPATH + 1);
        fsize = calibrate;
        sndsrc = 0;
        nfils = 0;
        return 1;
    }
    if (sndarray && sndsrc != 0) {
        // Once only: an array cut short must not be offered again.
        nfils = 0;
        sndsrc = 0;
        qzstrncpy(filnam, sndxnam, QZ_MAXPATH + 1);
        return 1;
    }
    if (sndsrc == 0) {
        if (nfils < 1 || !cmlist || !cmlist[0])
            return 0;
        qzstrncpy(filnam, cmlist[0], QZ_MAXPATH + 1);
        nfils = 0;
        return 1;
    }

    if (czseen) {
        vtlog("Transaction cancelled", "");
        return -4;
    }
    char cand[QZ_MAXPATH + 1];
    for (;;) {
        if (sndsrc == -1) {
            // Walking the expansion of a pattern.
            if (znext(cand) <= 0 || !cand[0]) {
                sndsrc = 1;
                continue;
            }
            if (isdir(cand)) {
                if (nxpand == 1)
                    (void)intodir(cand);   // else the walk ends with this name
                else if (ftpdirs() && candidate(cand))
                    return 1;   // the server makes each directory met, empty ones too
                continue;
            }
        } else {
            const char *name;
            char linebuf[QZ_MAXPATH + 1];
            if (filefile) {
                if (zsinl(ZMFILE, linebuf, QZ_MAXPATH) < 0) {
                    zclose(ZMFILE);
                    filefile = nullptr;
                    filnam[0] = '\0';
                    return 0;
                }
                name = linebuf;
            } else if (addlist) {
                if (nfils-- <= 0)
                    break;
                if (!filenext) {
                    qzxprintf("?Internal error expanding ADD list\n");
                    return -5;
                }
                // Each entry brings its own mode and as-name.
                name = filenext->fl_name;
                cmarg2 = filenext->fl_alias ? filenext->fl_alias : const_cast<char *>("");
                binary = filenext->fl_mode;
                filenext = filenext->fl_next;
            } else {
                if (nfils-- <= 0 || !cmlist || !*cmlist)
                    break;
                name = *cmlist++;
            }
            // A name whose backslashes quote pattern characters is no file as it
            // stands: the expander finds the file it means.
            bool plain = !iswild(name) && (!strchr(name, '\\') || zchki(name) != -1);
            if (plain && !recursive && strcmp(name, ".") != 0) {
                qzstrncpy(cand, name, sizeof cand);
            } else if (plain && zchki(name) >= 0) {
                qzstrncpy(cand, name, sizeof cand);
            } else {
                int opts = (recursive ? 4 : 1) | (nolinks ? 32 : 0) | (matchdot ? 8 : 0);
                int n = nzxpand(name, opts);
                if (n == 0) {
                    gnferror = -1;
                    continue;
                }
                if (n < 0) {
                    gnferror = -5;
                    return -5;
                }
                if (n > 1) {
                    sndsrc = -1;
                    continue;
                }
                znext(cand);
                if (isdir(cand)) {
                    if (intodir(cand))
                        sndsrc = -1;
                    continue;
                }
            }
        }
        if (candidate(cand))
            return 1;
    }
    filnam[0] = '\0';
    return 0;
}

// Chooses the character sets a text file of scan class cls is sent with; the sets in
// force before are kept for the next file. order: the UCS-2 byte order the scan found.
static void peeksets(int cls, int order)
{
    const bool chosen = s_cset != 0 || !xfrxla;
    auto save = [](int &cs, int &copy) {
        if (copy < 0)
            copy = cs;
    };
    if (cls == 0 || cls == 1) {
        if (chosen)
            return;
        if (fcharset < 0 || fcharset >= MAXFCSETS || fcsinfo[fcharset].size != (cls ? 256 : 128)) {
            save(fcharset, fcs_save);
            fcharset = cls ? dcset8 : dcset7;
        }
    } else if (cls == 2 || cls == 3) {
        // Two-byte units through the text rules would lose every byte 13 and turn every
        // byte 10 into two; with translation off they go as they are, in binary mode.
        if (cls == 3 && !xfrxla) {
            binary = 1;
            return;
        }
        if (!chosen) {
            save(fcharset, fcs_save);
            fcharset = cls == 2 ? FC_UTF8 : FC_UCS2;
            if (cls == 3 && order >= 0)
                fileorder = order;
        }
    } else {
        return;
    }
    int t = fcharset >= 0 && fcharset < MAXFCSETS ? afcset[fcharset] : -1;
    if (t >= 0 && t < MAXTCSETS) {
        save(tcharset, tcs_save);
        tcharset = t;
    }
    if (cls >= 2 && tcharset == TC_TRANSP) {
        save(tcharset, tcs_save);
        tcharset = TC_UTF8;
    }
    setxlatype(tcharset, fcharset);
}

int sfile(int x)
{
    if (sndfilter && *sndfilter)
        pipesend = 1;
    bool notfile = calibrate || pipesend || sndarray || x;
    if (tcs_save >= 0) {
        tcharset = tcs_save;
        tcs_save = -1;
    }
    if (fcs_save >= 0) {
        fcharset = fcs_save;
        fcs_save = -1;
    }
    setxlatype(tcharset, fcharset);
    lsstate = 0;

    char sname[QZ_MAXPATH + 1];
    // A filter changes what is sent, not which file: the file it reads is the one the
    // logs name and that is moved, renamed or deleted once it went.
    char source[QZ_MAXPATH + 1] = "";
    if (x) {
        binary = 0;
        qzstrncpy(sname, cmdstr_x ? cmdstr_x : "", sizeof sname);
    } else {
        if (!xfermode && !addlist) {
            if (wearealike && (tcharset == 0 || !xfrxla)) {
                binary = 1;
            } else if (!notfile && filepeek) {
                fileorder = -1;
                int order = -1;
                int cls = scanfile(filnam, &order, nscanfile);
                if (cls == 5) {
                    binary = 1;
                } else if (cls >= 0) {
                    binary = 0;
                    peeksets(cls, order);
                }
            }
        }
        if (cmarg2 && *cmarg2) {
            // A template such as \v(filename).bak is filled in for each file.
            xfertmpl(cmarg2, sname, 256);
        } else {
            if (notfile)
                qzstrncpy(sname, filnam, sizeof sname);
            else
                nzltor(filnam, sname, (fncnv && (!strcmp(whoareu, "U1") || !strcmp(whoareu, "UN"))) ? -1 : fncnv,
                       fnspath, QZ_MAXPATH);
            if (!sname[0])
                snprintf(sname, sizeof sname, "FILE%02d", filcnt);
        }
        if (sndfilter && *sndfilter) {
            // The file is read through the filter; its name is one word of the command.
            qzstrncpy(source, filnam, sizeof source);
            char cmd[QZ_MAXPATH + 1];
            char *p = cmd;
            int room = QZ_MAXPATH;
            if (zzshell(sndfilter, &p, &room) < 0 || !cmd[0]) {
                qzxprintf("?Sorry, send filter + filename too long, %d max.\n", QZ_MAXPATH);
                return 0;
            }
            qzstrncpy(filnam, cmd, QZ_MAXPATH + 1);
        }
        if (!openi(filnam))
            return 0;
        if (!binary && sendmode == 2) {
            snprintf(epktmsg, EPKTMSGSIZ, "Recovery attempted in TEXT mode: %s", filnam);
            clsif();
            return 0;
        }
        if (sendmode == 3 && sendstart > 0 && zfseek(sendstart) < 0) {
            clsif();
            return 0;
        }
    }

    if (nxtpkt() < 0)
        return 0;
    int len = enchdr(sname);
    if (len < 0) {
        // The name does not fit one packet of the length agreed with the peer.
        qzxprintf("?Name too long - %s\n", sname);
        qzstrncpy(epktmsg, "Name too long", EPKTMSGSIZ);
        return 0;
    }
    int r = spack(x ? 'X' : 'F', pktnum, len, data);
    if (r < 0)
        return r;
    setxlatype(tcharset, fcharset);

    if (x) {
        if (dshown())
            qzscreen(4, 'X', pktnum, sname);
        vtlog("Sending from:", sname);
    } else {
        const char *src = source[0] ? source : filnam;
        if (notfile && !source[0]) {
            qzstrncpy(psfspec, filnam, sizeof psfspec);
        } else {
            struct zfnfp *fp2 = zfnqfp(src, QZ_MAXPATH, psfspec);
            if (!fp2)
                qzstrncpy(psfspec, src, sizeof psfspec);
        }
        if (dshown()) {
            qzscreen(1, 'F', pktnum, filnam);
            qzscreen(2, 0, 0, sname);
            qzscreen(3, 0, calibrate ? calibrate : fsize, "");
        }
        if (tralog && tlogfmt == 1) {
            vtlog("Sending", psfspec);
            vtlog(" as", sname);
            vtlog(" mode:", binary ? "binary" : "text");
        }
    }
    filcnt++;
    intmsg(filcnt);
    first = 1;
    ffc = 0;
    rejection = -1;
    fsecs = gtimer();
    fpfsecs = gftimer();
    return 1;
}

int openi(const char *name)
{
    epktmsg[0] = '\0';
    arraysrc = sndarray != nullptr;
    int ch = sndsrc == 0 ? ZSTDIO : ZIFILE;
    if (server && !en_permitted(en_cwd)) {
        char *tail = nullptr;
        zstrip(name, &tail);
        if (tail && strcmp(tail, name) != 0) {
            qzstrncpy(epktmsg, "Access denied", EPKTMSGSIZ);
            vtlog(name, "access denied");
            return 0;
        }
    }
    if (pipesend) {
        if (zxcmd(ZIFILE, name) < 1) {
            qzstrncpy(epktmsg, "Command or pipe failure", EPKTMSGSIZ);
            return 0;
        }
        i_isopen = 1;
        return 1;
    }
    if (calibrate || sndarray) {
        i_isopen = 1;
        return 1;
    }
    if (ch == ZSTDIO && strcmp(name, "stdin") != 0)
        ch = ZIFILE;
    if (zopeni(ch, name)) {
        i_isopen = 1;
        return 1;
    }
    char local_name[QZ_MAXPATH + 1];
    nzrtol(name, local_name, fncnv, fnrpath, QZ_MAXPATH);
    if (zopeni(ch, local_name)) {
        i_isopen = 1;
        return 1;
    }
    const char *e = qz_errstr();
    qzstrncpy(epktmsg, e && *e ? e : "Can't open file", EPKTMSGSIZ);
    vtlog(name, epktmsg);
    return 0;
}

int clsif()
{
    fcps();
    int x = 0;
    if (i_isopen && !calibrate && !arraysrc)
        x = zclose(ZIFILE);
    if (i_isopen) {
        if ((cxseen || czseen) && !epktsent) {
            fileresult(2, psfspec, fsize, 1, "Interrupted");
        } else if (discard && !epktsent) {
            char why[EPKTMSGSIZ + 16];
            snprintf(why, sizeof why, "Refused: %s", refused);
            if (dshown())
                qzscreen(5, 5, 0, refused);
            fileresult(-1, psfspec, fsize, 1, why);
        } else if (!epktsent && !epktrcvd) {
            int64_t sent = ffc + ((sendmode == 2 || sendmode == 3) ? sendstart : 0);
            fstats();
            if (sent >= fsize || fsize < 0 || (!binary && eofmethod == 1))
                fileresult(-1, psfspec, fsize, 0, "");
            else
                fileresult(2, psfspec, fsize, 1, "Incomplete");
        }
    }
    i_isopen = 0;
    hcflg = 0;
    sendstart = 0;
    return x;
}

int szeof(const char *s)
{
    lsstate = 0;
    pipesend = 0;
    int len = 0;
    if (s && *s) {
        len = static_cast<int>(strlen(s));
        xitsta |= 2;
        filrej++;
    }
    return spack('Z', pktnum, len, reinterpret_cast<unsigned char *>(const_cast<char *>(s ? s : "")));
}

int seof(int x)
{
    if (sseqtbl[pktnum] < 0 && getsbuf(pktnum) < 0)
        return -1;
    int k = sseqtbl[pktnum];
    if (k >= 0)
        data = s_pkt[k].bf_adr + DATAOFF;
    return szeof(x ? "D" : "");
}

int sxeof(int x)
{
    if (nxtpkt() < 0)
        return -1;
    int k = sseqtbl[pktnum];
    if (k >= 0)
        data = s_pkt[k].bf_adr + DATAOFF;
    return szeof(x ? "D" : "");
}

int canned(const unsigned char *buf)
{
    if (buf && *buf == 'X')
        cxseen = 1;
    if (buf && *buf == 'Z')
        czseen = 1;
    if (cxseen || czseen) {
        interrupted = 1;
        return 1;
    }
    return 0;
}

int seot()
{
    if (nxtpkt() < 0)
        return -1;
    int k = sseqtbl[pktnum];
    if (k >= 0)
        data = s_pkt[k].bf_adr + DATAOFF;
    int r = spack('B', pktnum, 0, data);
    if (r < 0)
        return r;
    discard = czseen = cxseen = 0;
    tstats();
    return 0;
}
