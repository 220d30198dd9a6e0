// File attributes: the attribute packets that describe a file between its header and
// its data (sattr), reading them on the receiving side (gattr), the answer to ours
// (rsattr), the reasons for a refusal, and the switches that govern all of it.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include "core/limits.h"
#include "charset/charsets.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "proto/attributes.h"
#include "proto/packets.h"
#include "settings/set.h"
#include "sys/files.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

// In this file sattr tests switches ending in o before placing an attribute, and gattr tests those
// ending in i before using a received one. With a receiving switch off, gattr still steps over the
// value, so the attributes after it are read normally.
int atlpri = 1, atlpro = 1, atgpri = 1, atgpro = 1;
int atenco = 1, atenci = 1, atdato = 1, atdati = 1, atdiso = 1, atdisi = 1, atleno = 1,
    atleni = 1, atblko = 1, atblki = 1, attypo = 1, attypi = 1, atsido = 1, atsidi = 1,
    atsyso = 1, atsysi = 1, atfrmo = 1, atfrmi = 1;

namespace {

// Cleared values all point at this one byte, so their val is not null. Writing through one of them
// would change the text of the others.
char empty[1];

// Stores the pointer, not a copy: the buffer must outlive the record. That is why the values used
// in this file live in static storage.
void setval(attrval &a, char *s, int len)
{
    a.val = s;
    a.len = len;
}

void clearval(attrval &a)
{
    setval(a, empty, 0);
}

// ---- Sending ----

fileattr sendrec;            // the record being sent
// Indexed by letter - 32. It carries progress from one packet of a file to the next: field::put
// sets entries, and only the first sattr call for a file clears them.
bool done[95];               // attribute letters 32-126 already placed
bool endsent = false;        // the end attribute went: the file's attributes are complete
// Room for attributes in one packet, taken from maxdata() at the first packet and kept for the
// later ones of the same file.
int sendlimit = 0;
char sendnum[2][QZ_NUMBUF];  // the two lengths as digits
char blknum[QZ_NUMBUF];
char encval[24];
char dspval[OPTBUFSIZ + 2];
char nowdate[24];

// The field being built in `data`.
struct field {
    // The counters cover one packet only. For each attribute placed, used grows by as much as left
    // shrinks; leftover counts those that did not fit and must wait for another packet.
    int used = 0, left = 0, leftover = 0, placed = 0;

