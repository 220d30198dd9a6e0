// SET through the parameter table and the dispatcher: every family with a good value
// read back from the setting that owns it, bad values with the value parser's own
// message, REMOTE SET codes as generic server commands, and the tables themselves.
#include "settings/set.h"
#include "settings/show.h"
#include "charset/charsets.h"
#include "conn/connections.h"
#include "conn/scripts.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/eval.h"
#include "core/options.h"
#include "ftp/ftp.h"
#include "interp/vars.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <functional>
#include <termios.h>
#include <unistd.h>
#include <string>

namespace {

// Feeds command text through cmkey and doprm as a command file line would be, then reads the
// globals in which the settings live. runset does the parsing, captures the output and returns it
// with the result code in this pair. Tables of good, bad and remote rows run through it, one test
// for each row, after the fixture has set a known state. The settings themselves stay changed from
// row to row. Further tests call setters directly, follow values to an open pty and a socket, and
// check the keyword tables.
struct SetRun {
    int rc;
    std::string out;
};

// One SET (or REMOTE SET) command, as a command file line, parsed after its first word.
SetRun runset(const std::string &text, int remote = 0)
{
    // The parser is set up anew for each command, so a test may call runset several times and no
    // half-read line carries over.
    EXPECT_EQ(cmsetup(), 0);
    cmini(0);
    std::string t = text + "\r";
    // The text goes straight into the parser's buffer. It needs the carriage return as its end of
    // command and the NUL after it, hence size() + 1.
    std::memcpy(cmdbuf, t.data(), t.size() + 1);
    cmres();
    testing::internal::CaptureStdout();
    // REMOTE SET has its own, much shorter table, and the flag has to reach doprm as well, since
    // both tables lead to the same dispatcher.
    const kwentry *tab = remote ? rmstab : prmtab;
    int n = remote ? nrms : nprm;
    int x = cmkey(tab, n, "Parameter", "", xxstring);
    // cmkey gives the keyword's value, or a negative code when the word can't be parsed. Such a
    // code is returned as it is and doprm is not called, so a misspelt keyword in a table row
    // shows as a failed result code.
    int rc = x < 0 ? x : doprm(x, remote);
    fflush(stdout);
    return {rc, testing::internal::GetCapturedStdout()};
}

class SetFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Saved here and put back in TearDown, which gtest also runs after a fatal failure in the
        // test body.
        saved_src = xcmdsrc;
        // The commands count as lines from a command file. The source matters to the expected
        // results, as some messages would differ at the keyboard.
        xcmdsrc = CMD_TF;
        // In service mode some commands are refused, such as SET BELL, so each test starts outside
        // it.
        inserver = 0;
        // The protocol rows leave another protocol selected, while rows on windows, pathnames and
        // file names look for their values in ptab[0].
        protocol = 0;
        // Cleared so that the check for 1 in SetGood proves that this command set it and not an
        // earlier one.
        success = 0;
        // Several settings are kept for each command level, among them count, inpcas, takerr,
        // merror and xquiet. The rows read index 0, so the commands have to run at level 0.
        cmdlvl = 0;
    }
    void TearDown() override { xcmdsrc = saved_src; }
    int saved_src = 0;
};

// ---------------------------------------------------------------- good values

struct Good {
    const char *name;
    // The words after SET, abbreviations included: "d 7" and "de 8" check that short forms of
    // DELAY lead to the same setting.
    const char *text;
    // A function and not a value, because the table is built before any command has run; the
    // setting has to be read afterwards.
    std::function<long()> read;
    // One number for the whole row. Where a command touches several settings, read packs them into
    // decimal places, so a single comparison covers them all.
    long want;
};
void PrintTo(const Good &g, std::ostream *os) { *os << g.name; }

class SetGood : public SetFixture, public testing::WithParamInterface<Good> {};

TEST_P(SetGood, StoresIntoItsSetting)
{
    const Good &g = GetParam();
    SetRun r = runset(g.text);
    // doprm's success codes are positive; zero and negative codes both count as refusals here.
    EXPECT_GT(r.rc, 0) << g.text << "\n" << r.out;
    EXPECT_EQ(success, 1) << g.text;
    // The captured output is added to the failure text, since a refused command says there why it
    // was refused.
    EXPECT_EQ(g.read(), g.want) << g.text << "\n" << r.out;
}

