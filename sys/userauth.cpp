// Service-mode user verification: whether a name may log in, the password check
// through the system's crypt, and turning the process into that user (groups, root
// and working directory, user id, environment, wtmp and the session record); and the
// program's syslog connection.
#include "sys/auth.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/sysinit.h"

#include <cerrno>
#include <cstdarg>
#include <crypt.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <shadow.h>
#include <string>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>
#include <utmpx.h>

// Verifies a login in two steps and then gives the process that user's identity. zvuser vets the
// name and leaves a private copy of the password entry in pw, with askpasswd and guest set; zvpass
// needs that state, checks the password against the stored hash, and changes groups, directory or
// root, and user id in that order. A step that fails there goes through becomeuser to zvlogout,
// which drops the entry and clears the login flags. Syslog records are written only once zsyslog
// has opened the connection.
int qzxlogging = 0;
int logged_in = 0;
// Set by zvuser when it accepts a name and cleared by zvpass before the password is examined, so
// one accepted name allows one password check.
int askpasswd = 0;
int guest = 0;
char zvuname[ZVUNAMEL] = "";
char zvhome[QZ_MAXPATH + 1] = "";
char guestpass[GUESTPASSL] = "";
// Octal: takes write from the group and everything from others, so a file created with 0666 ends
// up 0640.
int defumask = 027;

static struct passwd *pw = nullptr;   // private copy of the accepted user's entry
static std::string pwstore;          // the texts it points into
static char wtmpline[32] = "";
// Kept open after the first record, so the logout record can still be written when chroot has
// hidden the path and setuid has given up the right to open it.
static int wtmpfd = -1;

static const char *hostname() { return clienthost[0] ? clienthost : "(unknown host)"; }

// Wipes the texts before releasing them, since they include the password field. Pointers taken
// from pw are dead afterwards.
static void dropentry()
{
    if (pw) {
        explicit_bzero(pwstore.data(), pwstore.size());
        pwstore.clear();
        delete pw;
        pw = nullptr;
    }
}

// The copy belongs to the caller, to be released with free; null gives an empty string, and
// running out of memory ends the program.
char *sgetsave(const char *s)
{
    char *p = strdup(s ? s : "");
    if (!p) {
        qzxprintf("?Local resource failure: malloc\n");
        std::exit(1);
    }
    return p;
}

// The result stays owned here and lasts until the next call or dropentry. An unknown name also
// discards the previous entry.
struct passwd *sgetpwnam(const char *name)
{
    // Looked up before the old entry is dropped, so name may itself point into that entry.
    struct passwd *p = name ? getpwnam(name) : nullptr;
    dropentry();
    if (!p)
        return nullptr;
    // One buffer for the five texts, so that the copy outlives the next getpwnam.
    const char *texts[5] = {p->pw_name, p->pw_passwd, p->pw_gecos, p->pw_dir, p->pw_shell};
    // Offsets, not pointers, because pwstore may move as it grows. With name "bob" and password
    // "x" the first three texts start at 0, 4 and 6.
    size_t at[5];
    for (int i = 0; i < 5; i++) {
        at[i] = pwstore.size();
        pwstore += texts[i] ? texts[i] : "";
        pwstore += '\0';
    }
    // Copies the numeric ids; the text pointers still lead into getpwnam's storage until they are
    // redirected below.
    pw = new struct passwd(*p);
    char *base = pwstore.data();
    pw->pw_name = base + at[0];
    pw->pw_passwd = base + at[1];
    pw->pw_gecos = base + at[2];
    pw->pw_dir = base + at[3];
    pw->pw_shell = base + at[4];
    return pw;
}

void qzsyslog(int type, int ok, const char *s1, const char *s2, const char *s3)
{
    if (!qzxlogging)
        return;
    // Type 9 is logged as debug whatever ok says; for other types ok picks between info and error.
    int pri = type == 9 ? LOG_DEBUG : ok ? LOG_INFO : LOG_ERR;
    syslog(pri, "%s: %s %s", s1 ? s1 : "", s2 ? s2 : "", s3 ? s3 : "");
}

void zsyslog()
{
    if (qzxsyslog && !qzxlogging) {
        openlog(inserver ? "iqsd" : "cquenzo", LOG_PID, LOG_DAEMON);
        qzxlogging = 1;
    }
}

// A LOG_INFO record of the login dialogue, when the syslog level asks for records.
[[gnu::format(printf, 1, 2)]] static void loginrec(const char *fmt, ...)
{
    if (!qzxsyslog || !qzxlogging)
        return;
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // Passed through "%s" because the text holds names and passwords typed by the client, whose
    // percent signs must not be read as formats.
    syslog(LOG_INFO, "%s", buf);
}