    // Places one attribute when it is not done and fits; true when placed. A value
    // longer than one length character can say is marked done without going.
    bool put(int letter, const char *val, int len)
    {
        if (done[letter - 32])
            return false;
        // Such a value is not counted in leftover, so it does not hold back the end attribute.
        if (len > 94) {
            done[letter - 32] = true;
            return false;
        }
        // The 2 is for the letter and the length character: a 17-character date such as "20240131
        // 10:20:30" needs 19 bytes of room.
        if (len + 2 > left) {
            leftover++;
            return false;
        }
        data[used++] = static_cast<unsigned char>(letter);
        data[used++] = static_cast<unsigned char>(tochar(len));
        memcpy(data + used, val, len);
        used += len;
        left -= len + 2;
        placed++;
        done[letter - 32] = true;
        return true;
    }
    // A zero or negative length places nothing, so cleared values and the default local protection
    // set by initattr stay out of the packet.
    bool put(int letter, const attrval &a)
    {
        return a.len > 0 && a.val && put(letter, a.val, a.len);
    }
};

// The attributes of a source that is not a file: today's date and, in a calibration
// run, the length.
void notfile(fileattr &r)
{
    // Static because the record keeps a pointer to it, and a later packet of the same file may
    // still read it.
    static char sysid[SYSIDSIZ];
    if (calibrate) {
        // The division rounds down: a run of 1000 bytes gives 0 K beside a length of 1000.
        r.lengthk = calibrate / 1024;
        r.length = calibrate;
    }
    qzstrncpy(sysid, qzsysid, sizeof sysid);
    setval(r.systemid, sysid, static_cast<int>(strlen(sysid)));
    time_t now = time(nullptr);
    struct tm tmv;
    nowdate[0] = '\0';
    // If the time can't be converted, nowdate stays empty, its length is 0 and no date attribute
    // is placed.
    if (localtime_r(&now, &tmv))
        strftime(nowdate, sizeof nowdate, "%Y%m%d %H:%M:%S", &tmv);
    setval(r.date, nowdate, static_cast<int>(strlen(nowdate)));
}

// ---- Receiving ----

constexpr int REPLYMAX = 19;     // refusal letters an answer carries

// Both forms fit. A refusal takes "N", up to 19 letters and the terminator, 21 bytes; a size takes
// "1", the count, up to 19 digits and the terminator, 22 bytes.
char replybuf[32];   // "N" and the letters, or "1", a count and the digits of a size
// gattr leaves the record pointing into these buffers, so a later attribute of the same kind
// overwrites the text that an earlier record shows.
char typebuf[10 + 1], datebuf[40 + 1], lenkbuf[40 + 1], lenbuf[40 + 1], blkbuf[40 + 1];
char encbuf[10 + 1], dspbuf[100 + 1], lprbuf[24 + 1], gprbuf[1 + 1], sidbuf[10 + 1];
char recbuf[10 + 1], spbuf[511 + 1];

// Collects the refusals of one gattr call. n is the next free place in replybuf, so n above 1
// means at least one attribute was refused.
struct reply {
    int n = 1;   // replybuf holds "N" and the letters

    void refuse(int letter, const char *why)
    {
        // Only the first reason is kept, and none when the file was already being discarded, so an
        // earlier reason is not overwritten.
        if (n == 1 && !discard)
            qzstrncpy(rf_err, why, EPKTMSGSIZ);   // what the end of the file reports
        if (n <= REPLYMAX) {
            replybuf[n++] = static_cast<char>(letter);
            replybuf[n] = '\0';
        }
        if (!opnerr)
            vtlog(" refused:", why);
    }
    bool refused() const { return n > 1; }
};

// A received length: its value, or -2 when the digits do not print back the same
// (too large, or leading zeros); -1 when the value is not a number at all.
int64_t readlen(const char *s, bool &overflow)
{
    if (!*s)
        return -1;
    int64_t v = 0;
    for (const char *p = s; *p; p++) {
        if (*p < '0' || *p > '9')
            return -1;
        // Tested before multiplying, so that v * 10 + 9 can't overflow. The largest value read is
        // 9223372036854775799; the few above it that would still fit count as too large.
        if (v > (INT64_MAX - 9) / 10) {
            overflow = true;
            return -2;
        }
        v = v * 10 + (*p - '0');
    }
    char back[QZ_NUMBUF];
    snprintf(back, sizeof back, "%lld", static_cast<long long>(v));
    // Printing the number back exposes leading zeros: "0123" reads as 123, prints as "123" and so
    // gives -2.
    if (strcmp(back, s) != 0) {
        overflow = true;
        return -2;
    }
    return v;
}

// A transfer set by its registration designator, -1 when none has it.
int bydesignator(const char *d)
{
    // These two designators are looked up under another name, so a received "CI196" selects the
    // set registered in the table as I190.
    if (!strcmp(d, "I196"))
        d = "I190";
    else if (!strcmp(d, "I6/204"))
        d = "I6/100";
    // Entries without a designator are skipped, so an empty d, from a bare "C", finds nothing and
    // gives -1. The first match wins.
    for (int i = 0; i < MAXTCSETS; i++)
        if (tcsinfo[i].designator && *tcsinfo[i].designator && !strcmp(tcsinfo[i].designator, d))
            return i;
    return -1;
}

// Recovery completes a partial file, so it appends under any collision setting but
// the two that never change an existing file: rename and discard.
bool mayrecover()
{
    return fncact != 0 && fncact != 4;
}

} // namespace

