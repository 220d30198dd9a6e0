// Telnet subnegotiation collection and trace: reading a subnegotiation body into a
// bounded buffer (whatever the peer sends), undoing IAC doubling, naming what it says
// for the trace, hex dumps, and showing traces only while the screen is free.
#include "net/telnet.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "settings/set.h"
#include "sys/console.h"

#include <cctype>
#include <cstdio>
#include <cstring>

unsigned char sb[TN_SBL];
unsigned char sb_out[TN_SBL];
char tn_msg[TN_MSGL], tn_msg_out[TN_MSGL], hexbuf[TN_MSGL];

int tn_debug(const char *s)
{
    if (!(tn_deb || debses) || !s)
        return 0;
    debug(F111, "tn_debug", s, what);
    // Never over a file-transfer display: only idle, CONNECT, at the prompt or dialing.
    if (what == 0 || what == 16 || what == 32 || what == 64)
        conoll(s);
    return 1;
}

int tn_hex(char *buf, int buflen, const unsigned char *data, int datalen)
{
    if (!buf || buflen <= 0 || !data || datalen <= 0)
        return 0;
    int len = (int)strnlen(buf, (size_t)buflen);
    auto put = [&](const char *s) {
        int n = std::snprintf(buf + len, (size_t)(buflen - len), "%s", s);
        if (n > 0)
            len = len + n < buflen ? len + n : buflen - 1;
    };
    for (int g = 0; g < datalen && len < buflen - 1; g += 16) {
        put("\r\n  ");
        char col[8];
        for (int i = 0; i < 16; i++) {
            if (i == 8)
                put("| ");
            if (g + i < datalen) {
                std::snprintf(col, sizeof col, "%02x ", data[g + i]);
                put(col);
            } else {
                put("   ");
            }
        }
        put(" ");
        for (int i = 0; i < 16 && g + i < datalen; i++) {
            if (i == 8)
                put(" ");
            char ch[2] = {isprint(data[g + i]) ? (char)data[g + i] : '.', '\0'};
            put(ch);
        }
    }
    put("\r\n  ");
    return len;
}

// ---- Names for the trace --------------------------------------------------------------
static const char *const authtypes[] = {
    "NULL", "KERBEROS_V4", "KERBEROS_V5", "SPX", "MINK", "SRP", "RSA", "SSL", "IANA_8",
    "IANA_9", "LOKI", "SSA", "KEA_SJ", "KEA_SJ_INTEG", "DSS", "NTLM", "GSSAPI-KRB5", nullptr};
static const char *const enctypes[] = {
    "ANY", "DES_CFB64", "DES_OFB64", "DES3_CFB64", "DES3_OFB64", "UNKNOWN-5", "UNKNOWN-6",
    "UNKNOWN-7", "CAST5_40_CFB64", "CAST5_40_OFB64", "CAST128_CFB64", "CAST128_OFB64", nullptr};

static const char *authtype(int t) { return t >= 0 && t <= 16 ? authtypes[t] : "UNKNOWN"; }
static const char *enctype(int t) { return t >= 0 && t <= 11 ? enctypes[t] : "UNKNOWN"; }

// The name of an authentication modifier, built from its bits.
static const char *authmod(int m, char *buf, size_t n)
{
    if (m < 0 || m > 31)
        return "UNKNOWN";
    std::snprintf(buf, n, "%s|%s", (m & 1) ? "SERVER_TO_CLIENT" : "CLIENT_TO_SERVER",
                  (m & 2) ? "MUTUAL" : "ONE_WAY");
    size_t l = strnlen(buf, n);
    const char *enc = (m & 20) == 4 ? "ENCRYPT_USING_TELOPT" : (m & 20) == 16 ? "ENCRYPT_AFTER_EXCHANGE"
                      : (m & 20) == 20 ? "ENCRYPT_START_TLS" : nullptr;
    if (enc)
        std::snprintf(buf + l, n - l, "|%s", enc), l = strnlen(buf, n);
    if (m & 8)
        std::snprintf(buf + l, n - l, "|CRED_FWD");
    return buf;
}

static const char *subname(int opt, int c)
{
    static const char *const lflow[] = {"OFF", "ON", "RESTART-ANY", "RESTART-XON"};
    static const char *const fwdx[] = {"SCREEN", "OPEN", "CLOSE", "DATA", "OPTIONS", "OPTION_DATA",
                                       "XOFF", "XON"};
    static const char *const iqs[] = {"START", "STOP", "REQ-START", "REQ-STOP", "SOP", "UNKNOWN",
                                      "UNKNOWN", "UNKNOWN", "RESP-START", "RESP-STOP"};
    static const char *const cpc[] = {"SIGNATURE", "SET-BAUDRATE", "SET-DATASIZE", "SET-PARITY",
                                      "SET-STOPSIZE", "SET-CONTROL", "NOTIFY-LINESTATE",
                                      "NOTIFY-MODEMSTATE", "FLOWCONTROL-SUSPEND",
                                      "FLOWCONTROL-RESUME", "SET-LINESTATE-MASK",
                                      "SET-MODEMSTATE-MASK", "PURGE-DATA"};
    static const char *const cps[] = {"S_SIGNATURE", "S_SET-BAUDRATE", "S_SET-DATASIZE",
                                      "S_SET-PARITY", "S_SET-STOPSIZE", "S_SET-CONTROL",
                                      "S_NOTIFY-LINESTATE", "S_NOTIFY-MODEMSTATE",
                                      "S_FLOWCONTROL-SUSPEND", "S_FLOWCONTROL-RESUME",
                                      "S_SET-LINESTATE-MASK", "S_SET-MODEMSTATE-MASK",
                                      "S_PURGE-DATA"};
    static const char *const enc[] = {"IS", "SUPPORT", "REPLY", "START", "END", "REQUEST-START",
                                      "REQUEST-END", "ENC-KEYID", "DEC-KEYID"};
    switch (opt) {
    case 33: return c < 4 ? lflow[c] : "UNKNOWN";
    case 49: return c < 8 ? fwdx[c] : "UNKNOWN";
    case TELOPT_QUENZO: return c < 10 ? iqs[c] : "UNKNOWN";
    case 44:
        if (c < 13)
            return cpc[c];
        return c >= 100 && c <= 112 ? cps[c - 100] : "UNKNOWN";
    case 38: return c < 9 ? enc[c] : "UNKNOWN";
    case 46:
        if (c == 1)
            return "FOLLOWS";
        [[fallthrough]];
    default:
        if (c == 0)
            return "IS";
        if (c == 1)
            return "SEND";
        return c == 2 && opt == 39 ? "INFO" : "UNKNOWN";
    }
}