// Returns 1 when the name is refused. An empty name is refused, while a list that cannot be opened
// refuses nobody.
int checkuser(const char *name)
{
    if (!name || !*name)
        return 1;
    FILE *f = std::fopen(userfile && *userfile ? userfile : "/etc/ftpusers", "r");
    if (!f)
        return 0;
    char line[258];
    size_t n = std::strlen(name);
    int refused = 0;
    while (std::fgets(line, sizeof line, f)) {
        // Skips lines starting with a byte below 36: '#' is 35, a space 32 and a newline 10, so
        // comments and blank lines drop out. The cast keeps bytes above 127 from counting as
        // negative.
        if ((unsigned char)line[0] < 36)
            continue;
        if (!std::strncmp(line, name, n)) {
            refused = 1;
            break;
        }
    }
    std::fclose(f);
    return refused;
}

// Whether the shell is one of the system's valid login shells.
static bool validshell(const char *shell)
{
    bool ok = false;
    setusershell();
    for (char *s; (s = getusershell()) != nullptr;)
        if (!std::strcmp(s, shell)) {
            ok = true;
            break;
        }
    endusershell();
    return ok;
}

int zvuser(const char *name)
{
    if (!name)
        name = "";
    zvuname[0] = '\0';
    if (logged_in)
        return 0;
    loginrec("login: user %s", name);
    guest = askpasswd = 0;
    if (!std::strcmp(name, "ftp") || !std::strcmp(name, "anonymous")) {
        if (!qzxanon) {
            loginrec("login: anonymous login not allowed: %s", hostname());
            return 0;
        }
        // Listing either name shuts out guests, whichever of the two was typed.
        if (checkuser("ftp") || checkuser("anonymous")) {
            loginrec("login: anonymous login forbidden by ftpusers file: %s", hostname());
            return 0;
        }
        if (!sgetpwnam("ftp")) {
            loginrec("login: anonymous getpwnam(ftp) failed: %s", hostname());
            return 0;
        }
        guest = askpasswd = 1;
        qzstrncpy(zvuname, "anonymous", sizeof zvuname);
        return 1;
    }
    if (!sgetpwnam(name)) {
        loginrec("login: getpwnam(%s) failed: %s", name, hostname());
        return 0;
    }
    // An empty shell field means /bin/sh by convention, and that must then be in the list of valid
    // shells too.
    const char *shell = pw->pw_shell && *pw->pw_shell ? pw->pw_shell : "/bin/sh";
    if (!validshell(shell)) {
        loginrec("login: invalid shell %s for %s %s", shell, name, hostname());
        dropentry();
        return 0;
    }
    if (checkuser(name)) {
        loginrec("login: %s login forbidden by ftpusers file: %s", name, hostname());
        dropentry();
        return 0;
    }
    askpasswd = 1;
    qzstrncpy(zvuname, name, sizeof zvuname);
    return 1;
}

// The stored hash of the accepted user: from the shadow file when the password entry
// only points there.
static std::string storedhash()
{
    std::string h = pw->pw_passwd ? pw->pw_passwd : "";
    if (h == "x" || h == "*" || h.empty()) {
        if (struct spwd *sp = getspnam(pw->pw_name))
            h = sp->sp_pwdp ? sp->sp_pwdp : "";
    }
    return h;
}

// Compares two texts in time that depends only on their lengths.
static bool sameconst(const char *a, const char *b)
{
    size_t na = std::strlen(a), nb = std::strlen(b);
    unsigned char d = na != nb;
    // Differences are gathered in d without leaving the loop early, so the time does not show
    // where the first mismatch lies.
    for (size_t i = 0; i < na && i < nb; i++)
        d |= (unsigned char)(a[i] ^ b[i]);
    return d == 0;
}

static bool checkpass(const char *password)
{
    std::string hash = storedhash();
    bool ok = false;
    // A hash that is not a crypt text ("!", "*", "!!" locked accounts) never matches.
    if (hash.size() > 1 && hash[0] != '!' && hash[0] != '*') {
        struct crypt_data cd {};
        // The stored hash doubles as the setting: crypt_r reads method and salt from it, so the
        // right password reproduces the whole text. A failure gives null or a text starting with
        // '*'.
        const char *c = crypt_r(password, hash.c_str(), &cd);
        ok = c && c[0] != '*' && sameconst(c, hash.c_str());
        explicit_bzero(&cd, sizeof cd);
    }
    explicit_bzero(hash.data(), hash.size());
    return ok;
}