int initattr(fileattr *yy)
{
    empty[0] = '\0';
    yy->lengthk = yy->length = -1;
    yy->blksize = -1;
    for (attrval *a : {&yy->type, &yy->date, &yy->creator, &yy->account, &yy->area,
                       &yy->password, &yy->access, &yy->encoding, &yy->disposition,
                       &yy->gprotect, &yy->systemid, &yy->recfm, &yy->sysparam, &yy->reply})
        clearval(*a);
    // The negative length marks a default rather than a received value: "644" is stored with
    // length -3. It points at ofperms itself, and tests for len > 0 leave it out.
    setval(yy->lprotect, ofperms, -static_cast<int>(strlen(ofperms)));
    return 0;
}

// Call once with flag set for each file, then with flag 0 until it returns 0. Each call goes
// through the whole list again, and the done table leaves out what earlier packets carried.
int sattr(int xp, int flag)
{
    // For an array, a pipe, a calibration run or filtered output, the attributes of a file on disk
    // would not describe the bytes sent, so notfile fills the record instead.
    const bool isfile = !xp && !sndarray && !pipesend && !calibrate && !(sndfilter && *sndfilter);
    if (flag) {
        initattr(&sendrec);
        memset(done, 0, sizeof done);
        endsent = false;
        sendlimit = maxdata();
        if (isfile) {
            // A failure here ends the attributes before a packet number is taken.
            if (zsattr(&sendrec) < 0)
                return 0;
        } else {
            notfile(sendrec);
        }
    } else if (endsent) {
        // Returning before nxtpkt keeps the final call from using up a sequence number.
        return 0;
    }
    if (nxtpkt() < 0)
        return -1;
    if (!data)
        return -1;

    field f;
    f.left = sendlimit;
    const fileattr &r = sendrec;
    if (atsido)
        f.put('.', r.systemid);
    if (attypo) {
        if (binary)
            f.put('"', "B8", 2);
        else if (f.left >= 5 || done['"' - 32])
            f.put('"', "AMJ", 3);
        else
            f.leftover++;
        if (!binary) {
            if (tcharset != TC_TRANSP && xfrxla && tcharset > 0 && tcharset < MAXTCSETS) {
                const char *d = tcsinfo[tcharset].designator;
                if (d && *d) {
                    // The letter C and the designator, for example "CI6/100", the form that gattr
                    // takes apart under '*'.
                    snprintf(encval, sizeof encval, "C%s", d);
                    f.put('*', encval, static_cast<int>(strlen(encval)));
                } else {
                    // A set without a designator can't be named, so the encoding is marked done
                    // and nothing is said about it.
                    done['*' - 32] = true;
                }
            } else {
                f.put('*', "A", 1);
            }
        }
    }
    if (atdato)
        f.put('#', r.date);
    if (atleno) {
        // Negative lengths mean none or too large and are not sent. The byte length is tested
        // separately, so either attribute can go without the other.
        if (r.lengthk >= 0) {
            snprintf(sendnum[0], sizeof sendnum[0], "%lld", static_cast<long long>(r.lengthk));
            f.put('!', sendnum[0], static_cast<int>(strlen(sendnum[0])));
        }
        if (r.length >= 0) {
            snprintf(sendnum[1], sizeof sendnum[1], "%lld", static_cast<long long>(r.length));
            f.put('1', sendnum[1], static_cast<int>(strlen(sendnum[1])));
        }
    }
    if (isfile) {
        if (atlpro && r.lprotect.len > 0)
            f.put(',', r.lprotect);
        if (atgpro && r.gprotect.len > 0)
            f.put('-', r.gprotect);
        // The block size sent comes from the setting fblksiz, not from the blksize field of the
        // record.
        if (atblko && fblksiz > 0) {
            snprintf(blknum, sizeof blknum, "%d", fblksiz);
            f.put('(', blknum, static_cast<int>(strlen(blknum)));
        }
    }
    if ((rprintf || rmailf) && atdiso) {
        // Mail wins when both flags are set. The options follow the letter directly: mail with the
        // options "bob" goes as "Mbob".
        snprintf(dspval, sizeof dspval, "%c%s", rmailf ? 'M' : 'P', optbuf);
        f.put('+', dspval, static_cast<int>(strlen(dspval)));
    }
    if (sendmode == 2)
        f.put('+', "R", 1);   // not again after a mail or print disposition
    // The end attribute goes once nothing is waiting. It also goes when nothing could be placed:
    // with room for 12 bytes a 19-byte date would never fit, and waiting for it would keep the
    // exchange from finishing. Without 2 free bytes, the end goes in the next packet.
    if ((f.leftover == 0 || f.placed == 0) && f.left >= 2) {
        data[f.used++] = '@';
        data[f.used++] = static_cast<unsigned char>(tochar(0));
        f.placed++;
        endsent = true;
    }
    // Reached only when the limit is below 2 bytes, because otherwise an empty field receives the
    // end attribute.
    if (f.placed == 0)
        return 0;
    data[f.used] = '\0';
    return spack('A', pktnum, f.used, data);
}

