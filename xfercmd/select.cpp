// File selection and content classification shared by every command that walks over
// files: the selection switches (fileselect), what a file's bytes say it is
// (scanfile), and the text and binary file-name patterns (matchname).
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "core/strings.h"
#include "interp/commands.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/files.h"
#include "xfercmd/xfer.h"

// Decides whether a file takes part in a transfer and whether its contents count as text or
// binary. fileselect runs the link, date, size, backup and exception tests before it asks scanfile
// about the contents, so a file rejected earlier is not scanned. scanfile reads blocks, lets
// counts gather figures across them and leaves the verdict to decide; with filepeek off it goes by
// matchname instead. Verdicts 0 to 3 are kinds of text found in the bytes, 4 is text by name, 5 is
// binary and -1 is undecided. matchname depends on the local lists that initpat fills.
int xfiletype = -1;
// 1 while a send takes its names from the prepared list at filehead; doxsend sets it and
// freesendlist clears it.
int addlist = 0;
// Holds the matchdot value that was in force before /dotfiles or /nodotfiles changed it; doxsend
// stores it before it reads the first switch.
int g_matchdot = -1;

// Built-in rows by system type: 1 this system (and UNIX servers), 2 WIN32 and OS/2,
// 3 VMS, 5 DOS, 6 TOPS10, 7 TOPS20; 4 and 8 to 10 further types.
const char txtp[NPATROWS][NBUILTINPATS][BUILTINPATLEN] = {
    {},   // row 0: none
    {"*.txt", "*.c", "*.h", "*.r", "*.w", "*.cpp", "*.cc", "*.qsc", "*.bwr", "*.upd",
     "*.html", "*.htm", "*.mss", "*.tex", "*.nr", "[Mm]akefile", "*.hex", "*.hqx",
     "*.for", "*.f77", "*.f", "*.F", "*.s", "*.pas", "*.java", "*.el", "*.lisp", "*.sh",
     "*.m4", "*.perl", "*.pl", "*.pod", "*.pm", "*.awk", "*.sno", "*.spt", "*.sed",
     "*.qsc", "*.TXT", "*read.me", "*READ.ME", ".*", "*/.*", "*.mem", "*.mac"},
    {"*.txt", "*.qsc", "*.htm", "*.html", "*.bat", "*.cmd", "*.jav", "*.asm", "*.hex",
     "*.hqx", "*.c", "*.h", "*.cpp", "*.hpp", "*.cxx", "*.cxx", "*.w", "*.java",
     "*.bwr", "*.upd", "*.mak", "read.me", "*.map", "makefile", "*.mem", "*.mac",
     "*.cc", "*.pl", "*.pod", "*.pm", "*.m4"},
    {"*.com", "*.txt", "*.c", "*.for", "*.pas", "*.rno", "*.rnh", "*.mar", "*.bli",
     "*.hlp", "*.mss", "*.doc", "*.bwr", "*.cld", "*.hex", "*.bas", "*.ini", "*.log",
     "*.mms", "*.opt", "*.qsc", "*.perl", "*.pl", "*.pod", "*.pm", "*.sno", "*.spt",
     "*.mem"},
    {"*.txt", "*.qsc", "*.htm", "*.html", "*.bat", "*.cmd", "*.jav", "*.asm", "*.hex",
     "*.hqx", "*.c", "*.h", "*.cpp", "*.hpp", "*.cxx", "*.cxx", "*.w", "*.java",
     "*.bwr", "*.upd", "*.mak", "read.me", "*.map", "makefile"},
    {"*.txt", "*.qsc", "*.htm", "*.bat", "*.cmd", "*.jav", "*.asm", "*.hex", "*.hqx",
     "*.c", "*.h", "*.cpp", "*.hpp", "*.cxx", "*.cxx", "*.w", "*.bwr", "*.upd", "*.mak",
     "read.me", "*.map", "makefile"},
    {"*.cmd", "*.hlp", "*.doc", "*.ini", "*.txt", "*.mac", "*.for", "*.sai", "*.bli",
     "*.pas", "*.sno", "*.spt", "*.pcl", "*.mss", "*.rno", "*.b36", "*.tex", "*.pub",
     "*.req", "*.r36", "*.mem", "*.bwr", "*.ccl", "*.ctl", "*.rnh", "*.qsc"},
    {"*.cmd", "*.hlp", "*.doc", "*.ini", "*.txt", "*.mac", "*.for", "*.sai", "*.bli",
     "*.pas", "*.sno", "*.spt", "*.pcl", "*.mss", "*.rno", "*.b36", "*.tex", "*.pub",
     "*.req", "*.r36", "*.mem", "*.bwr", "*.ccl", "*.ctl", "*.rnh", "*.qsc"},
    {"*.txt", "*.qsc", "*.htm", "*.html", "*.bat", "*.cmd", "*.jav", "*.asm", "*.hex",
     "*.hqx", "*.c", "*.h", "*.w", "*.java", "*.bwr", "*.upd", "*.ttp", "*.cm", "*.pl1",
     "*.emacs", "read.me", "*.pl", "makefile"},
    {"*.txt", "*.c", "*.h", "*.w", "*.er", "*.bwr", "*.upd", "read.me", "*.cli",
     "*.qsc"},
    {"*.c", "*.cpp", "*.h", "*.a", "*akefile", "*.for", "*.f77", "*.f", "*.F", "*.s",
     "*.pas", "*.java", "*.el", "*.lisp", "*.sh", "*.perl", "*.awk", "*.sno", "*.spt",
     "*.sed", "*.txt", "*.w", "*.qsc", "*.bwr", "*.upd", "*.html", "*.htm", "*.mss",
     "*.tex", "*.nr", "*.hex", "*.hqx", "*.TXT", "*read.me", "*READ.ME", ".*", "*/.*"},
};
// The rows must stay in the same order as those of txtp, because matchname indexes both tables
// with one system number. Entries not given are zero-filled, and that empty string is what ends a
// row for anymatch and initpat.
const char binp[NPATROWS][NBUILTINPATS][BUILTINPATLEN] = {
    {},   // row 0: none
    {"*.gz", "*.Z", "*.tgz", "*.gif", "*.tar", "*.zip", "*.o", "*.so", "*.a", "*.out",
     "*.exe", "*.jpg", "*.jpeg", "*.tif", "*.tiff", "*.pdf", "*.so.*", "*.class",
     "*.rpm", "*.bmp", "*.bz2", "*.BMP", "*.dll", "*.doc", "*.vxd", "*.dcx", "*.xl*",
     "*.lzh", "*.lhz", "*.au", "*.voc", "*.mpg", "*.mpeg", "[wq]uenzo", "*.ps"},
    {"*.exe", "*.zip", "*.obj", "*.com", "*.gif", "*.jpg", "*.wav", "*.ram", "*.class",
     "*.cla", "*.dll", "*.drv", "*.ocx", "*.vbx", "*.lib", "*.ico", "*.bmp", "*.tif",
     "*.tar", "*.gz", "*.tgz", "*.xl*", "*.doc", "*.vxd", "*.pdf", "*.lzh", "*.vxd",
     "*.snd", "*.au", "*.voc", "*.mpg", "*.mpeg", "*.ps"},
    {"*.exe", "*.obj", "*.bak", "*.bin", "*.adf", "*.stb", "*.mai", "*.sys", "*.dmp",
     "*.ps", "*.dat", "*.par"},
    {"*.exe", "*.zip", "*.obj", "*.com", "*.gif", "*.jpg", "*.wav", "*.ram", "*.class",
     "*.cla", "*.dll", "*.drv", "*.ocx", "*.vbx", "*.lib", "*.ico", "*.bmp", "*.tif",
     "*.tar", "*.gz", "*.tgz", "*.xl*", "*.doc", "*.vxd", "*.pdf", "*.ps", "*.lzh"},
    {"*.exe", "*.zip", "*.obj", "*.com", "*.gif", "*.jpg", "*.wav", "*.ram", "*.cla",
     "*.dll", "*.drv", "*.ocx", "*.vbx", "*.lib", "*.ico", "*.bmp", "*.tif", "*.tar",
     "*.gz", "*.tgz", "*.xl*", "*.doc", "*.vxd", "*.pdf", "*.ps", "*.lzh"},
    {"*.exe", "*.sav", "*.bin", "*.rim", "*.rel", "*.unv", "*.lib", "*.tap", "*.dvi",
     "*.ps"},
    {"*.exe", "*.sav", "*.bin", "*.rim", "*.rel", "*.unv", "*.lib", "*.tap", "*.dvi",
     "*.ps"},
    {"*.exe", "*.zip", "*.obj", "*.com", "*.gif", "*.jpg", "*.wav", "*.ram", "*.class",
     "*.cla", "*.dll", "*.drv", "*.ocx", "*.vbx", "*.lib", "*.ico", "*.bmp", "*.tif",
     "*.tar", "*.gz", "*.tgz", "*.xl*", "*.doc", "*.vxd", "*.pdf", "*.ps", "*.lzh",
     "*.pm"},
    {"*.ob", "*.pr", "*.dmp", "*.ps"},
    {"*.gz", "*.Z", "*.z", "*.tgz", "*.lhz", "*.tar", "*.zip", "*.ar", "*.zoo", "*.rpm",
     "*.lzh", "*.r", "*.l", "*.exe", "*.dll", "*.so.*", "*.class", "*.gif", "*.jpg",
     "*.jpeg", "*.tif", "*.tiff", "*.pdf", "*.ps", "*.bmp", "*.bz2", "*.BMP", "*.pcx"},
};