// Fills words with the names of the leading bytes of a body of n data bytes; the count
// of bytes they cover.
static int name_words(int opt, const unsigned char *d, int n, const char *words[16],
                      char modbuf[2][96])
{
    for (int i = 0; i < 16; i++)
        words[i] = "";
    if (opt == 31 || n < 1)
        return 0;
    words[0] = subname(opt, d[0]);
    if (opt == 38 && (d[0] == 0 || d[0] == 2)) {
        static const char *const fb[] = {"", "FB64_IV", "FB64_IV_OK", "FB64_IV_BAD",
                                         "FB64_CHALLENGE", "FB64_RESPONSE"};
        if (n < 2)
            return 1;
        words[1] = enctype(d[1]);
        if (n < 3)
            return 2;
        words[2] = d[2] >= 1 && d[2] <= 5 ? fb[d[2]] : "";
        return 3;
    }
    if (opt == 38 && d[0] == 1) {
        int k = 1;
        while (k < n && k < 16) {
            words[k] = enctype(d[k]);
            k++;
        }
        return k;
    }
    if (opt == 37) {
        if (d[0] == 3) {
            words[0] = "NAME";
            return 1;
        }
        if (d[0] == 1) {
            words[0] = "SEND";
            return 1;   // the offered pairs follow in the dump
        }
        if (d[0] == 0 || d[0] == 2) {
            words[0] = d[0] == 0 ? "IS" : "REPLY";
            if (n < 2)
                return 1;
            words[1] = authtype(d[1]);
            if (n < 3)
                return 2;
            words[2] = authmod(d[2], modbuf[0], sizeof modbuf[0]);
            return 3;
        }
    }
    return 1;
}

int tn_sb(int opt, int *len, int (*fn)(int))
{
    debug(F100, "Entering tn_sb()", "", 0);
    if (len)
        *len = 0;
    int flag = 0, i = 0;
    bool ended = false;
    while (i < TN_SBL) {
        int c = fn ? fn(0) : -1;
        if (c < 0)
            return c;
        if (seslog && sessft == 99)
            logchar((char)c);
        if (flag == 1) {
            if (c == TN_IAC) {
                flag = 0;   // one 255 stands for the pair
                continue;
            }
            sb[i++] = (unsigned char)c;
            ended = true;
            if (c == TN_DONT) {
                flag = 3;
                const char *m = "TELNET Subnegotiation error - used DONT instead of SE!";
                debug(F100, m, "", 0);
                tn_debug(m);
            } else if (c != TN_SE) {
                flag = 0;
            }
            break;
        }
        sb[i++] = (unsigned char)c;
        if (c == TN_IAC)
            flag = 1;
    }
    debug(F101, "tn_sb end of while loop", "flag", flag);
    if (!ended || flag == 0) {
        debug(F101, "TELNET Subnegotiation prematurely broken", "opt", opt);
        if (tn_deb || debses) {
            char m[96];
            std::snprintf(m, sizeof m, "TELNET %s Subnegotiation prematurely broken", telopt_name(opt));
            tn_debug(m);
        }
        return 0;
    }
    if (tn_tracing()) {
        int data = i - 2;
        const char *words[16];
        char modbuf[2][96];
        int covered = name_words(opt, sb, data, words, modbuf);
        int l = std::snprintf(tn_msg, sizeof tn_msg, "TELNET RCVD SB %s ", telopt_name(opt));
        for (int w = 0; w < 16 && l > 0 && l < (int)sizeof tn_msg; w++) {
            if (*words[w])
                l += std::snprintf(tn_msg + l, sizeof tn_msg - (size_t)l, "%s ", words[w]);
        }
        if (l >= (int)sizeof tn_msg)
            l = (int)sizeof tn_msg - 1;
        if (data > covered)
            l = tn_hex(tn_msg, (int)sizeof tn_msg, sb + covered, data - covered);
        std::snprintf(tn_msg + l, sizeof tn_msg - (size_t)l, "%s", flag == 3 ? " IAC DONT" : " IAC SE");
        debug(F100, tn_msg, "", 0);
        tn_debug(tn_msg);
        debug(F101, "tn_sb", "len", i);
    }
    if (len)
        *len = i;
    return 1;
}