// Reads letter, length and value in turn, then makes the checks that need several attributes, then
// builds the reply. Besides yy it changes transfer state such as binary, tcharset, dispos, fncact,
// fsize and discard. yy is not cleared here, so run initattr before the first packet of a file;
// values from earlier packets then stay in force.
int gattr(unsigned char *s, fileattr *yy)
{
    const char *cmpname = filnam;
    if (fncact == 0 && ofn1[0] && strcmp(ofn1, filnam) != 0)
        cmpname = ofn1;   // renaming: the date is compared with the file that was there
    replybuf[0] = 'N';
    replybuf[1] = '\0';
    reply rp;
    // Set before the loop so that a disposition in the packet can replace it when atdisi allows.
    if (dest == 2) {
        dspbuf[0] = 'P';
        dspbuf[1] = '\0';
        setval(yy->disposition, dspbuf, 1);
        dispos = 'P';
    }
    bool overflow = false;
    bool recover = false;
    // For the packet just read, the counted length rln is used, so a zero byte inside a value does
    // not cut the attributes short. A null s reads as an empty field.
    int n = s ? ((s == rdatap && rln >= 0) ? rln : static_cast<int>(strlen(reinterpret_cast<char *>(s)))) : 0;
    int i = 0;
    while (i < n) {
        int letter = s[i++];
        if (i >= n)
            break;
        int len = unchar(s[i++]);
        if (len > 94 || len > n - i)
            len = n - i < 94 ? n - i : 94;   // a damaged length: the value ends with the field
        const char *v = reinterpret_cast<const char *>(s + i);
        i += len;
        // Keeps at most size - 1 bytes of the value in buf; the length kept.
        auto keep = [&](char *buf, int size) {
            // i has already moved past the full value, so shortening the kept copy does not
            // disturb where the next attribute starts.
            int k = len < size - 1 ? len : size - 1;
            memcpy(buf, v, k);
            buf[k] = '\0';
            return k;
        };
        switch (letter) {
        case '!':
        case '1': {
            char *buf = letter == '1' ? lenbuf : lenkbuf;
            // Both length buffers have the same size, so one sizeof serves either. The 40 digits
            // kept are far more than the 19 of the largest int64_t, so cutting a longer number
            // can't make it look valid.
            keep(buf, sizeof lenbuf);
            int64_t x = readlen(buf, overflow);
            // An empty value leaves the length already in the record; a value that is not a number
            // replaces it with -1.
            if (x != -1 || len > 0) {
                if (letter == '1')
                    yy->length = x;
                else
                    yy->lengthk = x;
            }
            break;
        }
        case '"':
            if (!attypi)
                break;
            setval(yy->type, typebuf, keep(typebuf, sizeof typebuf));
            if (typebuf[0] == 'A')
                binary = 0;
            else if (typebuf[0] == 'B')
                binary = 1;
            else if (typebuf[0] != 'I')
                rp.refuse('"', "type");
            break;
        case '#':
            if (!atdati || xflg)
                break;
            setval(yy->date, datebuf, keep(datebuf, sizeof datebuf));
            // The date must be in yy first, since zstime gets it from there. Only under collision
            // setting 6 can the comparison refuse the file.
            if (fncact == 6 && zstime(cmpname, yy, 1) > 0)
                rp.refuse('#', "date");
            break;
        case '(':
            if (atblki) {
                keep(blkbuf, sizeof blkbuf);
                int64_t x = readlen(blkbuf, overflow);
                yy->blksize = (x >= 0 && x <= INT32_MAX) ? static_cast<int>(x) : -1;
            }
            break;
        case '*':
            // Reset even when encodings are ignored, so the translation of the previous file does
            // not carry over.
            xlatype = 0;
            if (!atenci)
                break;
            setval(yy->encoding, encbuf, keep(encbuf, sizeof encbuf));
            if (encbuf[0] == 'A') {
                tcharset = TC_TRANSP;
            } else if (encbuf[0] == 'C') {
                if (xfrxla) {
                    int cs = bydesignator(encbuf + 1);
                    if (cs >= 0) {
                        tcharset = cs;
                        // The file character set is changed before setxlatype, which is given both
                        // sets. A nonzero r_cset keeps fcharset as it is.
                        if (!r_cset && axcset[cs] >= 1 && axcset[cs] <= 49)
                            fcharset = axcset[cs];
                        setxlatype(tcharset, fcharset);
                    } else if (!unkcs) {
                        rp.refuse('*', "character set");
                    }
                } else {
                    tcharset = TC_TRANSP;
                }
            } else if (!unkcs) {
                rp.refuse('*', "encoding");
            }
            break;
        case '+':
            rs_len = 0;
            if (!atdisi)
                break;
            setval(yy->disposition, dspbuf, keep(dspbuf, sizeof dspbuf));
            dispos = static_cast<unsigned char>(dspbuf[0]);
            if (dispos != 'M' && dispos != 'P' && dispos != 'R') {
                rp.refuse('+', "bad disposition");
            } else if (dispos == 'P' && !en_permitted(en_pri)) {
                rp.refuse('+', "print disabled");
                dispos = 0;
            } else if (dispos == 'M' && !en_permitted(en_mai)) {
                rp.refuse('+', "mail disabled");
                dispos = 0;
            } else if (dispos == 'R') {
                // Recovery is carried by the recover flag instead of dispos, because the decision
                // must wait for the type and length, which may come later in the packet.
                dispos = 0;
                recover = true;
                // In rename mode the file that was there; a file refused by its
                // name is left as it is.
                rs_len = discard ? 0 : zgetfs(cmpname);
                // With no local file there is nothing to append to and the collision setting
                // stays. recover remains set, so the reply gives size 0 and the sender starts at
                // the beginning.
                if (rs_len > 0) {
                    if (!mayrecover()) {
                        rp.refuse('+', "recovery not permitted");
                        rs_len = 0;
                        recover = false;
                    } else {
                        // The old setting is kept so that a refusal further down can restore it;
                        // on acceptance append stays in force.
                        fncsav = fncact;
                        fncact = 3;
                    }
                }
            }
            break;
        case ',':
            // Refusing the received protection also drops the default that initattr put in the
            // record, leaving an empty value.
            if (atlpri)
                setval(yy->lprotect, lprbuf, keep(lprbuf, sizeof lprbuf));
            else
                clearval(yy->lprotect);
            break;
        case '-':
            if (atgpri && len > 0 && v[0]) {
                gprbuf[0] = v[0];
                gprbuf[1] = '\0';
                setval(yy->gprotect, gprbuf, 1);
            } else {
                clearval(yy->gprotect);
            }
            break;
        case '.':
            if (atsidi)
                setval(yy->systemid, sidbuf, keep(sidbuf, sizeof sidbuf));
            break;
        case '/':
            setval(yy->recfm, recbuf, keep(recbuf, sizeof recbuf));
            if (strcmp(recbuf, "A") && strcmp(recbuf, "AM") && strcmp(recbuf, "AMJ"))
                rp.refuse('/', "format");
            break;
        case '0':
            if (atsysi)
                setval(yy->sysparam, spbuf, keep(spbuf, sizeof spbuf));
            break;
        // Unknown letters and the end mark '@' need no action: the value has already been stepped
        // over.
        default:
            break;
        }
    }
    // Done after the loop because length and disposition may arrive in either order. Equal sizes
    // pass: 5000 local bytes of a 5000-byte file are accepted, 6000 are refused.
    if (recover && rs_len > 0 && yy->length >= 0 && rs_len > yy->length) {
        // Longer than the whole file sent: the local file is not its start.
        rp.refuse('+', "recovery: local file is longer");
        rs_len = 0;
        recover = false;
    }
    // Taken before the space checks, so that a file refused only for lack of room still gets its
    // size into fsize below.
    bool before = rp.refused();
    // The byte length is preferred and K is the fallback. The bound on K keeps the multiplication
    // by 1024 from overflowing. An answer below 1 from zchkspa refuses the file.
    if (atleni && !calibrate) {
        if (yy->length >= 0) {
            if (zchkspa(filnam, yy->length) < 1)
                rp.refuse('1', "length bytes");
        } else if (yy->lengthk >= 0 && yy->lengthk <= INT64_MAX / 1024) {
            if (zchkspa(filnam, yy->lengthk * 1024) < 1)
                rp.refuse('!', "length K");
        }
    }
    if (!before) {
        if (yy->length >= 0)
            fsize = yy->length;
        else if (yy->lengthk >= 0 && !overflow && yy->lengthk <= INT64_MAX / 1024)
            fsize = yy->lengthk * 1024;
        else
            fsize = yy->length;
    }
    int result = 0;
    if (discard) {
        // A file already being discarded is answered "N?" whatever letters were collected;
        // getreason reads that as "name".
        qzstrncpy(replybuf, "N?", sizeof replybuf);
        result = -1;
    } else if (rp.refused()) {
        result = -1;
    } else if (recover && !binary) {
        rp.refuse('+', "recovery in text mode");
        result = -1;
    } else if (recover) {
        discard = 0;
        char digits[QZ_NUMBUF];
        int nd = snprintf(digits, sizeof digits, "%lld", static_cast<long long>(rs_len > 0 ? rs_len : 0));
        // The count character gives the number of digits: 5000 bytes already here are answered
        // "1$5000", and none "1!0". rsattr reads this form.
        snprintf(replybuf, sizeof replybuf, "1%c%s", tochar(nd), digits);
    } else {
        replybuf[0] = '\0';
    }
    if (result < 0) {
        // From here a further attribute packet for the file is answered "N?". rejection takes the
        // first refusal letter, and the collision setting changed for recovery is put back.
        discard = 1;
        rejection = static_cast<unsigned char>(replybuf[1]);
        if (fncsav >= 0) {
            fncact = fncsav;
            fncsav = -1;
        }
    }
    setval(yy->reply, replybuf, static_cast<int>(strlen(replybuf)));
    return result;
}

