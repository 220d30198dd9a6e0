// The commands typed after the escape character in a terminal session: back to the
// prompt, breaks, Telnet signals, hang-up, status, a shell, and a byte by its code.
#include "conn/terminal.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/shell.h"
#include <cstdio>
#include <cstring>

namespace {

constexpr int ECBUFL = 9;   // the backslash and at most 8 more characters
char ecbuf[ECBUFL + 1];
char *ecbp;

// Kinds of menu line: 0 always, 1 serial lines, 2 network but not Telnet, 4 Telnet.
struct helpline {
    int kind;
    const char *text;
};
constexpr helpline hlpmsg[] = {
    {0, "  ? or H for this message"},
    {0, "  0 (zero) to send the NUL (0) character"},
    {1, "  B to send a BREAK signal (0.275sec)"},
    {2, "  B to send a network BREAK"},
    {4, "  B to send a Telnet BREAK"},
    {1, "  L to send a Long BREAK (1.5sec)"},
    {2, "  I to send a network interrupt packet"},
    {4, "  I to send a Telnet Interrupt request"},
    {4, "  A to send Telnet Are-You-There?"},
    {0, "  U to hangup and close the connection"},
    {0, "  Q to hangup and quit Quenzo"},
    {0, "  S for status"},
    {0, "  ! to push to local shell"},
    {0, "  Z to suspend"},
    {0, "  \\ backslash code:"},
    {0, "    \\nnn  decimal character code"},
    {0, "    \\Onnn octal character code"},
    {0, "    \\Xhh  hexadecimal character code;"},
    {0, "    terminate with Carriage Return."},
    {0, "  Type the escape character again to send the escape character itself,"},
    {0, "  or press the space-bar to resume the CONNECT session."},
};

constexpr const char *DASHES = "----------------------------------------------------";

void bell() { conoc(7); }

void sendpar(int c) { ttoc((char)dopar(c)); }

void telnetcmd(int cmd)
{
    if (!telnetline()) {
        bell();
        return;
    }
    unsigned char b[2] = {255, (unsigned char)cmd};
    ttol(b, 2);
}

void showline(const char *s) { qzxprintf("%s\r\n", s); }

// The status display of escape S.
void status()
{
    qzxprintf("\r\n");
    showline(DASHES);
    if (network && ttpipe)
        qzxprintf(" Pipe: \"%s\"\r\n", ttname);
    else if (network && ttpty)
        qzxprintf(" Pty: \"%s\"\r\n", ttname);
    else
        qzxprintf(" %s: %s\r\n", network ? "Host" : "Device", ttname);
    if (!network && speed > 0)
        qzxprintf("Speed %ld\r\n", speed);
    qzxprintf(" Terminal echo: %s\r\n", duplex ? "local" : "remote");
    qzxprintf(" Terminal bytesize: %d\r\n", cmask == 127 ? 7 : 8);
    qzxprintf(" Command bytesize: %d\r\n", cmdmsk == 127 ? 7 : 8);
    if (hwparity)
        qzxprintf(" Parity[hardware]: %s\r\n", parnam(hwparity));
    else
        qzxprintf(" Parity: %s\r\n", parnam(parity));
    qzxprintf(" Autodownload: %s\r\n", autodl ? "on" : "off");
    qzxprintf(" Session log: %s\r\n", seslog && sesfil ? sesfil : "(none)");
    if (!network)
        shomdm();
    long e = dologshow(0);
    if (cx_active && e >= 0)
        qzxprintf(" Elapsed time: %s\r\n", hhmmss((int)e));
    showline(DASHES);
}

// A backslash code collected from the keyboard up to CR or LF, then sent.
void backslash()
{
    ecbp = ecbuf;
    *ecbp++ = '\\';
    bool over = false;
    for (;;) {
        int c = kbget();
        if (c < 0)
            return;
        c &= cmdmsk;
        if (c == 13 || c == 10)
            break;
        // characters past the eighth are not kept: the code is then invalid
        if (ecbp - ecbuf < ECBUFL)
            *ecbp++ = (char)c;
        else
            over = true;
    }
    *ecbp = '\0';
    char *p = ecbuf;
    int x = over ? -1 : xxesc(&p);
    if (x >= 0 && x <= 255 && *p == '\0')
        sendpar(x);
    else
        bell();
}

} // namespace

int hconne()
{
    int kind = !network ? 1 : telnetline() ? 4 : 2;
    qzxprintf("\r\n%s\r\n", DASHES);
    showline("Press:");
    qzxprintf("  C to return to %s\r\n", *qzmyhost() ? qzmyhost() : "the C-Quenzo prompt");
    for (const auto &h : hlpmsg)
        if (h.kind == 0 || h.kind == kind)
            showline(h.text);
    qzxprintf("Press a key>");
    std::fflush(stdout);
    int c = kbget();
    c = c < 0 ? ' ' : c & 0x7f;
    if (c != '\\')
        qzxprintf("\r\n");
    showline(DASHES);
    std::fflush(stdout);
    return c;
}

void doesc(int c)
{
    for (;;) {
        if (c == escape) {
            sendpar(c);
            return;
        }
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        switch (c) {
        case 'a': case 1:
            telnetcmd(246);
            return;
        case 'b': case 2:
            learnchar(-7);
            ttsndb();
            return;
        case 'c': case 3:
            cx_status = CSX_ESCAPE;
            active = 0;
            qzxprintf("\r\n");
            return;
        case 'i': case 9:
            telnetcmd(244);
            return;
        case 'z': case 26:
            if (nopush) {
                bell();
                return;
            }
            conres();
            stptrap(0);
            conbin((char)escape);
            return;
        case ' ':
            return;
        case '!': case '@':
            if (nopush) {
                bell();
                return;
            }
            conres();
            zshcmd("");
            if (conbin((char)escape) < 0) {
                cx_status = CSX_SETUP;
                qzxprintf("Error resuming CONNECT session\n");
                active = 0;
            }
            return;
        case '0':
            sendpar(0);
            return;
        case '?': case 'h':
            c = hconne();
            continue;
        case '\\':
            backslash();
            return;
        case 'l':
            learnchar(-8);
            ttsndlb();
            return;
        case 'q':
            cx_status = CSX_USERDISC;
            dohangup = 2;
            quitnow = 1;
            active = 0;
            qzxprintf("\r\n");
            return;
        case 's':
            status();
            return;
        case 'u':
            cx_status = CSX_USERDISC;
            dohangup = 2;
            active = 0;
            qzxprintf("\r\nHanging up ");
            return;
        default:
            bell();
            return;
        }
    }
}