// A non-empty user writes a login record, an empty one the matching logout record. If the file
// cannot be opened, qzxwtmp is cleared and later calls do nothing.
void logwtmp(const char *line, const char *user, const char *host)
{
    if (!qzxwtmp)
        return;
    if (wtmpfd < 0) {
        const char *f = wtmpfile && *wtmpfile ? wtmpfile : "/var/log/wtmp";
        wtmpfd = open(f, O_WRONLY | O_APPEND | O_CLOEXEC);
        if (wtmpfd < 0) {
            qzxwtmp = 0;
            return;
        }
    }
    struct stat st;
    if (fstat(wtmpfd, &st) < 0)
        return;
    struct utmpx ut {};
    ut.ut_type = user && *user ? USER_PROCESS : DEAD_PROCESS;
    ut.ut_pid = getpid();
    qzstrncpy(ut.ut_line, line ? line : "", sizeof ut.ut_line);
    qzstrncpy(ut.ut_user, user ? user : "", sizeof ut.ut_user);
    qzstrncpy(ut.ut_host, host ? host : "", sizeof ut.ut_host);
    ut.ut_tv.tv_sec = (int32_t)time(nullptr);
    // A partly written record is cut off again at the size noted before the write, since readers
    // of the file expect whole records of fixed size.
    if (write(wtmpfd, &ut, sizeof ut) != (ssize_t)sizeof ut)
        (void)!ftruncate(wtmpfd, st.st_size);
}

int zvlogout()
{
    if (qzxsyslog > 0 && qzxlogging)
        qzsyslog(1, 1, "logout", uidget(), clienthost);
    // Must run before logged_in is cleared; the line name set at login pairs this record with the
    // earlier one.
    if (logged_in)
        logwtmp(wtmpline, "", "");
    dropentry();
    logged_in = guest = isguest = 0;
    return 0;
}

// The process becomes the user: a failure leaves nobody logged in.
static int becomeuser()
{
    zvuname[0] = '\0';
    zvlogout();
    return 0;
}

int zvpass(const char *password)
{
    if (logged_in || !askpasswd)
        return 0;
    if (!password)
        password = "";
    askpasswd = 0;
    if (!pw) {
        zvuname[0] = '\0';
        return 0;
    }
    if (!guest) {
        if (!checkpass(password)) {
            dropentry();
            zvuname[0] = '\0';
            return 0;
        }
    } else if (!*password) {
        loginrec("login: anonymous guests must specify a password");
        return 0;
    }
    // Groups are set while the process still has the privilege for it; after setuid to an ordinary
    // user these calls would fail.
    if (setgid(pw->pw_gid) < 0 || initgroups(pw->pw_name, pw->pw_gid) < 0)
        return becomeuser();
    logged_in = 1;
    if (qzxwtmp) {
        // Only the low 16 bits of the process id are kept: 70000 is 0x11170 and gives "iqs_1170".
        snprintf(wtmpline, sizeof wtmpline, "iqs_%04x", (unsigned)getpid() & 0xffff);
        logwtmp(wtmpline, pw->pw_name, hostname());
    }
    // The name start-up left to be looked up is this process's, found before the
    // new root and user would answer for it.
    (void)uidget();
    std::string root;
    if (guest) {
        // Without a configured root, guests are confined to the home directory of the ftp entry.
        if (!anonroot || !*anonroot)
            makestr(&anonroot, pw->pw_dir);
        root = anonroot ? anonroot : "";
        // chroot does not move the working directory, so without chdir relative paths would still
        // start outside the new root.
        if (root.empty() || chroot(root.c_str()) < 0 || chdir("/") < 0)
            return becomeuser();
    } else if (chdir(pw->pw_dir) < 0) {
        return becomeuser();
    }
    // Comes after chroot, which needs the privilege given up here.
    if (setuid(pw->pw_uid) < 0)
        return becomeuser();
    const char *home;
    if (guest) {
        isguest = 1;
        fncact = 0;
        // The prefix is 10 characters, so the cut at 245 keeps the text within 255 plus its NUL.
        snprintf(guestpass, sizeof guestpass, "anonymous:%.245s", password);
        home = "/";
        qzxprintf("Anonymous login.\r\n");
        loginrec("login: anonymous %s %s", hostname(), password);
    } else {
        isguest = 0;
        home = pw->pw_dir;
        qzstrncpy(guestpass, zvuname, sizeof guestpass);
        qzxprintf("User %s logged in.\r\n", pw->pw_name);
        loginrec("login: %s %s", pw->pw_name, hostname());
    }
    qzstrncpy(zvhome, home, sizeof zvhome);
    setenv("USER", zvuname, 1);
    setenv("LOGNAME", zvuname, 1);
    setenv("HOME", zvhome, 1);
    // Replaces the name in uidget's buffer, so the logout record names the logged-in user.
    qzstrncpy(uidget(), zvuname, UIDBUFLEN);
    umask((mode_t)defumask);
    if (iqdbopen) {
        char cwd[QZ_MAXPATH + 1];
        // Inside the new root getcwd would report just "/", so a guest's session is recorded with
        // the root's outside path.
        const char *dir = guest ? root.c_str() : getcwd(cwd, sizeof cwd) ? cwd : zvhome;
        slotlogin(!guest, guest ? guestpass : zvuname, dir);
    }
    return 1;
}