// Only the first letter after N decides the reason. The call also records that letter in
// rejection, except when rejection is already 1, which gives "name" without looking at s.
const char *getreason(const char *s)
{
    if (rejection == 1)
        return "name";
    if (!s || *s != 'N')
        return "";
    // N without a letter gives the rest of the text, which is an empty string for a bare "N".
    if (static_cast<unsigned char>(s[1]) <= ' ')
        return s + 1;
    int c = static_cast<unsigned char>(s[1]);
    rejection = c;
    switch (c) {
    case '!':
    case '1':
        return "size";
    case '"':
        return "type";
    case '#':
        return "date";
    case '$':
        return "creator";
    case '%':
        return "account";
    case '&':
        return "area";
    case '\'':
        return "password";
    case '(':
        return "blocksize";
    case ')':
        return "access";
    case '*':
        return "encoding";
    case '+':
        return "disposition";
    case ',':
    case '-':
        return "protection";
    case '.':
        return "origin";
    case '/':
        return "format";
    case '0':
        return "sys-dependent";
    case '?':
        return "name";
    default:
        break;
    }
    // Letters in this range without a name of their own are shown as themselves: "N5" gives "5".
    // The static buffer is overwritten by the next such call.
    if ((c >= '2' && c <= '>') || c == '@') {
        static char letter[2];
        letter[0] = static_cast<char>(c);
        letter[1] = '\0';
        return letter;
    }
    return "unknown";
}