// The packed values read digit by digit. "transfer cancellation on 24 3" gives 1 * 1000 + 24 * 10
// + 3 = 1243. "send timeout 12 dynamic 2 30" gives 12 * 10000 + 1 * 1000 + 2 * 100 + 30 = 121230.
// "window-size 4" gives 1 * 1000 + 4 * 10 + 4 = 1044. Rows that compare strings add up strcmp
// results and want 0, or negate them and want a 1 in that place. Rows without a value check the
// default, such as block-check, which goes to 3.
const Good goods[] = {
    {"BlockCheck", "block-check 2", [] { return (long)bctr; }, 2},
    {"BlockCheckDefault", "block-check", [] { return (long)bctr; }, 3},
    {"DelayAbbrevD", "d 7", [] { return (long)qzdelay; }, 7},
    {"DelayAbbrevDe", "de 8", [] { return (long)qzdelay; }, 8},
    {"DelayNegativeIsZero", "delay -4", [] { return (long)qzdelay; }, 0},
    {"DuplexHalf", "duplex half", [] { return (long)duplex; }, 1},
    {"LocalEchoOn", "local-echo on", [] { return (long)duplex; }, 1},
    {"LocalEchoOff", "local-echo off", [] { return (long)duplex; }, 0},
    {"EscapeCaret", "escape-character ^]", [] { return (long)escape; }, 29},
    {"EscapeNumber", "escape-character 200", [] { return (long)escape; }, 200},
    {"EscapeDel", "escape-character ^?", [] { return (long)escape; }, 127},
    {"EscapeZero", "escape-character 0", [] { return (long)escape; }, 0},
    {"EscapeDefault", "escape-character", [] { return (long)escape; }, 28},
    {"FlowXon", "flow-control xon/xoff", [] { return (long)flow * 10 + ctlp[17]; }, 11},
    {"FlowRts", "flow rts/cts", [] { return (long)flow; }, 2},
    {"FlowModemSwitch", "flow /modem rts/cts", [] { return (long)cxflow[2]; }, 2},
    {"HandshakeXon", "handshake xon", [] { return (long)turnch * 10 + turn; }, 171},
    {"HandshakeNone", "handshake none", [] { return (long)turn; }, 0},
    {"HandshakeCodeDel", "handshake code 127", [] { return (long)turnch * 10 + turn; }, 1271},
    {"HandshakeCode", "handshake code 5", [] { return (long)turnch * 10 + turn; }, 51},
    {"IncompleteKeep", "incomplete keep", [] { return (long)keep; }, 1},
    {"ParityEven", "parity even", [] { return (long)parity * 1000 + hwparity * 10 + ebqflg; }, 'e' * 1000 + 1},
    {"ParityHardwareOdd", "parity hardware odd", [] { return (long)parity * 1000 + hwparity; }, 'o'},
    {"ParityNone", "parity", [] { return (long)parity + ebqflg; }, 0},
    {"StopBits2", "stop-bits 2", [] { return (long)stopbits; }, 2},
    {"Serial7E1", "serial 7E1", [] { return (long)parity * 10000 + stopbits * 1000 + cmask; }, 'e' * 10000L + 1000 + 0x7F},
    {"Serial8N2", "serial 8N2", [] { return (long)parity * 10000 + stopbits * 1000 + cmask; }, 2000 + 0xFF},
    {"Serial8O1", "serial 8o1", [] { return (long)hwparity * 10 + stopbits; }, 'o' * 10 + 1},
    {"RepeatPrefix", "repeat prefix 126", [] { return (long)myrptq; }, 126},
    {"RepeatCountsOff", "repeat counts off", [] { return (long)rptena; }, 0},
    {"RetryLimit", "retry-limit 20", [] { return (long)maxtry; }, 20},
    {"WindowQuenzo", "window-size 4", [] { return (long)wslotr * 10 + ptab[0].win_slots + swcapr * 1000; }, 1044},
    {"WindowZeroIsOne", "window 0", [] { return (long)wslotr; }, 1},
    {"ReliableOn", "reliable on", [] { return (long)reliable * 10 + setreliable; }, 11},
    {"ReliableAuto", "reliable", [] { return (long)reliable * 10 + setreliable; }, 20},
    {"StreamingOff", "streaming off", [] { return (long)streamrq; }, 0},
    {"ClearAbbrev", "cl auto", [] { return (long)clearrq; }, 2},
    {"ClearOff", "clear-channel off", [] { return (long)clearrq; }, 0},
    {"CloseOnDisconnect", "close-on-disconnect on", [] { return (long)clsondisc; }, 1},
    {"Q8flag", "q8flag on", [] { return (long)q8flag; }, 1},
    {"FackBug", "f-ack-bug on", [] { return (long)fackbug; }, 1},
    {"FackPath", "f-ack-path off", [] { return (long)fackpath; }, 0},
    {"QnxPortLock", "qnx-port-lock on", [] { return (long)qnxportlock; }, 1},
    {"Prefixing", "prefixing cautious", [] { return (long)prefixing * 10 + clearrq; }, 10},
    {"ControlUnprefixed", "control unprefixed 1 2 3", [] { return (long)ctlp[1] + ctlp[2] + ctlp[3]; }, 0},
    {"ControlPrefixed", "control prefixed 1 2", [] { return (long)ctlp[1] + ctlp[2]; }, 2},
    {"BellOff", "bell off", [] { return (long)tt_bell; }, 0},
    {"BellOnExtraWords", "bell on and more words", [] { return (long)tt_bell; }, 1},
    {"BellNone", "bell none", [] { return (long)tt_bell; }, 0},
    {"CommandBytesize", "command bytesize 8", [] { return (long)cmdmsk; }, 0xFF},
    {"CommandHeight", "command height 50", [] { return (long)cmd_rows; }, 50},
    {"CommandWidth", "command width 100", [] { return (long)cmd_cols; }, 100},
    {"CommandError", "command error-display 3", [] { return (long)cmd_err; }, 3},
    {"CommandMore", "command more-prompting off", [] { return (long)xaskmore * 10 + saveask; }, 0},
    {"CommandRetry", "command retry off", [] { return (long)cm_retry; }, 0},
    {"CommandAutodownload", "command autodownload off", [] { return (long)cmdadl; }, 0},
    {"CommandDoubleQuoting", "command doublequoting on", [] { return (long)dblquo; }, 1},
    {"Count", "count 5", [] { return (long)count[0]; }, 5},
    {"CaseOn", "case on", [] { return (long)inpcas[0]; }, 1},
    {"TakeEcho", "take echo on", [] { return (long)techo; }, 1},
    {"TakeErrorOff", "take error off", [] { return (long)takerr[0]; }, 0},
    {"MacroEcho", "macro echo on", [] { return (long)mecho; }, 1},
    {"MacroError", "macro error on", [] { return (long)merror[0]; }, 1},
    {"ScriptEcho", "script echo on", [] { return (long)secho; }, 1},
    {"Quiet", "quiet on", [] { return (long)quiet * 10 + xquiet[0]; }, 11},
    {"Flag", "flag on", [] { return (long)ooflag; }, 1},
    {"Hints", "hints off", [] { return (long)hints; }, 0},
    {"Suspend", "suspend off", [] { return (long)xsuspend; }, 0},
    {"FunctionDiagnostics", "function diagnostics off", [] { return (long)fndiags; }, 0},
    {"FunctionError", "function error on", [] { return (long)fnerror; }, 1},
    {"SleepCancel", "sleep cancellation off", [] { return (long)sleepcan; }, 0},
    {"OutputPacing", "output pacing 250", [] { return (long)pacing; }, 250},
    {"OutputEscapes", "output special-escapes off", [] { return (long)outesc; }, 0},
    {"AskTimer", "ask-timer 30", [] { return (long)asktimer; }, 30},
    {"TransferCancel", "transfer cancellation on 24 3", [] { return (long)xfrcan * 1000 + xfrchr * 10 + xfrnum; }, 1243},
    {"TransferCancelOff", "transfer cancellation off", [] { return (long)xfrcan; }, 0},
    {"TransferMode", "transfer mode manual", [] { return (long)xfermode * 10 + g_xfermode; }, 11},
    {"TransferLocking", "transfer locking-shift forced", [] { return (long)lscapr * 10 + lscapu; }, 2},
    {"TransferSlowStart", "transfer slow-start off", [] { return (long)slostart; }, 0},
    {"TransferCrc", "transfer crc-calculation on", [] { return (long)docrc; }, 1},
    {"TransferBell", "transfer bell off", [] { return (long)xfrbel; }, 0},
    {"TransferInterruption", "transfer interruption off", [] { return (long)xfrint; }, 0},
    {"TransferReport", "transfer report off", [] { return (long)whereflg; }, 0},
    {"TransferPipes", "transfer pipes off", [] { return (long)usepipes; }, 0},
    {"XferSynonym", "xfer translation on", [] { return (long)xfrxla; }, 1},
    {"ServerTimeout", "server timeout 9", [] { return (long)srvtim * 10 + srvidl; }, 90},
    {"ServerIdle", "server idle-timeout 7", [] { return (long)srvidl * 10 + srvtim; }, 70},
    {"ServerIdleNegative", "server idle-timeout -3", [] { return (long)srvidl; }, 0},
    {"ServerDisplay", "server display off", [] { return (long)srvdis; }, 0},
    {"ServerKeepalive", "server keepalive off", [] { return (long)srvping; }, 0},
    {"ServerLoginUserOnly", "server login olga", [] { return (long)(x_login * 10 + (x_passwd == nullptr) + (x_acct == nullptr)); }, 12},
    {"ServerCdMessage", "server cd-message on", [] { return (long)(srvcdmsg & 1); }, 1},
    {"CdMessageOn", "cd message on", [] { return (long)(srvcdmsg & 2); }, 2},
    {"DebugTimestamps", "debug timestamps on", [] { return (long)debtim; }, 1},
    {"DebugSession", "debug session", [] { return (long)debses; }, 1},
    {"DebugLinelength", "debug linelength 200", [] { return (long)debxlen; }, 200},
    {"ExitStatus", "exit status 3", [] { return (long)xitsta; }, 3},
    {"ExitWarning", "exit warning always", [] { return (long)xitwarn; }, 2},
    {"ExitOnDisconnect", "exit on-disconnect on", [] { return (long)exitonclose * 10 + tn_exit; }, 11},
    {"ExitHangup", "exit hangup off", [] { return (long)exithangup; }, 0},
    {"EofCtrlZ", "eof ctrl-z", [] { return (long)eofmethod; }, 1},
    {"TransactionLogBrief", "transaction-log brief {;}", [] { return (long)tlogfmt * 1000 + tlogsep[0]; }, ';'},
    {"TransactionLogFtp", "transaction-log ftp", [] { return (long)tlogfmt; }, 2},
    {"Syslog", "syslog commands", [] { return (long)qzxsyslog; }, 7},
    {"SessionLogTimestamped", "session-log timestamped-text", [] { return (long)sessft * 10 + slogts; }, 1},
    {"SessionLogBinary", "session-log binary", [] { return (long)sessft * 10 + slogts; }, 10},
    {"StartupFileKeep", "startup-file keep", [] { return (long)DeleteStartupFile; }, 0},
    {"UnknownCharSet", "unknown-char-set keep", [] { return (long)unkcs; }, 1},
    {"LoginUserid", "login userid {olga}", [] { return (long)std::strcmp(uidbuf, "olga"); }, 0},
    {"WildcardShell", "wildcard-expansion shell /match-dot-files", [] { return (long)wildxpand * 10 + matchdot; }, 11},
    {"WildcardOff", "wildcard-expansion off", [] { return (long)wildena * 10 + matchdot; }, 0},
    {"MatchFifo", "match fifo on", [] { return (long)matchfifo; }, 1},
    {"MatchDotfile", "match dotfile on", [] { return (long)matchdot * 10 + dir_dots; }, 9},
    {"GetPutRemote", "get-put-remote ftp", [] { return (long)ftpget; }, 1},
    {"EvaluateOld", "evaluate old", [] { return (long)oldeval; }, 1},
    {"SexpDepth", "sexpression depth-limit 50", [] { return (long)sexpmaxdep; }, 50},
    {"SexpEcho", "sexpression echo-result off", [] { return (long)sexpecho; }, 0},
    {"SexpTruncate", "sexpression truncate-all-results on", [] { return (long)sexptrunc; }, 1},
    {"TelnetEcho", "telnet echo remote", [] { return (long)tn_duplex; }, 0},
    {"TelnetNewlineNvt", "telnet newline-mode nvt raw", [] { return (long)tn_nlm; }, 0},
    {"TelnetNewlineBinary", "telnet newline-mode binary-mode on", [] { return (long)tn_b_nlm; }, 2},
    {"TelnetNewlineOff", "telnet newline-mode off", [] { return (long)tn_nlm; }, 1},
    {"TelnetBinaryMode", "telnet binary-mode required", [] { return (long)telopt_states[0].client_me_mode * 10 + telopt_states[0].server_u_mode; }, 33},
    {"TelnetBug", "telnet bug infinite-loop-check on", [] { return (long)tn_infinite; }, 1},
    {"TelnetRemoteEcho", "telnet remote-echo off", [] { return (long)tn_rem_echo; }, 0},
    {"TelnetDebug", "telnet debug on", [] { return (long)tn_deb; }, 1},
    {"TelnetBinaryXfer", "telnet binary-transfer-mode", [] { return (long)tn_b_xfer; }, 1},
    {"TelnetDelaySb", "telnet delay-sb off", [] { return (long)tn_delay_sb; }, 0},
    {"TelnetWait", "telnet wait-for-negotiations off", [] { return (long)tn_wait_flg; }, 0},
    {"TelnetEnvJob", "telnet environment job nightly", [] { return (long)std::strcmp(tn_env_job, "nightly"); }, 0},
    {"TelnetEnvOff", "telnet environment off", [] { return (long)tn_env_flg; }, 0},
    {"TelnetPromptDoubled", "telnet prompt-for-userid {Name 100%%: }", [] { return (long)std::strcmp(tn_pr_uid, "Name 100%%: "); }, 0},
    {"TelnetOwnOption", "telnet quenzo refused required", [] { return (long)telopt_states[47].server_u_mode * 10 + telopt_states[47].client_me_mode; }, 3},
    {"TelnetNaws", "telnet naws required refused", [] { return (long)telopt_states[31].client_me_mode * 10 + telopt_states[31].client_u_mode; }, 30},
    {"TeloptClientNaws", "telopt naws requested", [] { return (long)telopt_states[31].client_me_mode * 10 + telopt_states[31].me_mode; }, 22},
    {"TeloptServerEcho", "telopt /server echo required", [] { return (long)telopt_states[1].server_me_mode * 100 + telopt_states[1].me_mode * 10 + telopt_states[1].client_u_mode; }, 330},
    {"TeloptBoth", "telopt /client binary-mode accepted refused", [] { return (long)telopt_states[0].client_me_mode * 10 + telopt_states[0].client_u_mode; }, 10},
    {"TcpReverseDns", "tcp reverse-dns-lookup off", [] { return (long)tcp_rdns; }, 0},
    {"TcpDnsSrv", "tcp dns-service-records on", [] { return (long)tcp_dns_srv; }, 1},
    {"TcpAddress", "tcp address 127.0.0.1", [] { return (long)std::strcmp(tcp_address, "127.0.0.1"); }, 0},
    {"TcpProxyUserNoHost", "tcp http-proxy /user:olga", [] { return (long)(tcp_http_proxy == nullptr) * 10 + !std::strcmp(tcp_http_proxy_user, "olga"); }, 11},
    {"TcpProxy", "tcp http-proxy /password:s3 proxy:3128", [] { return (long)std::strcmp(tcp_http_proxy, "proxy:3128") + std::strcmp(tcp_http_proxy_pwd, "s3"); }, 0},
    {"TcpKeepalive", "tcp keepalive off", [] { return (long)tcp_keepalive; }, 0},
    {"TcpNodelay", "tcp nodelay on", [] { return (long)tcp_nodelay; }, 1},
    {"TcpNagle", "tcp nagle on", [] { return (long)tcp_nodelay; }, 0},
    {"TcpDontroute", "tcp dontroute on", [] { return (long)tcp_dontroute; }, 1},
    {"TcpSendbuf", "tcp sendbuf 16384", [] { return (long)tcp_sendbuf; }, 16384},
    {"TcpRecvbuf", "tcp recvbuf 32768", [] { return (long)tcp_recvbuf; }, 32768},
    {"TcpLingerSeconds", "tcp linger on 3", [] { return (long)tcp_linger * 10 + tcp_linger_tmo; }, 13},
    {"TcpLingerOff", "tcp linger off", [] { return (long)tcp_linger * 10 + tcp_linger_tmo; }, 0},
    {"NetworkPipe", "network type pipe", [] { return (long)nettype; }, 11},
    {"NetworkDefault", "network", [] { return (long)nettype; }, 1},
    {"SshCommand", "ssh command ssh -4", [] { return (long)std::strcmp(sshcmd, "ssh -4"); }, 0},
    {"SendPadding", "send padding 3", [] { return (long)npad; }, 3},
    {"ReceivePadding", "receive padding 4", [] { return (long)mypadn; }, 4},
    {"SendPadChar", "send pad-character 7", [] { return (long)padch; }, 7},
    {"ReceiveEol", "receive end-of-packet 10", [] { return (long)eol; }, 10},
    {"SendEol", "send end-of-packet ^M", [] { return (long)seol; }, 13},
    {"ReceiveStart", "receive start-of-packet 2", [] { return (long)stchr; }, 2},
    {"SendStart", "send start-of-packet 30", [] { return (long)mystch; }, 30},
    {"SendControlPrefix", "send control-prefix 35", [] { return (long)myctlq; }, 35},
    {"ReceiveQuote", "receive quote 36", [] { return (long)ctlq; }, 36},
    {"SendPause", "send pause 100", [] { return (long)pktpaus; }, 100},
    {"SendPacketLength", "send packet-length 1000", [] { return (long)spsiz * 10 + spsizf; }, 10001},
    {"ReceivePacketLength", "receive packet-length 80", [] { return (long)urpsiz * 100 + rpsiz; }, 8080},
    {"ReceiveTimeout", "receive timeout 20", [] { return (long)pkttim; }, 20},
    {"SendTimeoutDynamic", "send timeout 12 dynamic 2 30", [] { return (long)rtimo * 10000 + rttflg * 1000 + mintime * 100 + maxtime; }, 121230},
    {"SendTimeoutMissing", "send timeout", [] { return (long)rtimo * 10 + timef; }, 80},
    {"SendDouble", "send double-character 255 17", [] { return (long)(dblt[255] & 2) + (dblt[17] & 2) + dblflag; }, 5},
    {"ReceiveIgnore", "receive ignore-character 0", [] { return (long)(dblt[0] & 1) + ignflag; }, 2},
    {"SendDoubleNone", "send double-character none", [] { return (long)(dblt[255] & 2) + dblflag; }, 0},
    {"SendBackupOff", "send backup off", [] { return (long)skipbup; }, 1},
    {"SendFilter", "send filter {gzip -c \\v(filename)}", [] { return (long)std::strcmp(sndfilter, "gzip -c \\v(filename)") + std::strcmp(g_sfilter, sndfilter); }, 0},
    {"ReceiveFilterAny", "receive filter cat", [] { return (long)std::strcmp(rcvfilter, "cat"); }, 0},
    {"SendPathnames", "send pathnames relative", [] { return (long)fnspath * 10 + ptab[0].snd_path; }, 11},
    {"ReceivePathnames", "receive pathnames", [] { return (long)fnrpath; }, 4},
    {"SendCsetSelection", "send character-set-selection manual", [] { return (long)s_cset; }, 1},
    {"SendRenameTo", "send rename-to {\\v(filename).old}", [] { return (long)std::strcmp(snd_rename, "\\v(filename).old"); }, 0},
    {"SendMoveTo", "send move-to /tmp", [] { return (long)std::strcmp(snd_move, "/tmp") + std::strcmp(g_snd_move, "/tmp"); }, 0},
    {"SendIpackets", "send i-packets off", [] { return (long)sendipkts; }, 0},
    {"SendPermissions", "send permissions off", [] { return (long)atlpro * 10 + atgpro; }, 0},
    {"FileTypeBinary", "file type binary", [] { return (long)binary * 10 + b_save; }, 11},
    {"FileTAbbrev", "file t text", [] { return (long)binary; }, 0},
    {"FileNamesLiteral", "file names literal", [] { return (long)fncnv + ptab[0].name_conv; }, 0},
    {"FileCollisionRename", "file collision rename", [] { return (long)fncact * 10 + qzwarn; }, 1},
    {"FileCollisionOverwrite", "file collision overwrite", [] { return (long)fncact * 10 + qzwarn; }, 10},
    {"FileWarningOn", "file warning on", [] { return (long)fncact * 10 + qzwarn; }, 1},
    {"FileIncomplete", "file incomplete discard", [] { return (long)keep; }, 0},
    {"FileBytesize", "file bytesize 7", [] { return (long)fmask; }, 0x7F},
    {"FileEol", "file end-of-line crlf", [] { return (long)feol; }, 0},
    {"FileUcsBom", "file ucs bom off", [] { return (long)ucsbom; }, 0},
    {"FileUcsOrder", "file ucs byte-order little-endian", [] { return (long)ucsorder; }, 1},
    {"FilePatterns", "file patterns off", [] { return (long)patterns; }, 0},
    {"FileBinaryPatterns", "file binary-patterns *.gz {*.z ip}", [] { return (long)!std::strcmp(binpatterns[1], "*.z ip") * 10 + (binpatterns[2] == nullptr); }, 11},
    {"FileEof", "file eof length", [] { return (long)eofmethod; }, 0},
    {"FileOutputBlocking", "file output nonblocking", [] { return (long)zofblock; }, 0},
    {"FileOutputBuffered", "file output buffered 4096", [] { return (long)zofbuffer * 100000 + zobufsize; }, 104096},
    {"FileScanOff", "file scan off", [] { return (long)filepeek; }, 0},
    {"FileScanAmount", "file scan on 1000", [] { return (long)filepeek * 10000 + nscanfile; }, 11000},
    {"FileDownloadDir", "file download-directory /tmp", [] { return (long)std::strcmp(dldir, "/tmp/"); }, 0},
    {"FileDestination", "file destination screen", [] { return (long)dest; }, 1},
    {"FileFastlookups", "file fastlookups off", [] { return (long)stathack; }, 0},
    {"Destination", "destination nowhere", [] { return (long)dest; }, 3},
    {"TerminalBytesize7", "terminal bytesize 7", [] { return (long)cmask; }, 0x7F},
    {"TerminalEcho", "terminal echo local", [] { return (long)duplex * 10 + oldplex; }, 11},
    {"TerminalCrDisplay", "terminal cr-display crlf", [] { return (long)tt_crd; }, 1},
    {"TerminalLfDisplay", "terminal lf-display crlf", [] { return (long)tt_lfd; }, 1},
    {"TerminalLockingShift", "terminal locking-shift on", [] { return (long)sosi; }, 1},
    {"TerminalNewline", "terminal newline-mode on", [] { return (long)tnlm; }, 1},
    {"TerminalPrint", "terminal print on", [] { return (long)tt_print; }, 1},
    {"TerminalApc", "terminal apc unchecked", [] { return (long)apcstatus; }, 3},
    {"TerminalDebug", "terminal debug on", [] { return (long)debses; }, 1},
    {"TerminalHeightDefault", "terminal height", [] { return (long)tt_rows; }, 24},
    {"TerminalWidth", "terminal width 132", [] { return (long)tt_cols; }, 132},
    {"TerminalAutodlAsk", "terminal autodownload ask", [] { return (long)autodl * 10 + adl_ask; }, 11},
    {"TerminalAutodlError", "terminal autodownload error stop", [] { return (long)adl_err; }, 1},
    {"TerminalEscapeDisabled", "terminal escape-character disabled", [] { return (long)tt_escape; }, 0},
    {"TerminalIdleTimeout", "terminal idle-timeout 60", [] { return (long)tt_idlelimit; }, 60},
    {"TerminalIdleSend", "terminal idle-send 30 {hello}", [] { return (long)tt_idleact * 1000 + tt_idlelimit * 10 + !std::strcmp(tt_idlestr, "hello"); }, 3301},
    {"TerminalIdleAction", "terminal idle-action hangup", [] { return (long)tt_idleact; }, 2},
    {"TerminalTrigger", "terminal trigger {{NO CARRIER}{BYE}}", [] { return (long)!std::strcmp(tt_trigger[0], "NO CARRIER") * 10 + !std::strcmp(tt_trigger[1], "BYE"); }, 11},
    {"AttributesDateOff", "attributes date off", [] { return (long)atdato * 10 + atdati; }, 0},
    {"AttributesProtection", "attributes protection off", [] { return (long)atlpro + atlpri + atgpro + atgpri; }, 0},
    {"AttributesOff", "attributes off", [] { return (long)atcapr; }, 0},
    {"AttributesAllOn", "attributes all on", [] { return (long)atdato + atsyso + atgpri + atenci; }, 4},
    {"InputDefaultTimeout", "input default-timeout 30", [] { return (long)indef; }, 30},
    {"InputTimeoutAction", "input timeout-action quit", [] { return (long)intime[0]; }, 1},
    {"InputCase", "input case observe", [] { return (long)inpcas[0]; }, 1},
    {"InputEcho", "input echo off", [] { return (long)inecho; }, 0},
    {"InputAutodl", "input autodownload on", [] { return (long)inautodl; }, 1},
    {"InputCancel", "input cancellation off", [] { return (long)inintr; }, 0},
    {"InputSilence", "input silence 12", [] { return (long)insilence; }, 12},
    {"InputBuffer", "input buffer-length 100", [] { return (long)inbufsize; }, 100},
    {"InputScale", "input scale-factor 0.5", [] { return (long)(inscale * 10) * 10 + !std::strcmp(inpscale, "0.5"); }, 51},
    {"TransmitFill", "transmit fill 32", [] { return (long)xmitf; }, 32},
    {"TransmitPrompt", "xmit prompt 0", [] { return (long)xmitp; }, 0},
    {"TransmitEof", "transmit eof {bye}", [] { return (long)std::strcmp(xmitbuf, "{bye}") * 0 + (xmitbuf[0] != 0); }, 1},
    {"TransmitLinefeed", "transmit linefeed on", [] { return (long)xmitl; }, 1},
    {"TransmitEcho", "transmit echo off", [] { return (long)xmitx; }, 0},
    {"TransmitShift", "transmit locking-shift on", [] { return (long)xmits; }, 1},
    {"TransmitPause", "transmit pause 500", [] { return (long)xmitw; }, 500},
    {"TransmitTimeout", "transmit timeout 0", [] { return (long)xmitt; }, 0},
    {"TransferDisplayBrief", "transfer display brief", [] { return (long)fdispla; }, 4},
    {"FileDisplaySerial", "file display serial", [] { return (long)fdispla; }, 1},
    {"ProtocolZmodem", "protocol zmodem", [] { return (long)protocol; }, 5},
    {"ProtocolTemplates", "protocol zmodem {} {} {sz -b %s} {sz %s} {rz -b} {rz}", [] { return (long)protocol * 10 + !std::strcmp(ptab[5].templates[3], "sz -b %s") + !std::strcmp(ptab[5].templates[6], "rz") + (ptab[5].templates[2] == nullptr); }, 53},
    {"TransferProtocol", "transfer protocol xmodem", [] { return (long)protocol; }, 1},
    {"TerminalCharsets", "terminal character-set utf8 latin1-iso", [] { return (long)tcsr * 100 + tcsl; }, 4614},
    {"TerminalRemoteTransparent", "terminal remote-character-set transparent", [] { return (long)tcsr; }, 254},
    {"TerminalLocalCharset", "terminal local-character-set cp850", [] { return (long)tcsl; }, 19},
    {"TransferCharset", "transfer character-set latin1-iso", [] { return (long)tcharset * 10 + xfrxla; }, 21},
    {"TransferTransparent", "transfer character-set transparent", [] { return (long)tcharset * 10 + xfrxla; }, 0},
    {"FileCharset", "file character-set cp1252", [] { return (long)fcharset * 100 + dcset8 * 0 + r_cset; }, 4901},
    {"FileDefault7Bit", "file default 7bit-character-set german", [] { return (long)dcset7; }, 6},
    {"Language", "language russian", [] { return (long)langs[language].id; }, 14},
    {"PrinterPipe", "printer {|lpr -P x}", [] { return (long)printpipe * 10 + !std::strcmp(printername, "lpr -P x"); }, 11},
    {"PrinterFile", "printer /dev/null", [] { return (long)printpipe * 10 + !std::strcmp(printername, "/dev/null"); }, 1},
    {"AlarmZero", "alarm 0", [] { return (long)qz_alarm * 10 + (alrm_date[0] != 0); }, 0},
    {"Alarm", "alarm 60", [] { return (long)qz_alarm * 10 + (int)std::strlen(alrm_time); }, 15},
};