namespace {

constexpr int SCANBLK = 49152;   // bytes read at a time by the content scan

bool matches(const char *pattern, const char *name)
{
    // Both a mismatch and a negative result count as no match. Letter case follows the global
    // filecase setting, so the same pattern can accept different names under another setting.
    return qzmatch(pattern, name, filecase, QZM_DOTOK) > 0;
}

// The first pattern of a list (ending at its first empty entry) that the name matches.
template <typename List>
bool anymatch(const List &list, int n, const char *name)
{
    // An empty slot hides whatever follows it, so lists have to be filled without gaps. The limit
    // n covers a list that is full and has no empty slot to end it.
    for (int i = 0; i < n; i++) {
        const char *p = list[i];
        if (!p || !*p)
            break;
        if (matches(p, name))
            return true;
    }
    return false;
}

// Descriptor of a file the scan reads, closed on every way out.
struct scanfd {
    int fd;
    ~scanfd()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Counters of the content scan.
struct counts {
    // Runs on across blocks, so its lowest bit tells even from odd file positions whatever the
    // block lengths are.
    long n = 0;                  // bytes taken
    long even0 = 0, odd0 = 0;    // NULs at even and odd positions
    long run0 = 0, maxrun0 = 0;  // current and longest run of NULs
    // A NUL is counted in c0 and noniso as well as in even0 or odd0. Escape, Shift Out and Shift
    // In enter c0 but not noniso, since ISO 2022 text uses them.
    long c0 = 0, noniso = 0, c1 = 0, eight = 0, crlf = 0, lfnul = 0;
    bool ctrlz = false;          // a Ctrl-Z ended the text
    bool utf8 = true;
    // Kept between blocks, so a character split over two reads is still checked as one. Bytes
    // still owed when the scan stops do not clear utf8, which lets a scan limit fall inside a
    // character.
    int need = 0;                // UTF-8 continuation bytes expected