int rsattr(unsigned char *s)
{
    const char *r = s ? reinterpret_cast<const char *>(s) : "";
    if (*r == 'N') {
        qzstrncpy(refused, getreason(r), EPKTMSGSIZ);
        vtlog(" refused:", refused);
        return -1;
    }
    if (sendmode == 2 && *r == '1') {
        int nd = r[1] ? unchar(static_cast<unsigned char>(r[1])) : 0;
        int64_t x = 0;
        // The order matters: nd > 0 proves that r[1] is not the terminator, so r + 2 may be read.
        // At most 18 digits keep x below 10 to the 18th, within int64_t.
        bool ok = nd > 0 && nd <= 18 && static_cast<int>(strlen(r + 2)) >= nd;
        for (int i = 0; ok && i < nd; i++) {
            if (r[2 + i] < '0' || r[2 + i] > '9')
                ok = false;
            else
                x = x * 10 + (r[2 + i] - '0');
        }
        // A size of 0 or a malformed answer leaves sendstart alone, and the reply still counts as
        // acceptance.
        if (ok && x > 0) {
            sendstart = x;
            if (zfseek(x) < 0)
                return 0;
            if (fdispla == 2)
                qzscreen(3, 0, fsize, "");
        }
    }
    refused[0] = '\0';
    return 0;
}