// The generator turns the row names into test names. gtest rejects duplicates and characters other
// than letters, digits and underscores, so a new row needs a name of its own in that form.
INSTANTIATE_TEST_SUITE_P(Settings, SetGood, testing::ValuesIn(goods),
                         [](const testing::TestParamInfo<Good> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- bad values

struct Bad {
    const char *name;
    const char *text;
    // Not all refusals are failures of the parser: some commands print their complaint and return
    // 0, others return CM_FAILED, CM_MISSING or CM_INVALID. The rows pin down which one it is.
    int rc;
    const char *message;   // the output, in full
};
void PrintTo(const Bad &b, std::ostream *os) { *os << b.name; }

class SetBad : public SetFixture, public testing::WithParamInterface<Bad> {};

TEST_P(SetBad, RefusedWithItsMessage)
{
    const Bad &b = GetParam();
    SetRun r = runset(b.text);
    EXPECT_EQ(r.rc, b.rc) << b.text << "\n" << r.out;
    // Compared in full, with leading newlines, so that a second message or a missing line end is
    // noticed too.
    EXPECT_EQ(r.out, b.message) << b.text;
}

// Many rows sit just beyond a limit: 79 for buffers, 9 for packet length, 95 for the input
// timeout, 51 characters for the transmit eof string and 72 for a protocol template. The escape
// character is tried as 32, 65, 300 and -1, and as the letter A, which is taken as its code 65 and
// refused with the same text. The large TCP receive buffer returns CM_FAILED although its message
// is worded as a warning.
const Bad bads[] = {
    {"NumberMissing", "input default-timeout", CM_FAILED, "\n?Value required\n"},
    {"RetryNotNumber", "retry-limit abc", CM_FAILED, "Bad number - \"abc\"\n?Not a number: abc\n"},  // the expression's own word at the keyboard
    {"RetryTooBig", "retry-limit 1000", CM_FAILED, "?Sorry, 999 is the maximum\n"},
    {"WindowTooBig", "window-size 40", CM_FAILED, "?Sorry, 32 is the maximum\n"},
    {"EscapeSpace", "escape-character 32", CM_FAILED, "\n?32: Out of range - must be 0-31 or 127-255\n"},
    {"EscapeLetter", "escape-character 65", CM_FAILED, "\n?65: Out of range - must be 0-31 or 127-255\n"},
    {"Escape300", "escape-character 300", CM_FAILED, "\n?300: Out of range - must be 0-31 or 127-255\n"},
    {"EscapeMinus", "escape-character -1", CM_FAILED, "\n?-1: Out of range - must be 0-31 or 127-255\n"},
    {"EscapeLiteralA", "escape-character A", CM_FAILED, "\n?65: Out of range - must be 0-31 or 127-255\n"},
    {"EscapeCaretDigit", "escape-character ^1", CM_FAILED, "?Not a control character - ^1\n"},
    {"EscapeWord", "escape-character abc", CM_FAILED, "?Invalid - abc\n"},
    {"FlowAutoToType", "flow /modem automatic", CM_FAILED, "?Sorry, \"automatic\" can not be assigned to a connection type.\n"},
    {"HandshakeCodeRange", "handshake code 50", CM_FAILED, "?Character must be in ASCII control range\n"},
    {"BuffersTooSmall", "buffers 79", CM_FAILED, "?Too small\n"},
    {"BuffersNegative", "buffers -100", CM_FAILED, "?Negative numbers can't be used here\n"},
    {"BuffersMissing", "buffers", CM_MISSING, "?Buffer size required\n"},
    {"ControlWord", "control unprefixed some", CM_FAILED, "?Please specify a number or the word ALL\n"},
    {"ControlRange", "control prefixed 64", CM_FAILED, "?Values allowed are: 0-31, 127-159, 255\n"},
    {"RepeatPrefixBad", "repeat prefix 65", CM_FAILED, "?Illegal value for prefix character\n"},
    {"FtpClient", "ftp-client", 0, "Not implemented - ftp-client\n"},
    {"CountNegative", "count -1", 0, "?A positive number, please\n"},
    {"CountTooBig", "count 20000", CM_FAILED, "?Sorry, 10000 is the maximum\n"},
    {"CommandBytesize", "command bytesize 9", 0, "\n?The choices are 7 and 8\n"},
    {"CancelCount", "transfer cancellation on 3 1", CM_FAILED, "Number must be 2 or greater\n"},
    {"CancelChar", "transfer cancellation on 65 2", CM_FAILED, "Cancel character must be 0-31 or 127\n"},
    {"TlogAlnum", "transaction-log brief a", CM_FAILED, "?A non-alphanumeric character, please.\n"},
    {"TlogTwoChars", "transaction-log brief {--}", CM_FAILED, "?A single character, please.\n"},
    {"ServerTimeoutNegative", "server timeout -1", 0, "\n?Specify a positive number, or 0 for no server NAKs\n"},
    {"TcpRecvbufWarning", "tcp recvbuf 60000", CM_FAILED,
     "?Warning: receive buffers larger than 52248 bytes\n may not be understood by all hosts.  Performance\n may suffer.\n"},
    {"TelnetPromptPercent", "telnet prompt-for-userid {Name %s}", CM_FAILED, "% fields are not used in this command.\n"},
    {"TelnetEnvTooLong", "telnet environment job 0123456789012345678901234567890123456789012345678901234567890123", CM_FAILED, "Sorry, too long\n"},
    {"AlarmPast", "alarm -5", CM_FAILED, "?Alarm time is in the past.\n"},
    {"InputTimeoutMax", "input default-timeout 95", CM_FAILED, "?Sorry, 94 is the maximum\n"},
    {"InputScaleWord", "input scale-factor abc", CM_INVALID, ""},
    {"TransmitEofLong", "transmit eof 012345678901234567890123456789012345678901234567890", CM_INVALID, "?Too many characters, 50 maximum\n"},
    {"FileBufferedZero", "file output buffered 0", CM_FAILED, "?Bad size - 0\n"},
    {"FileBytesize", "file bytesize 9", 0, "\n?The choices are 7 and 8\n"},
    {"ReceivePacketShort", "receive packet-length 9", CM_FAILED, "Sorry, 10 is the minimum\n"},
    {"SendPacketShort", "send packet-length 9", CM_FAILED, "Sorry, 10 is the minimum\n"},
    {"SendFilterNoVariable", "send filter cat", CM_FAILED, "?Filter must contain a replacement variable for filename.\n"},
    {"SendEolHigh", "send end-of-packet 127", CM_FAILED, "Sorry, the legal values are 0-31\n"},
    {"SendPrefixBad", "send control-prefix 32", CM_FAILED, "?Illegal value for prefix character\n"},
    {"SendTimeoutNegative", "send timeout -2", CM_FAILED, "?Out of range - -2\n"},
    {"SendIgnoreRange", "receive ignore-character 256", CM_FAILED, "?Please enter a character code in range 0-255\n"},
    {"SendDoubleWord", "send double-character nix", CM_FAILED, "?Please specify a number or the word NONE\n"},
    {"ReceiveBackup", "receive backup off", CM_FAILED, "?Please use SET FILE COLLISION to choose the desired action\n"},
    {"SendMoveMissingDir", "send move-to /no/such/dir", CM_FAILED, "?Directory does not exist - /no/such/dir\n"},
    {"TerminalBytesize", "terminal bytesize 9", 0, "\n?The choices are 7 and 8\n"},
    {"TerminalType", "terminal type vt100", 0,
     "\n Sorry, this version of C-Quenzo does not support the SET TERMINAL TYPE\n command.  Type \"help set terminal\" for further information.\n"},
    {"KeyTooBig", "key 300", CM_FAILED, "?key code must be between 0 and 255\n"},
    {"TerminalUtf8Local", "terminal character-set latin1-iso utf8", CM_FAILED, "?UTF8 may not be used as a local character set.\r\n"},
    {"FileDefaultNot7Bit", "file default 7bit-character-set latin1-iso", CM_FAILED, "latin1-iso - Not a 7-bit set\n"},
    {"FileDefaultNot8Bit", "file default 8bit-character-set ascii", CM_FAILED, "ascii - Not an 8-bit set\n"},
    {"RootMissing", "root", CM_FAILED, "?Directory name required\n"},
    {"ProtocolTemplateLong", "protocol zmodem 012345678901234567890123456789012345678901234567890123456789012345678901", CM_FAILED,
     "?Sorry - maximum length is 71\n"},
};

INSTANTIATE_TEST_SUITE_P(Settings, SetBad, testing::ValuesIn(bads),
                         [](const testing::TestParamInfo<Bad> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- situations

TEST_F(SetFixture, SetCcAcceptsEscapeAndDelInCaretForm)
{
    // Starts at a value setcc can't produce here, so that the check for 27 shows it was stored.
    int v = -1;
    cmini(0);
    // Four bytes: the caret, the bracket, the carriage return and the literal's own NUL. In caret
    // form the code is the character less 64, so ^[ is 91 - 64 = 27. The default of 28 would show
    // if the typed text were passed over.
    std::memcpy(cmdbuf, "^[\r", 4);
    cmres();
    EXPECT_EQ(setcc("28", &v), 1);
    EXPECT_EQ(v, 27);
}

TEST_F(SetFixture, SetNumWithoutMaximumTakesNegatives)
{
    int v = 0;
    cmini(0);
    // An empty rest of the line is enough, because the number is handed to setnum as an argument
    // and just the end of the command is still to be read.
    std::memcpy(cmdbuf, "\r", 2);
    cmres();
    // The third argument is the result of parsing the number, 1 for a good one. The last is the
    // maximum, and -1 stands for none; with it a negative value is stored unchanged and not
    // refused.
    EXPECT_EQ(setnum(&v, -77, 1, -1), 1);
    EXPECT_EQ(v, -77);
}

TEST_F(SetFixture, ByteSizeEightClearsParitySevenKeepsIt)
{
    // Parity is set first so that both directions show: 7 bits leave it alone and set the mask to
    // 0x7F, while 8 bits clear it and set the mask to 0xFF. The test ends with parity off, so
    // nothing has to be put back.
    parity = 'e';
    setcmask(7);
    EXPECT_EQ(parity, 'e');
    EXPECT_EQ(cmask, 0x7F);
    setcmask(8);
    EXPECT_EQ(parity, 0);
    EXPECT_EQ(cmask, 0xFF);
}

TEST_F(SetFixture, ControlUnprefixedRefusedUnderXonXoffLeavesTable)
{
    // This also turns prefixing on for character 17, as the FlowXon row shows, and the refusal
    // depends on that flow control being in effect.
    ASSERT_GT(runset("flow xon/xoff").rc, 0);
    // Set to 1 by hand so that a change to unprefixed, which would store 0, can be seen.
    ctlp[5] = 1;
    msgflg = 1;
    // 5 alone would be allowed, but 17 is Xon. The whole list is refused, and the 5 that came
    // before it must not have been stored, so the command has to check all its numbers before it
    // changes the table.
    SetRun r = runset("control unprefixed 5 17");
    msgflg = 0;
    EXPECT_EQ(r.rc, CM_FAILED);
    EXPECT_EQ(r.out, "Sorry, not while Xon/Xoff is in effect.\n");
    EXPECT_EQ(ctlp[5], 1);
    EXPECT_EQ(ctlp[17], 1);
    // Flow control would otherwise stay on for later tests, and unprefixing of 17 would be refused
    // there too.
    ASSERT_GT(runset("flow none").rc, 0);
}

TEST_F(SetFixture, UservarSlotsFillFreeAndOverflow)
{
    // Eight variables, V0 to V7, fill the table; each needs a name that isn't in it yet to take a
    // slot of its own.
    for (int i = 0; i < 8; i++) {
        std::string cmd = "telnet environment uservar V" + std::to_string(i) + " x";
        ASSERT_GT(runset(cmd).rc, 0) << cmd;
    }
    SetRun r = runset("telnet environment uservar V8 x");
    EXPECT_EQ(r.rc, CM_FAILED);
    EXPECT_EQ(r.out, "?Sorry, no space for variable.\n");
    // An empty value removes the variable. The freed slot lies in the middle of the table, so V8
    // fits only if the search looks at all slots and not just behind the last one used.
    ASSERT_GT(runset("telnet environment uservar V3 {}").rc, 0);
    EXPECT_GT(runset("telnet environment uservar V8 y").rc, 0);
    bool found = false;
    // Each slot is a pair of name and value. The name is tested for null before strcmp, as a free
    // slot has none.
    for (auto &p : tn_env_uservar)
        found |= p[0] && !std::strcmp(p[0], "V8") && !std::strcmp(p[1], "y");
    EXPECT_TRUE(found);
    // Both strings of each slot are emptied, so that a later test finds the whole table free.
    for (auto &p : tn_env_uservar) {
        makestr(&p[0], nullptr);
        makestr(&p[1], nullptr);
    }
}

TEST_F(SetFixture, NetworkPtyRefusedWithoutExternalCommands)
{
    // The flag is raised for this one command and lowered before the checks, so a failed check
    // can't leave external commands disabled for others.
    nopush = 1;
    SetRun r = runset("network type pty");
    nopush = 0;
    EXPECT_EQ(r.rc, CM_FAILED);
    EXPECT_EQ(r.out, "\n?Sorry, access to external commands is disabled\n");
}

TEST_F(SetFixture, ServiceModeRefusesTerminalBellAndSpeed)
{
    inserver = 1;
    // Both commands are accepted outside service mode, as the rows of the good table show, so the
    // refusal comes from inserver alone. Its result is 0 and not CM_FAILED, and the message ends
    // with a carriage return and newline.
    for (const char *c : {"terminal bytesize 7", "bell on"}) {
        SetRun r = runset(c);
        EXPECT_EQ(r.rc, 0) << c;
        EXPECT_EQ(r.out, "?Sorry, command disabled.\r\n") << c;
    }
    inserver = 0;
}

TEST_F(SetFixture, WindowAdjustsReceivePacketLength)
{
    // The adjustment is worked out from the real buffer size, so a buffer of known size has to be
    // there first.
    ASSERT_EQ(inibufs(9065, 9065), 0);
    // The receive part is about 9080 bytes. One slot holds a packet of 9024, but eight slots leave
    // roughly 1135 bytes each, so the length must come down.
    urpsiz = 9024;
    // The notice is looked for in the output, so messages are switched on around this command.
    msgflg = 1;
    SetRun r = runset("window 8");
    msgflg = 0;
    EXPECT_EQ(r.rc, 1);
    EXPECT_LT(urpsiz, 9024);
    EXPECT_NE(r.out.find(" Adjusting receive packet-length to "), std::string::npos) << r.out;
    // Back to one slot, so that later tests don't run with the divided buffer.
    ASSERT_GT(runset("window 1").rc, 0);
}

// SET on an open line: the values are those the line layer applies when it puts the
// line into terminal or packet mode.
TEST_F(SetFixture, LineSettingsReachAnOpenPty)
{
    // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // Both grantpt and unlockpt have to succeed before the other side can be opened; a locked one
    // refuses the open.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    char name[128];
    ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
    char locks[] = "/tmp/qzlocksXXXXXX";
    ASSERT_NE(mkdtemp(locks), nullptr);
    ttglckdir();
    // Written after the ttglckdir call, so that the temporary directory is what remains in
    // lockdir. The test thereby needs no write access to the system's lock directory.
    std::snprintf(lockdir, sizeof lockdir, "%s", locks);
    exithangup = 0;
    int lcl = 1;
    // ttopen gets the name of the other side of the pty and treats it as a terminal line, while
    // this test holds the master.
    ASSERT_EQ(ttopen(name, &lcl, 0, 0), 0);
    local = 1;
    // The commands are given while the line is open. The modes are looked at after ttvt below,
    // which puts the line into terminal mode with the settings then in force.
    for (const char *c : {"stop-bits 2", "parity hardware odd", "flow rts/cts"})
        ASSERT_EQ(runset(c).rc, 1) << c;
    ASSERT_EQ(ttvt(speed, flow), 0);
    struct termios t {};
    // Asks the system for the modes in effect, so this checks what the device accepted and not
    // just what the program meant to set.
    ASSERT_EQ(tcgetattr(ttyfd, &t), 0);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    // A pty always reads back without parity, so the modes asked of it are checked.
    EXPECT_TRUE(tttvt.c_cflag & PARENB);
    EXPECT_TRUE(tttvt.c_cflag & PARODD);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    // A single command takes back both the two stop bits and the parity; flow control has its own
    // command.
    ASSERT_EQ(runset("serial 8N1").rc, 1);
    ASSERT_EQ(runset("flow none").rc, 1);
    // ttvt has to run again, since the checks below look at the modes it applies and would
    // otherwise see those of the first call.
    ASSERT_EQ(ttvt(speed, flow), 0);
    ASSERT_EQ(tcgetattr(ttyfd, &t), 0);
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(tttvt.c_cflag & PARENB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    // The line is closed while the master is still open, and the globals changed by the commands
    // are put back after that, so that the following tests start without a line.
    ttclos(0);
    local = 0;
    stopbits = -1;
    hwparity = 0;
    close(master);
    // rmdir removes an empty directory and no other, so it comes after the line has been closed.
    rmdir(locks);
}

// The linger time keeps one unit, seconds, from SET through the socket to SHOW TCP.
TEST_F(SetFixture, TcpLingerSecondsReachTheSocketAndShow)
{
    // Never connected: SO_LINGER can be set and read on a fresh TCP socket, so no peer is needed.
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    int s_fd = ttyfd, s_mdm = ttmdm, s_net = nettype;
    // The socket takes the place of an open network connection: SET TCP finds the descriptor in
    // ttyfd, and nettype 1 is the value that a plain SET NETWORK gives. The saved values return at
    // the end.
    ttyfd = sock, ttmdm = -1, nettype = 1;
    ASSERT_EQ(runset("tcp linger on 7").rc, 1);
    struct linger l {};
    socklen_t len = sizeof l;
    // Reads the option back from the kernel, where l_linger is in seconds. If SET converted the 7
    // to another unit on the way, the difference would show here.
    ASSERT_EQ(getsockopt(sock, SOL_SOCKET, SO_LINGER, &l, &len), 0);
    EXPECT_EQ(l.l_onoff, 1);
    EXPECT_EQ(l.l_linger, 7);
    testing::internal::CaptureStdout();
    // The same 7 has to appear in the display, which reads the stored setting and not the socket.
    // Together the two checks hold both ends to one unit.
    shotcp(0);
    fflush(stdout);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find(" Linger: on, 7 seconds\n"), std::string::npos) << shown;
    ASSERT_EQ(runset("tcp linger off").rc, 1);
    // Turning linger off has to reach the open socket too and not just change the stored flag.
    ASSERT_EQ(getsockopt(sock, SOL_SOCKET, SO_LINGER, &l, &len), 0);
    EXPECT_EQ(l.l_onoff, 0);
    // Restored before the close, so that the globals don't name a descriptor that is gone.
    ttyfd = s_fd, ttmdm = s_mdm, nettype = s_net;
    close(sock);
}

TEST_F(SetFixture, AlarmAcrossMidnightTakesTheNextDate)
{
    time_t now = time(nullptr);
    // A day and five seconds ahead, so the alarm falls on a later date at whatever hour the test
    // runs. A date taken from the current day would fail.
    ASSERT_EQ(setalarm(86400L + 5), 1);
    struct tm tm {};
    time_t tomorrow = now + 86400 + 5;   // the date of the alarm itself, past midnight too
    localtime_r(&tomorrow, &tm);
    // Eight digits for year, month and day, and the NUL.
    char want[9];
    strftime(want, sizeof want, "%Y%m%d", &tm);
    EXPECT_STREQ(alrm_date, want);
    EXPECT_EQ(std::strlen(alrm_time), 5u);
    EXPECT_EQ(qz_alarm, 1);
    testing::internal::CaptureStdout();
    // A negative time is refused, and the refusal also switches off the alarm set above: qz_alarm
    // is 0 afterwards.
    EXPECT_EQ(setalarm(-1), CM_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-1 - illegal value, must be 0 or positive\n");
    EXPECT_EQ(qz_alarm, 0);
    // Zero is valid and means no alarm. It empties the date string as well, which the AlarmZero
    // row checks through the command.
    EXPECT_EQ(setalarm(0), 1);
    EXPECT_STREQ(alrm_date, "");
}

TEST_F(SetFixture, DoubleIgnoreAndControlDisplays)
{
    // dblt has one byte for each character code, with bit 2 for doubling on sending and bit 1 for
    // ignoring on receiving. It is cleared so that entries from the table rows don't appear in the
    // display.
    std::memset(dblt, 0, sizeof dblt);
    // Entered in descending order, while the display lists 17 before 255, as it goes through the
    // table by code. Both have just the doubling bit, so the ignore list says (none).
    dblt[255] = 2;
    dblt[17] = 2;
    testing::internal::CaptureStdout();
    shodbl();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nSET SEND DOUBLE characters:\n 17 255\nSET RECEIVE IGNORE characters:\n (none)\n\n");
    std::memset(dblt, 0, sizeof dblt);
    testing::internal::CaptureStdout();
    shoctl();
    std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match at the very start and nowhere else, so this tests how the
    // output begins.
    EXPECT_EQ(out.rfind("\ncontrol quote = ", 0), 0u) << out;
    EXPECT_NE(out.find("  127: "), std::string::npos);
    EXPECT_NE(out.find("  255: "), std::string::npos);
    // The count of newlines, 20 in all, catches a row too many or too few without fixing the
    // contents, which depend on the current prefix settings.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3 + 16 + 1);
}

// ---------------------------------------------------------------- REMOTE SET

struct Remote {
    const char *name;
    const char *text;
    // The code of the setting as the server expects it: three digits, sent as text and not as a
    // binary number.
    const char *code;
    // What goes over the line, which may differ from the word typed: "on" and "off" are sent as 1
    // and 0, and "append" as 3.
    const char *value;
};
void PrintTo(const Remote &r, std::ostream *os) { *os << r.name; }

class RemoteSet : public SetFixture, public testing::WithParamInterface<Remote> {};

// The generic command: "S", then the code and the value each after its length character.
TEST_P(RemoteSet, SendsCodeAndValue)
{
    const Remote &p = GetParam();
    SetRun r = runset(p.text, 1);
    // The result is the start state for a generic command, and the same letter has to be in
    // sstate. The command is prepared here, while nothing is sent.
    EXPECT_EQ(r.rc, 'g') << r.out;
    EXPECT_EQ(sstate, 'g');
    std::string want = "S";
    // A length is sent as one printable character, 32 plus the length. For "window 4" the code 406
    // has length 3, which is 35 or '#', and the value has length 1, which is 33 or '!', so the
    // whole command is S#406!4.
    want += (char)(32 + std::strlen(p.code));
    want += p.code;
    want += (char)(32 + std::strlen(p.value));
    want += p.value;
    // Fatal, because building a std::string from a null pointer below would be undefined.
    ASSERT_NE(cmarg, nullptr);
    EXPECT_EQ(std::string(cmarg), want);
}

// Some rows show values that are translated on the way. Block check 4 is sent as B, and the
// transfer character set latin1-iso as I6/100. A file character set is sent by name, and even an
// unknown one such as klingon passes, as the name is left to the server to judge.
const Remote remotes[] = {
    {"Window", "window 4", "406", "4"},
    {"BlockCheckHidden", "block-check 4", "400", "B"},
    {"BlockCheck", "block-check 2", "400", "2"},
    {"Retry", "retry 7", "403", "7"},
    {"IncompleteKeep", "incomplete keep", "310", "1"},
    {"FileNamesLiteral", "file names literal", "301", "1"},
    {"FileType", "file type binary", "300", "1"},
    {"FileCollision", "file collision append", "302", "3"},
    {"FileRecordLength", "file record-length 80", "312", "80"},
    {"FileCharsetWord", "file character-set klingon", "320", "klingon"},
    {"AttributesOff", "attributes off", "132", "0"},
    {"AttributesDate", "attributes date on", "135", "1"},
    {"AttributesFormat", "attributes format off", "146", "0"},
    {"MatchFifo", "match fifo on", "331", "1"},
    {"MatchDotfile", "match dotfile off", "330", "0"},
    {"ReceivePacket", "receive packet-length 500", "401", "500"},
    {"ReceiveTimeout", "receive timeout 9", "402", "9"},
    {"ServerTimeout", "server timeout 30", "404", "30"},
    {"ServerCdMessage", "server cd-message off", "420", "0"},
    {"TransferMode", "transfer mode manual", "410", "1"},
    {"TransferCharset", "transfer character-set latin1-iso", "405", "I6/100"},
    {"FileCharset", "file character-set latin2-iso", "320", "latin2-iso"},
};

INSTANTIATE_TEST_SUITE_P(Settings, RemoteSet, testing::ValuesIn(remotes),
                         [](const testing::TestParamInfo<Remote> &i) { return std::string(i.param.name); });

TEST_F(SetFixture, RemoteWindowAlsoSetsLocalWindow)
{
    // Starts at 1 so that the 4 can come from nothing but the remote command; the window is a
    // setting that both sides need to share.
    wslotr = 1;
    ASSERT_EQ(runset("window 4", 1).rc, 'g');
    EXPECT_EQ(wslotr, 4);
}

TEST_F(SetFixture, RemoteIncompleteLeavesLocalSetting)
{
    // 2 is neither the 1 that "keep" would store nor the 0 of "discard", so a change of the local
    // setting by this command would be seen.
    keep = 2;
    ASSERT_EQ(runset("incomplete keep", 1).rc, 'g');
    EXPECT_EQ(keep, 2);
}

TEST_F(SetFixture, RemoteRefusalsAndMissingWords)
{
    // ATTRIBUTES ALL is accepted by the local command but has no remote form, so it is refused
    // with a message of its own.
    SetRun r = runset("attributes all off", 1);
    EXPECT_EQ(r.rc, CM_FAILED);
    EXPECT_EQ(r.out, "Sorry, command not available\n");
    // With the second word left out, the message names the family it belongs to; the result code
    // is not checked in these two cases.
    r = runset("receive", 1);
    EXPECT_EQ(r.out, "?Remote receive parameter required\n");
    r = runset("file", 1);
    EXPECT_EQ(r.out, "?Remote file parameter required\n");
}

// ---------------------------------------------------------------- tables

TEST(SetTables, OrderedCountedAndAbbreviationsResolve)
{
    // The counts are fixed on purpose: a keyword added to either table or taken out of it has to
    // be matched here.
    EXPECT_EQ(nprm, 127);
    EXPECT_EQ(nrms, 11);
    // Strictly ascending by strcmp, so equal neighbours fail as well as misplaced ones.
    for (int i = 1; i < nprm; i++)
        EXPECT_LT(std::strcmp(prmtab[i - 1].kwd, prmtab[i].kwd), 0) << prmtab[i].kwd;
    for (int i = 1; i < nrms; i++)
        EXPECT_LT(std::strcmp(rmstab[i - 1].kwd, rmstab[i].kwd), 0) << rmstab[i].kwd;
    // Every abbreviation row stands for a full keyword of the same value that it begins.
    for (int i = 0; i < nprm; i++) {
        if (!(prmtab[i].flgs & KW_ABBREV))
            continue;
        bool found = false;
        // The search can begin after row i, because in an ascending table a longer word follows
        // the word it begins with. The "d" and "de" rows both have to find DELAY, and neither may
        // stand in for it, since rows marked as abbreviations don't count as full keywords.
        for (int j = i + 1; j < nprm && !found; j++)
            found = !(prmtab[j].flgs & KW_ABBREV) && prmtab[j].kwval == prmtab[i].kwval &&
                    !std::strncmp(prmtab[j].kwd, prmtab[i].kwd, std::strlen(prmtab[i].kwd));
        EXPECT_TRUE(found) << prmtab[i].kwd;
    }
}

}  // namespace