    // Counts one block; false once the longest NUL run passed 2 (nothing more counts).
    bool block(const unsigned char *b, long len)
    {
        for (long i = 0; i < len; i++, n++) {
            unsigned c = b[i];
            if (c == 0) {
                (n & 1 ? odd0 : even0)++;
                run0++;
            } else if (run0) {
                // A run is entered in maxrun0 when the first other byte follows it, so 41 00 00 00
                // 42 gives 3 at the 42 and stops the scan. A run that is still open at the end is
                // left in run0 for decide.
                if (run0 > maxrun0)
                    maxrun0 = run0;
                run0 = 0;
                if (maxrun0 > 2) {
                    // The early return skips the loop's own increment, so the byte that closed the
                    // run is added to n here.
                    n++;
                    return false;
                }
            }
            if (c < 0x20 && c != 9 && c != 10 && c != 12 && c != 13) {
                // Ctrl-Z never enters c0. It sets ctrlz only if no other control character came
                // before it, and decide then stops holding control characters against the file.
                if (c == 0x1A) {
                    if (eofmethod == 1 && c0 == 0)
                        ctrlz = true;
                } else {
                    c0++;
                    if (c != 27 && c != 14 && c != 15)
                        noniso++;
                }
            }
            // The test on i keeps the look back inside this block. A NUL before a line feed points
            // to two-byte characters: a big-endian line feed is 00 0A, and in little-endian text
            // the 00 belongs to the character before.
            if (c == 10 && i > 0) {
                if (b[i - 1] == 13)
                    crlf++;
                else if (b[i - 1] == 0)
                    lfnul++;
            }
            if (c >= 0x80) {
                eight++;
                if (c <= 0x9F)
                    c1++;
            }
            if (utf8) {
                if (need > 0) {
                    if ((c & 0xC0) == 0x80)
                        need--;
                    else
                        utf8 = false;
                } else if (c >= 0x80) {
                    if ((c & 0xE0) == 0xC0)
                        need = 1;
                    else if ((c & 0xF0) == 0xE0)
                        need = 2;
                    else if ((c & 0xF8) == 0xF0)
                        need = 3;
                    else
                        utf8 = false;
                }
            }
        }
        return true;
    }
};

// A printer-language signature at the start of the file.
bool printerfile(const unsigned char *b, long len)
{
    // At least nine bytes are needed, because the PDF test reads s[8]; s[9] has its own length
    // test. A file that starts with %PDF-1.4 and a carriage return passes with exactly nine.
    if (len <= 8)
        return false;
    const char *s = reinterpret_cast<const char *>(b);
    if (!memcmp(s, "%PDF-1.", 7) && s[7] >= '0' && s[7] <= '9' &&
        (s[8] == '\r' || (len > 9 && s[8] == ' ' && s[9] == '\r')))
        return true;
    return !memcmp(s, "%!PS-Ado", 8) || !memcmp(s, ") HP-PCL", 8) ||
           (s[0] == 27 && (s[1] == 'E' || s[1] == '%'));
}

// The decision from the counts (eof: the end of the file was reached).
int decide(const char *name, counts &k, bool eof, int &flag)
{
    long n = k.n;
    if (n == 0)
        return -1;
    // Enters a run of NULs that no other byte closed. If the scan stopped short of the end of the
    // file, the open run counts only when no earlier run was closed.
    if (k.run0 && (eof || k.maxrun0 == 0) && k.run0 > k.maxrun0)
        k.maxrun0 = k.run0;
    long zeros = k.even0 + k.odd0;
    // Dividing n first keeps the product small on long files, and n / 100 is at least 1 there. The
    // result is rough: 100 NULs in 250 bytes give 100 / 2, or 50.
    long zpct = n <= 100 ? zeros * 100 / n : zeros / (n / 100);
    // Integer division makes the threshold 0 below 4 bytes, or below 20 with eight-bit bytes. A
    // short file without NULs therefore meets the big-endian test as well, and the last return of
    // that branch sorts it out.
    long t = k.eight ? n / 20 : n / 4;
    if (k.maxrun0 > 2)
        return 5;
    // Plain ASCII leaves utf8 true too, so eight has to be tested with it. A NUL among valid UTF-8
    // makes the file binary.
    if (k.eight && k.utf8)
        return zeros ? 5 : 2;
    // ASCII characters in two-byte big-endian form have their NULs at even positions: 200 such
    // bytes give even0 = 100, odd0 = 0 and t = 50. The second form tolerates some NULs on the
    // other side if NULs are frequent and line feeds follow NULs.
    bool be = (k.even0 >= t && k.odd0 == 0) ||
              (k.even0 / (k.odd0 + 1) > 6 && zpct > 20 && k.crlf == 0 && k.lfnul > 1);
    bool le = !be && ((k.odd0 >= t && k.even0 == 0) ||
                      (k.odd0 / (k.even0 + 1) > 6 && zpct > 20 && k.crlf == 0 && k.lfnul > 1));
    if (be || le) {
        flag = be ? 0 : 1;
        if (k.eight) {
            // Compressed data has about as many high bytes as low ones, so NULs in a pattern do
            // not outweigh such a share together with a compressed file's name.
            long p8 = k.eight * 100 / n;
            if (p8 >= 41 && p8 <= 59 && k.c1 * 100 / (k.c0 + 1) > 60 &&
                qzmatch("{*.Z,*.gz,*.zip,*.ZIP}", name, 1, QZM_DOTOK) > 0)
                return 5;
        }
        if (n > 99)
            return 3;
        if (k.even0 && k.odd0)
            return 5;
        if (k.even0 || k.odd0)
            return 3;
        // Reached by files under 100 bytes without a NUL, such as the three bytes abc, which met
        // the test through a zero threshold.
        return k.eight ? 1 : 0;
    }
    flag = -1;
    if (!k.eight) {
        if (k.c0 == 0)
            return 0;
        // A single NUL in 1000 bytes of ASCII ends here: it is below the threshold of 250 but adds
        // 1 to noniso, so the answer is 5.
        return (k.noniso && !k.ctrlz) ? 5 : 0;
    }
    if (k.noniso == 0 || k.ctrlz) {
        // For eight-bit text the flag says whether bytes from 0x80 to 0x9F occur, not the byte
        // order.
        flag = k.c1 ? 1 : 0;
        return 1;
    }
    return 5;
}

} // namespace

int matchname(const char *filename, int local, int os)
{
    // Returns 0 for a text name, 1 for a binary one, -2 if both lists match, and -1 if neither
    // does or patterns are off. os is ignored for local names and must be a valid row otherwise.
    if (!patterns || !filename || !*filename)
        return -1;
    if (!local && (os < 0 || os >= NPATROWS))
        return -1;
    char buf[QZ_MAXPATH + 1];
    const char *name = filename;
    if (matches("*.~[1-9]*~", filename)) {
        qzstrncpy(buf, filename, sizeof buf);
        // Cuts a backup suffix so that the real extension is compared: notes.txt.~12~ has 14
        // characters, the search starts at index 11, finds the tilde at 10 after the dot at 9, and
        // leaves notes.txt.
        for (int i = static_cast<int>(strlen(buf)) - 3; i >= 5; i--)
            if (buf[i] == '~' && buf[i - 1] == '.') {
                buf[i - 1] = '\0';
                break;
            }
        char *stripped = nullptr;
        zstrip(buf, &stripped);
        if (stripped && stripped != buf)
            qzstrncpy(buf, stripped, sizeof buf);
        name = buf;
    }
    bool text = local ? anymatch(txtpatterns, NPATTERNS, name) : anymatch(txtp[os], NBUILTINPATS, name);
    bool bin = local ? anymatch(binpatterns, NPATTERNS, name) : anymatch(binp[os], NBUILTINPATS, name);
    if (text && bin)
        return -2;
    return text ? 0 : bin ? 1 : -1;
}

int scanfile(const char *name, int *flag, int nscan)
{
    // In these modes the data does not come from a named file, so there is nothing to open.
    if (pipesend || calibrate || sndarray)
        return -1;
    if (!filepeek) {
        int k = matchname(name, 1, 0);
        return k == 0 ? 4 : k == 1 ? 5 : -1;
    }
    if (!name || !*name || !zinroot(name))
        return -1;
    // Only a regular file can be read twice: a look into a pipe or a device would take
    // the bytes its reader is to get (and opening a pipe waits for its writer).
    struct stat st;
    if (stat(name, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    scanfd f{open(name, O_RDONLY)};
    if (f.fd < 0)
        return -1;
    // Static because of its size, so two scans must not run at the same time.
    static unsigned char buf[SCANBLK];
    counts k;
    long total = 0;
    bool eof = false, firstblk = true;
    int order = -1;
    for (;;) {
        long want = SCANBLK;
        // A negative nscan reads the whole file. A limit of 0 reads nothing, which decide answers
        // with -1.
        if (nscan >= 0 && nscan - total < want)
            want = nscan - total;
        if (want <= 0)
            break;
        ssize_t got;
        do {
            got = read(f.fd, buf, static_cast<size_t>(want));
        } while (got < 0 && errno == EINTR);
        // A read error ends the scan like the end of the file, and the verdict rests on the bytes
        // read so far.
        if (got <= 0) {
            eof = true;
            break;
        }
        total += got;
        if (firstblk) {
            firstblk = false;
            if (printerfile(buf, got)) {
                // The verdict stays undecided, but the global mode is switched to binary;
                // fileselect relies on this when it gets a negative result.
                binary = 1;
                return -1;
            }
            // A byte order mark settles the matter without counting: FE FF gives order 0,
            // big-endian, and FF FE gives order 1, little-endian.
            if (got >= 2 && buf[0] == 0xFE && buf[1] == 0xFF)
                order = 0;
            else if (got >= 2 && buf[0] == 0xFF && buf[1] == 0xFE)
                order = 1;
            if (order >= 0) {
                if (flag)
                    *flag = order;
                return 3;
            }
            if (got >= 3 && buf[0] == 0xEF && buf[1] == 0xBB && buf[2] == 0xBF) {
                if (flag)
                    *flag = -1;
                return 2;
            }
        }
        if (!k.block(buf, got))
            break;
    }
    int v = -1;
    int r = decide(name, k, eof, v);
    // The caller's flag is left alone when there is no verdict.
    if (flag && r >= 0)
        *flag = v;
    return r;
}

int fileselect(const char *f, const char *sa, const char *sb, const char *sna, const char *snb,
               int64_t minsiz, int64_t maxsiz, int nbu, int nxlist, char **xlist)
{
    // Returns 1 to take the file and 0 to skip it.
    if (!f)
        return 0;
    if (nolinks && (zgetfs(f) < 0 || zgfs_link))
        return 0;
    auto given = [](const char *s) { return s && *s; };
    if (given(sa) || given(sb) || given(sna) || given(snb)) {
        const char *d = zfcdat(f);
        // The limits are compared as text, which works because dates have a fixed width of 17 with
        // the larger units first. A file without such a date is taken at once.
        if (!d || strlen(d) != 17)
            return 1;
        // sa and sb exclude a file dated exactly at the limit, while sna and snb include it.
        if ((given(sa) && strcmp(d, sa) <= 0) || (given(sb) && strcmp(d, sb) >= 0) ||
            (given(sna) && strcmp(d, sna) > 0) || (given(snb) && strcmp(d, snb) < 0))
            return 0;
    }
    if (minsiz >= 0 || maxsiz >= 0) {
        int64_t z = zchki(f);
        if (z < 0)
            return 1;
        // minsiz is the size a file must stay below and maxsiz the size it must exceed; a negative
        // value turns the test off. With minsiz 1000 and maxsiz 100, files of 101 to 999 bytes
        // pass.
        if ((minsiz >= 0 && z >= minsiz) || (maxsiz >= 0 && z <= maxsiz))
            return 0;
    }
    if (nbu && matches("*.~[0-9]*~", f))
        return 0;
    if (xlist && anymatch(xlist, nxlist, f))
        return 0;
    if (xfiletype == 0 || xfiletype == 1) {
        int k = scanfile(f, nullptr, nscanfile);
        // Without a verdict the current transfer mode decides, which is binary after scanfile has
        // met a printer file. The text verdicts 0 to 4 all become 0.
        int kind = k < 0 ? (binary ? 1 : 0) : (k == 5 ? 1 : 0);
        if (kind != xfiletype)
            return 0;
    }
    return 1;
}

void initpat()
{
    // Every slot is cleared first, because a longer earlier list would otherwise continue behind
    // the last built-in pattern.
    for (int i = 0; i < NPATTERNS; i++) {
        makestr(&txtpatterns[i], nullptr);
        makestr(&binpatterns[i], nullptr);
    }
    for (int i = 0; i < NBUILTINPATS && txtp[1][i][0]; i++)
        makestr(&txtpatterns[i], txtp[1][i]);
    for (int i = 0; i < NBUILTINPATS && binp[1][i][0]; i++)
        makestr(&binpatterns[i], binp[1][i]);
}