void adebu(const char *f, fileattr *zz)
{
    if (!deblog || !zz)
        return;
    auto val = [](const attrval &a) { return a.val && a.len > 0 ? a.val : ""; };
    debug(F110, "Attributes for incoming file ", f ? f : "", 0);
    debug(F101, " length in K", "", zz->lengthk);
    debug(F111, " file type", val(zz->type), zz->type.len);
    debug(F110, " creation date", val(zz->date), 0);
    debug(F111, " creator", val(zz->creator), zz->creator.len);
    debug(F111, " account", val(zz->account), zz->account.len);
    debug(F111, " area", val(zz->area), zz->area.len);
    debug(F111, " password", "", zz->password.len);   // never the password itself
    debug(F101, " blksize", "", zz->blksize);
    debug(F111, " access", val(zz->access), zz->access.len);
    debug(F111, " encoding", val(zz->encoding), zz->encoding.len);
    debug(F111, " disposition", val(zz->disposition), zz->disposition.len);
    // The default protection has a negative length, so its text is left out while the length, such
    // as -3, shows that it is the default.
    debug(F111, " lprotection", zz->lprotect.len > 0 ? zz->lprotect.val : "", zz->lprotect.len);
    debug(F111, " gprotection", val(zz->gprotect), zz->gprotect.len);
    debug(F111, " systemid", val(zz->systemid), zz->systemid.len);
    debug(F111, " recfm", val(zz->recfm), zz->recfm.len);
    debug(F111, " sysparam", val(zz->sysparam), zz->sysparam.len);
    debug(F101, " length", "", zz->length);
    debug(F110, " reply", val(zz->reply), 0);
}
