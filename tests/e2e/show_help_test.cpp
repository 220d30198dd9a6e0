// SHOW and HELP as a user sees them: their exact texts from a command file, the
// topics HELP has none for, the escape-character line, a help file in place of the
// built-in texts, and the more prompt on a terminal (never on standard input).
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace qztest;

// One row of the table: a session to type and what its standard output has to show. Both checks
// are plain substring searches, so a row pins the few lines that matter and leaves the rest of a
// display free to change.
struct Case {
    // Becomes the last part of the test's full name, as in Texts/ShowHelp.Output/ShowAlone.
    // GoogleTest accepts only letters, digits and underscores there, and two rows may not share a
    // name.
    const char *name;
    // Command lines, each ended by a newline. The rows simply stop at the end of their text,
    // without an EXIT command. A backslash is doubled for C++, so "\\fsplit" reaches the program
    // as \fsplit.
    const char *input;
    // Searched for as one unbroken piece, so a text of several lines also tests their order and
    // that nothing stands between them. ShowArrayRange, for instance, passes only if "  2. y"
    // follows the Dimension line directly and "  3. z" follows that.
    const char *out;      // standard output must contain this
    // One string per row. It mostly shows that a selection really left something out:
    // ShowArrayRange asks for elements 2 to 3 and names "  1. x" here.
    const char *absent;   // and must not contain this ("" nothing checked)
};

// GoogleTest finds this overload through the argument's namespace and uses it when it describes a
// parameter. Without it a struct with no printer is dumped as raw bytes, which here would be
// pointer values that differ from run to run.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// The fixture holds no state. It exists to give the parameterized test its parameter type, and
// each row gets its own fixture object.
class ShowHelp : public ::testing::TestWithParam<Case> {};

// The one body behind all rows: it runs the program once for the row, then makes the positive
// check and, where the row has one, the negative check. As each row starts its own run, settings
// made by one row, such as NOPUSH or a defined macro, cannot be seen by the next.
TEST_P(ShowHelp, Output)
{
    // A reference is enough, as GoogleTest keeps the parameter alive for the whole test.
    const Case &c = GetParam();
    RunOptions o;
    o.input = c.input;
    o.env = {{"QZ_LOCKDIR", ""}};   // the program's own lock directory, not the harness's
    RunResult r = run(o);
    // An assertion, not an expectation: once the run itself had a problem, comparing its output
    // would only add misleading failures.
    ASSERT_EQ(problems(r), "");
    // Only standard output is searched. Standard error is appended to the failure message, where
    // it may explain why the expected text did not appear.
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out << r.err;
    // The guard is needed because searching for an empty string succeeds at position 0. Without it
    // every row whose last field is "" would fail, as 0 is never npos.
    if (*c.absent) {
        EXPECT_EQ(r.out.find(c.absent), std::string::npos) << r.out;
    }
}

// Rows often end with SHOW STATUS to learn how the command before it ended: HelpSetWithoutText
// expects SUCCESS though there is no text to show, HelpLogin expects FAILURE. ShowStatusTwice
// proves that this reading does not disturb the status, since FAIL followed by two SHOW STATUS
// commands prints FAILURE both times. A leading newline in an expected text ties it to the start
// of a line, and a trailing one ensures that the value ends there, so " Command height: 30\n"
// would not match a height of 300.
const Case cases[] = {
    {"ShowAlone", "show\nshow status\n",
     "Show what?  (Type \"show ?\" for a list of possibilities.)\n SUCCESS\n", ""},
    {"ShowStatusTwice", "fail\nshow status\nshow status\n", " FAILURE\n FAILURE\n", "SUCCESS"},
    {"ShowCount", "show count\n", " 0\n", ""},
    {"ShowMacroFolded", "define foo echo one, echo (a,b), echo two\nshow macros foo\n",
     "foo = echo one,-\n echo (a,b),-\n echo two\n", ""},
    {"ShowMacroAmbiguous", "define foo 1\ndefine fob 2\nshow macros fo\n", "fo - ambiguous\n", ""},
    {"ShowMacroPatternUnmatched", "show macros zz*\n", "zz* - (not defined)\n", ""},
    {"ShowMacroAll", "define foo 1\nshow macros\n", "Macros:\n", ""},
    {"ShowArrays", "void \\fsplit(x y z,&a)\nshow arrays\n", "Declared arrays:\n", " No arrays declared"},
    {"ShowArrayElement", "void \\fsplit(x y z,&a)\nshow arrays \\&a[2]\n",
     "\\&a[]: Dimension = 3\n  2. y\n", "  1. x"},
    {"ShowArrayRange", "void \\fsplit(x y z,&a)\nshow arrays \\&a[2:3]\n",
     "\\&a[]: Dimension = 3\n  2. y\n  3. z\n", "  1. x"},
    {"ShowArrayUndeclared", "show arrays \\&q\n", "Array not declared: \\&q\n", ""},
    {"ShowGlobals", ".\\%q = hello\nshow globals\n", "Global variables:\n", ""},
    {"ShowGlobalValue", ".\\%q = hello\nshow globals\n", " \\%q = hello\n", ""},
    {"ShowStackTop", "show stack\n", "  0. Prompt: (top level)\n", ""},
    {"ShowVariablesByPattern", "show variables vers*\n", " \\v(version) = ", "\\v(home)"},
    {"ShowVersions", "show versions\n", " Patches: (none)\n UNIX Communications support, 1.0.100, 31 Dec 2026 for Linux\n", ""},
    {"ShowFeatures", "show features\n", "\nMajor optional features not included:\n No Kerberos(TM) authentication\n", ""},
    {"ShowFeaturesOptions", "show features\nshow features\n", " MAXTAKE=54", ""},
    {"ShowCommandAfterSet", "set command height 30\nset command bytesize 7\nshow command\n",
     " Command bytesize: 7 bits\n Command error-display: 1\n", ""},
    {"ShowCommandHeight", "set command height 30\nshow command\n", " Command height: 30\n Command width:  ", ""},
    // The displays take their margins off these sizes, which must not wrap.
    {"ShowCommandNegativeSizeCountsAsZero",
     "set command height -2147483648\nset command width -2147483647\nshow command\n",
     " Command height: 0\n Command width:  0\n", ""},
    {"ShowTerminalIdleOutputOnTheNarrowestWidth",
     "set terminal width -2147483648\nset terminal idle-action output abc\nshow terminal\n",
     "Idle-action: output abc\n", ""},
    {"ShowCommandNoShell", "nopush\nshow command\n", " Access to external commands and programs not allowed\n", ""},
    {"ShowCommandUnknown", "define on_unknown_command echo x\nshow command\n", " ON_UNKNOWN_COMMAND: echo x\n", ""},
    {"ShowExit", "set exit warning always\nshow exit\n", "\n Exit warning always\n Exit on-disconnect: off\n", ""},
    {"ShowPrinter", "show printer\n", "Printer: (default)\n\n", ""},
    {"ShowAlarm", "show alarm\n", "(no alarm set)\n", ""},
    {"ShowSendListEmpty", "show send-list\n", "send-list is empty\n", ""},
    {"ShowSendListInOrder",
     "add send-list /etc/passwd binary pw.bin\nadd send-list /etc/group text\nshow send-list\n",
     "/etc/passwd, mode: binary, alias: pw.bin\n/etc/group, mode: text, alias: (none)\n", "empty"},
    {"ShowSendListCleared", "add send-list /etc/passwd\nclear send-list\nshow send-list\n",
     "send-list is empty\n", "passwd"},
    {"ShowLogs", "show logs\n", "\n Debug log:       (none)\n Packet log:      (none)\n", ""},
    {"ShowLogsConnectionLogOpen", "log connections cx.log\nshow logs\n", "/cx.log\n\n", " Connection log:  (none)"},
    {"ShowLogsConnectionLogClosed", "log connections cx.log\nclose cx\nshow logs\n", " Connection log:  (none)\n\n",
     "cx.log"},
    {"ShowExtendedOptions", "show extended-options\n", " --helpfile:(null)\n", " --nointerrupts"},
    {"ShowServerLoginMasked", "set server login joe secret acct\nshow server\n",
     "Server login:        \"joe\", \"********\", \"acct\"\n", "secret"},
    {"ShowServer", "show server\n", "Function:          Status:\n GET                Enabled\n", ""},
    {"ShowServerNoLogin", "show server\n", "Server login:        (none)\nServer get-path:     (none)\n", ""},
    {"StatisticsBeforeATransfer", "statistics\nstatistics /verbose\nshow status\n",
     " No file transfers yet.\n No file transfers yet.\n SUCCESS\n", ""},
    {"HelpFileOperation", "help file read\n", "Syntax: FILE READ [ switches ] channel [ variable ]", ""},
    {"HelpFileChannelCommand", "help fread\n", "Syntax: FILE READ [ switches ] channel [ variable ]", ""},
    {"HelpFileAlone", "help file\n", "Syntax: FILE operation arguments", ""},
    {"Intro", "intro\nshow status\n", "Welcome to C-Quenzo", ""},
    {"ShowProtocol", "show protocol\n", "Protocol: Quenzo\n\nProtocol Parameters:   Send    Receive\n Timeout (used=", ""},
    {"ShowProtocolBlockCheck", "set block-check 3\nshow protocol\n", "        Block Check:      3\n", ""},
    {"ShowProtocolNegativePaddingIsNone", "set send padding -1\nset receive padding -1\nshow protocol\n",
     " Padding:                0        0 ", ""},
    // Two sizes that each fit but together would make a pool past an int are refused, and
    // the buffers stay as they were.
    {"SetBuffersPastAnIntTogether", "set buffers 2147483647 2147483647\nshow protocol\n",
     "?Integer overflow, use a smaller number please\n", " Buffer Size:  -"},
    {"ShowProtocolModeManual", "set transfer mode manual\nshow protocol\n", " Transfer mode:   manual       Transfer slow-start: ", ""},
    {"ShowProtocolAlsoSee", "show protocol\n", "\nAlso see:\n SHOW FILE, SHOW XFER, SHOW PATTERNS, SHOW STREAMING, SHOW CHARACTER-SETS\n", ""},
    {"ShowProtocolExternal", "set protocol xmodem\nshow protocol\n", "Protocol: XMODEM\n\nExecuted by external commands:\n\n SEND command (binary):        sx %s\n", ""},
    {"ShowTransfer", "set transfer bell off\nshow transfer\n", "\n Transfer Bell: off\n Transfer Interruption: ", ""},
    {"ShowTransferMode", "set transfer mode manual\nshow xfer\n", "\n Transfer Mode: manual\n Transfer Pipes: ", ""},
    {"ShowFileAfterSets", "set file type binary\nset file collision overwrite\nshow file\n",
     " Default file type:       binary\n", ""},
    {"ShowFileCollision", "set file collision discard\nshow file\n", " File collision:          discard\n", ""},
    {"ShowFileManual", "set transfer mode manual\nset file type text\nshow file\n",
     " (but disabled by TRANSFER-MODE MANUAL)\n", " Default file type"},
    {"ShowFileEnd", "show file\n", "\n Also see:\n SHOW PROTOCOL, SHOW XFER, SHOW PATTERNS, SHOW STREAMING, SHOW CHARACTER-SETS\n\n", ""},
    {"ShowAttributesOff", "set attributes off\nshow attributes\n", "Attributes: off\n", " Blocksize:"},
    {"ShowAttributesOne", "set attributes date off\nshow attributes\n", " Blocksize: on\n Date: off\n Disposition: on\n", ""},
    {"ShowCharacterSets", "set file character-set latin1-iso\nset transfer character-set latin1-iso\nshow character-sets\n",
     " File Character-Set: latin1-iso (ISO 8859-1 Latin-1), 8-bit\n", ""},
    {"ShowCharacterSetsTerminalSame", "show character-sets\n", " Terminal character-set: ascii (remote) ascii (local)\n\n", "(via"},
    {"ShowCharacterSetsTerminalVia", "set terminal character-set latin2-iso cp852\nshow character-sets\n",
     " Terminal character-set: latin2-iso (remote) cp852 (local)\n", "(via"},
    {"ShowCharacterSetsTerminalViaLatin1", "set terminal character-set cp437 cp850\nshow character-sets\n",
     " Terminal character-set: cp437 (remote) cp850 (local)\n                         (via latin1-iso)\n", ""},
    {"ShowCharacterSetsTranslationOff", "set transfer translation off\nshow character-sets\n",
     " Because transfer translation is off, the following are ignored:\n\n", ""},
    {"ShowLanguages", "show languages\n", "\nLanguage-specific translation rules: none\n\n Transfer Translation: on\n", ""},
    {"ShowPatternsBraced", "set file binary-patterns *.zip {a b}\nshow patterns\n",
     "\n File binary-patterns: \n  *.zip {a b}\n", ""},
    {"ShowPatternsEmpty", "set file binary-patterns\nshow patterns\n", "\n File binary-patterns: (none)\n", ""},
    {"ShowPatternsHead", "show patterns\n", " Maximum patterns allowed: 256\n", ""},
    {"ShowStreamingOff", "set streaming off\nshow streaming\n",
     " Streaming will not be requested and will not be done.\n Last transfer: no streaming, 0 cps.\n\n", ""},
    {"ShowStreamingRemoteOn", "set streaming on\nshow streaming\n", " Streaming will be done if requested.\n", ""},
    {"ShowTransmitEof", "set transmit eof \\13\nset transmit pause 1\nshow transmit\n",
     " Transmit EOF:                    ^M\n", ""},
    {"ShowTransmitPauseSingular", "set transmit pause 1\nshow transmit\n",
     " Transmit Pause:                  1 (millisecond)\n", ""},
    {"HelpFunctionPlain", "help function upper\n", "\n\\fupper(s)\n  s = text.\nReturns string:\n", ""},
    {"HelpFunctionWithPrefixAndArguments", "help function \\fupper(x)\nshow status\n", "\\fupper(s)\n", "FAILURE"},
    {"HelpFunctionWithPrefix", "help function fupper\nshow status\n", "\\fupper(s)\n", "FAILURE"},
    {"HelpFunctionSynonym", "help function doy\n", "\\fdayofyear([d])\n", ""},
    {"HelpFunctionUnknown", "help function nosuch\n", "?No such function - \"nosuch\"\n", ""},
    {"HelpFunctionAlone", "help function\n", "\n Type SHOW FUNCTIONS to see a list of available functions.\n", ""},
    {"HelpFunctionDimension", "help function dimension\n", "Sorry, help not available for \"help function dimension\"\n", ""},
    {"HelpFunctionWord", "help function word\n", "\n\\fword(s1,n1[,s2[,s3[,n2[,n3]]]])\n", ""},
    {"HelpSetAlone", "help set\n", "\nSyntax: SET parameter [ value ]\n", ""},
    {"HelpSetParameter", "help set window-size\n", "\nSyntax: SET WINDOW-SIZE number\n", ""},
    {"HelpSetHiddenSynonym", "help set baud\n", "\nSyntax: SET SPEED bits-per-second\n", ""},
    {"HelpSetWithoutText", "help set hints\nshow status\n", "Not available - \"help set hints\"\n SUCCESS\n", ""},
    {"HelpSetLine", "help set line\n", " Typical device name for this platform: /dev/ttyS0.\n", ""},
    {"HelpSetLineEnd", "help set line\n", "Also see HELP SET MODEM, HELP SET DIAL, HELP SET SPEED, HELP SET FLOW.\n", ""},
    {"HelpSetGetPutRemote", "help set get-put-remote\n", "Syntax: SET GET-PUT-REMOTE { AUTO, FTP, QUENZO }\n", ""},
    {"HelpRemoteAlone", "help remote\n", "\nSyntax: REMOTE command [ arguments ]", ""},
    {"HelpRemoteCommand", "help remote cd\n", "\nSyntax: REMOTE CD [ directory ]\n", ""},
    {"HelpRemoteSynonymLine", "help remote delete\n", "\nSynonym: RDELETE.\n", ""},
    {"HelpRemoteSet", "help remote set\n", "\nSyntax: REMOTE SET parameter value\n", ""},
    {"HelpRemoteWithoutText", "help remote cdup\n", "?Sorry, no help available - \"help remote cdup\"\n", ""},
    {"HelpOptionsOverview", "help options\n", "\nUsage: quenzo [filename]", ""},
    {"HelpOptionsOne", "help options -s\n", "\n -s <arg> (action option)\n     SEND file(s)\n", " -r "},
    {"HelpOptionsTwoLetters", "help options sx\n", "?A single character, please, or carriage to list them all.\n", ""},
    {"HelpOptionsAll", "help options all\n", "The following command-line options are available:\n\n", ""},
    {"HelpOptionsAllExtended", "help options all\n", "\nThe following extended options are available:\n\n", ""},
    {"HelpExtendedOption", "help extended-options helpfile\n", "\n--helpfile:<filename>\n   ", "--bannerfile"},
    {"HelpExtendedOptionsAll", "help extended-options\n", "--bannerfile:<filename>\n", ""},
    {"ShowCommunicationsRemoteMode", "show communications\n",
     " Lockfile directory: /var/lock\n Typical port device name: /dev/ttyS0\n\n", " Terminal bytesize:"},
    {"ShowCommunicationsParity", "set parity even\nshow communications\n", " Parity: even, duplex: full, flow: ", ""},
    {"ShowCommunicationsFooter", "show communications\n", "Type SHOW DIAL to see DIAL-related items.\nType SHOW MODEM to see modem-related items.\n", ""},
    {"ShowTerminal", "set terminal bytesize 8\nshow terminal\n",
     "\nTerminal parameters:\n   Bytesize: Command: 8 bits              Terminal: 8 bits         \n", ""},
    {"ShowTerminalEscape", "show terminal\n", " Escape character: Ctrl-\\ (ASCII 28, FS): enabled\r\n Terminal character-set: ", ""},
    {"ShowFlowControl", "show flow-control\n", "\nDefaults by connection type:\n  remote        : none\n", "x.25"},
    {"ShowFlowControlModem", "show flow-control\n", "  modem         : rts/cts\n  tcp/ip        : none\n  ssh ", ""},
    {"ShowInputBeforeAnyInput", "show input\n", " Last INPUT:             -1 (INPUT command not yet given)\n", ""},
    {"ShowInputCase", "set input case observe\nshow input\n", " Input case:             observe\n", ""},
    {"ShowInputBufferFilled",
     "set host /pipe printf 0123456789; sleep 2\nset input buffer-length 10\ninput /nowrap 5 zzz\n"
     "show input\n",
     " Last INPUT:             6 (the INPUT buffer filled up with /NOWRAP)\n", ""},
    {"ShowOutput", "set output pacing 20\nshow output\n", " Output pacing:          20 (milliseconds)\n Output special-escapes: ", ""},
    {"ShowTriggerNone", "show trigger\n", " Triggers: (none)\n", ""},
    {"ShowTriggers", "set terminal trigger {abc} {de f}\nshow trigger\n",
     " Triggers:\n", " Triggers: (none)"},
    {"ShowScripts", "set take echo on\nshow scripts\n", " Take  echo:             on\n", ""},
    {"ShowScriptsTail", "show scripts\n", " Command buffer length:  32763\n Atom buffer length:     10238\n", ""},
    {"ShowNetworkHead", "show network\n",
     "\nNetwork directory: (none)\nSSH COMMAND: ssh -e none\n\nSupported networks:\n TCP/IP", ""},
    {"ShowNetworkSshCommand", "set ssh command myssh -x\nshow network\n", "SSH COMMAND: myssh -x\n", ""},
    {"ShowNetworkWithTcpAndTelnet", "show network\n", " http-proxy: (none)\n\nSET TELNET parameters:\n", ""},
    {"ShowNetworkNoConnection", "show network\n", "\nActive network connection:\n Host: none, via: tcp/ip\n\n", ""},
    {"ShowNetworkPipe", "set network type pipe\nshow network\n", " Host: none, via: pipe\n", "SET TCP parameters"},
    {"ShowTcp", "show tcp\n",
     "\nSET TCP parameters:\n Reverse DNS lookup: automatic\n DNS Service Records lookup: off\n Keepalive: on\n"
     " Linger: off\n DontRoute: off\n Nodelay: off\n Send buffer: (default size)\n"
     " Receive buffer: (default size)\n address: (none)\n http-proxy: (none)\n\n", ""},
    {"ShowTcpAfterSets",
     "set tcp keepalive off\nset tcp sendbuf 4096\nset tcp nodelay on\nset tcp address 127.0.0.1\n"
     "set tcp linger on 0\nset tcp http-proxy 127.0.0.1:3128\nshow tcp\n",
     " Keepalive: off\n Linger: on, no timeout\n DontRoute: off\n Nodelay: on\n Send buffer: 4096 bytes\n"
     " Receive buffer: (default size)\n address: 127.0.0.1\n http-proxy: 127.0.0.1:3128\n", ""},
    {"ShowTcpLingerSeconds", "set tcp linger on 5\nshow tcp\n", " Linger: on, 5 seconds\n", ""},
    {"ShowTcpNotTcpip", "set network type pipe\nshow tcp\nshow status\n", "\n\n SUCCESS\n", "SET TCP"},
    {"ShowTelnet", "show telnet\n",
     "\nSET TELNET parameters:\n echo: local\n NVT newline-mode: on (cr-lf)\n"
     " quenzo: u, requested; me, requested;  u, n/a me, n/a;\n BINARY newline-mode: raw (cr)\n"
     " binary-mode: u, accepted;  me, accepted; u, NVT; me, NVT\n binary-transfer-mode: off\n", ""},
    {"ShowTelnetNewlineModes",
     "set telnet echo remote\nset telnet newline-mode nvt off\nset telnet newline-mode binary-mode lf\nshow telnet\n",
     " echo: remote\n NVT newline-mode: off (cr-nul)\n", ""},
    {"ShowTelnetBinaryNewline", "set telnet newline-mode binary-mode lf\nshow telnet\n", " BINARY newline-mode: (lf)\n", ""},
    {"ShowTelnetBinaryModes", "set telopt binary-mode requested accepted\nshow telnet\n",
     " binary-mode: u, accepted;  me, requested; u, NVT; me, NVT\n", ""},
    {"ShowTelnetBugs", "set telnet bug binary-me-means-u-too on\nshow telnet\n",
     " bug binary-me-means-u-too: on\n bug binary-u-means-me-too: off\n bug sb-implies-will-do: on\n"
     " bug auth-krb5-des: on\n", ""},
    {"ShowTelnetTerminalType", "set telnet terminal-type vt220\nshow telnet\n", " terminal-type: vt220\n", ""},
    {"ShowTelnetEnvironment",
     "set telnet environment job myjob\nset telnet environment systemtype LINUX\n"
     "set telnet environment uservar FOO bar\nset telnet location here\nshow telnet\n",
     "   JOB    : myjob\n", ""},
    {"ShowTelnetEnvironmentTail",
     "set telnet environment systemtype LINUX\nset telnet environment uservar FOO bar\n"
     "set telnet environment uservar NONE\nset telnet location here\nshow telnet\n",
     "   SYSTEM : LINUX\n   FOO    : bar\n  LOCATION: here\n\n", "NONE"},
    {"ShowTelopt", "show telopt\n",
     "\nTelnet Option          Me (client)   U (client)  Me (server)   U (server)\n\n"
     "000 BINARY                ACCEPTED     ACCEPTED     ACCEPTED     ACCEPTED\n"
     "                              WONT         DONT                          \n001 ECHO", ""},
    {"ShowTeloptLast", "show telopt\n",
     "049 FORWARD-X              REFUSED      REFUSED      REFUSED      REFUSED\n"
     "                              WONT         DONT                          \n\n", "002 RCP"},
    {"ShowTeloptAfterSets", "set telopt binary-mode requested accepted\nshow telopt\n",
     "000 BINARY               REQUESTED     ACCEPTED     ACCEPTED     ACCEPTED\n", ""},
    {"ShowTeloptServerMode", "set telopt /server echo required\nshow telopt\n",
     "001 ECHO                   REFUSED     ACCEPTED     REQUIRED      REFUSED\n", ""},
    {"ShowDialHead", "show dial\n",
     " Modem type: generic, speed: unknown, carrier: auto\n Dial status:  -1 = (none)\n\n Dial directory: (none)\n"
     " Dial method:  auto            Dial sort: on\n Dial hangup:  on              Dial display: off\n", ""},
    {"ShowDialDefaults", "show dial\n",
     " Dial retries: (auto)          Dial interval: 10\n Dial timeout: 0 (auto)        Redial number: (none)\n"
     " Dial confirmation: off        Dial convert-directory: ask\n Dial ignore-dialtone: off     Dial pacing: -1\n", ""},
    {"ShowDialConnectAndRestrict", "show dial\n",
     " Dial country-code:            (none)      Dial connect:  auto verbose\n"
     " Dial area-code:               (none)      Dial restrict: none\n Dial lc-area-codes:           (none)\n", ""},
    {"ShowDialTail", "show dial\n",
     " Dial force-long-distance      off\n", "Type SHOW MODEM"},
    {"ShowDialLists", "show dial\n",
     " Dial pbx-exchange:            (none)\n Dial toll-free-prefix:        (none)\n"
     " Dial pbx-inside-prefix:       (none)\n Dial pbx-outside-prefix:      (none)\n Dial macro:                   (none)\n", ""},
    {"ShowModemNone", "set modem type none\nshow modem\nshow status\n",
     " Modem type: none\n\n No modem selected, so DIAL and most SET MODEM commands have no effect.\n"
     " Use SET MODEM TYPE to select a modem.\n SUCCESS\n", ""},
    {"ShowIqsd", "show iqsd\nshow status\n",
     "IQS Settings\r\n  Anonymous Initfile:  <none>\r\n  Anonymous Login:     1\r\n", ""},
    {"ShowIqsdTail", "show iqsd\nshow status\n",
     "  Timeout (seconds):   300\r\n", ""},
    {"ShowIqsdEnd", "show iqsd\nshow status\n",
     "  Xferfile:            <none>\r\n  Xferlog:             0\r\n SUCCESS\n", ""},
    {"ShowOptionsDefaults", "show options\n",
     "\n DELETE /NOASK /NODOTFILES /NOLIST /NOHEADING\n\n"
     " DIRECTORY /ALL /VERBOSE /BACKUP /NOHEADING /SORT:NAME /ASCENDING\n\n"
     "PURGE (no options set)\n TYPE  (no options set)\n\n", ""},
    {"ShowOptionsDelete", "set options delete /list /ask\nshow options\n",
     "\n DELETE /ASK /NODOTFILES /LIST /NOHEADING\n", ""},
    {"ShowOptionsDirectory", "set options directory /files /sort:size /reverse /message:hi\nshow options\n",
     " DIRECTORY /FILES /VERBOSE /BACKUP /NOHEADING /SORT:SIZE /REVERSE /MESSAGE:{hi}\n", ""},
    {"ShowOptionsDirectoryNoSort", "set options directory /nosort /directories\nshow options\n",
     " DIRECTORY /DIRECTORIES /VERBOSE /BACKUP /NOHEADING /NOSORT  /ASCENDING\n", ""},
    {"ShowOptionsType", "set options type /page /width:60\nshow options\n", " TYPE  /PAGE /WIDTH:60\n", ""},
    {"ShowRename", "show rename\n", " rename collision: overwrite\n rename list:      off\n", ""},
    {"ShowRenameAfterSets", "set rename collision fail\nset rename list on\nshow rename\nshow status\n",
     " rename collision: fail\n rename list:      on\n SUCCESS\n", ""},
    {"HelpAlone", "help\n", "\nType EXIT to leave the program.\n", ""},
    {"HelpHelp", "help help\n", "Type HELP OPTIONS for the command-line options.\n\n", ""},
    {"HelpDot", "help .\n", "\nSyntax: .name = text", "Syntax: DEFINE"},
    {"HelpDefine", "help define\n", "\nSyntax: DEFINE name [ definition ]\n", "Syntax: .name"},
    {"HelpAbbreviation", "help s\n", "\nSyntax: SEND [ switches ] filespec [ as-name ]\n", ""},
    {"HelpSharedText", "help quit\n", "Syntax: EXIT (or QUIT)", ""},
    {"HelpToken", "help #\n", "Syntax: COMMENT text", ""},
    {"HelpHiddenRemoteForm", "help rdir\n", "Short for REMOTE DIRECTORY.", ""},
    {"HelpLogin", "help login\nshow status\n", "Sorry, help not available for \"login\"\n FAILURE\n", ""},
    {"HelpConnectEscape", "set escape 28\nhelp connect\n",
     "Your escape character is Ctrl-\\ (ASCII 28, FS)\r\n", ""},
    {"HelpPushWithoutShell", "nopush\nhelp push\nshow status\n",
     "Sorry, help not available for \"help push\"\n FAILURE\n", "Syntax: PUSH"},
};

// ValuesIn copies the rows, and their pointers stay valid because they refer to string literals.
// The lambda takes each test's suffix from the row's name. Without it the tests would be numbered,
// and adding a row in the middle would rename all that follow.
INSTANTIATE_TEST_SUITE_P(Texts, ShowHelp, ::testing::ValuesIn(cases),
                         [](const auto &i) { return std::string(i.param.name); });

// Inside a command file the stack shows the file with its full name and line.
TEST(Show, StackInACommandFile)
{
    // The ECHO line is there to push SHOW STACK down to the second line, so that the expected line
    // number differs from that of a file that has only just been opened.
    RunResult r = run_script("echo x\nshow stack\n");
    ASSERT_EQ(problems(r), "");
    // The match begins at the last slash of the path, because the directory in front of it depends
    // on where the script was written. It also fixes the order of the display: the file's entry
    // comes directly before level 0, so the innermost level is listed first.
    EXPECT_NE(r.out.find("/script.qz (line 2)\n  0. Prompt: (top level)\n"), std::string::npos) << r.out;
    // The slash after the label shows that the path is absolute without naming the directory. The
    // file is level 1, directly above the prompt at level 0.
    EXPECT_NE(r.out.find("  1. File  : /"), std::string::npos) << r.out;
}

// With no editor set, the one of the environment is taken and kept.
TEST(Show, EditorFromTheEnvironment)
{
    RunOptions o;
    // Setting the variable explicitly makes the result independent of whatever editor the machine
    // running the tests has configured.
    o.env = {{"EDITOR", "myedit"}};
    o.input = "show editor\n";
    RunResult r = run(o);
    ASSERT_EQ(problems(r), "");
    // The options line is part of the match, so the test also requires that taking the editor from
    // the environment leaves its options unset.
    EXPECT_NE(r.out.find("\n editor:  myedit\n options: (none)\n"), std::string::npos) << r.out;
}

// The help file replaces every built-in topic.
TEST(Help, HelpFileReplacesTheTexts)
{
    // Declared first and kept in scope to the end of the test, so the directory is there for as
    // long as the program may want to read the help file.
    TempDir d;
    d.write("help.txt", "local help\n");
    RunOptions o;
    // The file name is joined to the option by a colon within a single argument, the same form
    // that HELP EXTENDED-OPTIONS describes for it.
    o.args = {"--helpfile:" + d.file("help.txt")};
    // SEND is a topic with a built-in text, as the HelpAbbreviation row shows, so there is
    // something for the help file to displace.
    o.input = "help send\n";
    RunResult r = run(o);
    ASSERT_EQ(problems(r), "");
    // The check looks for the opening words of the built-in SEND text, which must not appear when
    // a help file has been named.
    EXPECT_EQ(r.out.find("Syntax: SEND"), std::string::npos) << r.out << r.err;
}

// A text longer than the screen stops at the more prompt; "n" ends it there.
TEST(Help, PagingStopsAtTheMorePrompt)
{
    // Eight lines are too few for the general HELP text, so the display has to pause. The second
    // number is the width in columns.
    Pty t(RunOptions{}, 8, 80);
    // The first prompt is awaited before anything is typed, so that the command is not sent while
    // the program is still starting up. If it never comes, the remaining steps would make no
    // sense, hence the assertion.
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    // On a terminal the Enter key sends a carriage return, not the newline that the tests on
    // standard input use.
    t.send("help\r");
    ASSERT_TRUE(t.expect("more? ")) << t.since_mark();
    // A single key answers the prompt, with no carriage return after it.
    t.send("n");
    // Waiting for the command prompt shows that HELP as a whole has ended, and makes sure that all
    // it was going to print has arrived before the text is examined.
    ASSERT_TRUE(t.expect(kPrompt)) << t.since_mark();
    // This has to come before the second HELP. The whole session is searched, and the words looked
    // for belong to the closing line of the same text, which the second pass is meant to print.
    EXPECT_EQ(t.text().find("HELP OPTIONS"), std::string::npos) << t.text();
    // The same command again, this time to be continued, so that both answers are tried within one
    // session. It also shows that declining once does not suppress the pause next time.
    t.send("help\r");
    ASSERT_TRUE(t.expect("more? ")) << t.since_mark();
    t.send("y");
    // The closing line of the text. Only one "y" has been sent, so a single answer must be enough
    // to reach it on this screen size.
    EXPECT_TRUE(t.expect("Type HELP OPTIONS for the command-line options.")) << t.since_mark();
    ASSERT_TRUE(t.expect(kPrompt)) << t.since_mark();
    t.send("exit\r");
    // Waiting for the exit comes before the last look at the transcript, so that anything printed
    // while the program shuts down is included.
    EXPECT_EQ(t.wait_exit(), 0) << t.text();
    // The terminal session does not go through the run functions whose results the other tests
    // hand to problems(), so the sanitizer output is checked for here, in the transcript itself.
    EXPECT_EQ(sanitizer_report(t.text()), "");
}

// Types the command on a 12-line terminal, declines at the more prompt and hands
// back the whole session once the program has exited.
std::string declined_at_more(const char *command, const char *before_prompt)
{
    // Twelve lines leave room for the top of the displays tested here but not for their ends,
    // which is what the callers rely on.
    Pty t(RunOptions{}, 12, 80);
    // Expectations are used throughout this function, because GoogleTest's fatal assertions
    // contain a bare return and do not compile in a function that returns a value. After a failure
    // the remaining steps therefore still run.
    EXPECT_TRUE(t.expect(kPrompt)) << t.text();
    // The conversion to std::string is needed, as two C strings cannot be joined with a plus sign.
    t.send(std::string(command) + "\r");
    EXPECT_TRUE(t.expect("more? ")) << t.since_mark();
    // Looked for while the program is still waiting at the pause, so a match proves that the text
    // belongs to the first screen. It also shows that the display had really started, without
    // which a later check for absent text would prove nothing.
    EXPECT_NE(t.text().find(before_prompt), std::string::npos) << t.text();
    t.send("n");
    // The command prompt must return after a single "n". A display that merely skipped one part
    // and paused again would fail here.
    EXPECT_TRUE(t.expect(kPrompt)) << t.since_mark();
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.text();
    EXPECT_EQ(sanitizer_report(t.text()), "");
    // Taken after the exit, so the transcript is complete and callers can check that a text is
    // absent from all of it.
    return t.text();
}

// A SHOW display longer than the screen stops at the more prompt as well.
TEST(Show, FilePagesOnASmallScreen)
{
    // The second argument is a line from near the top of the display, expected before the pause.
    std::string text = declined_at_more("show file", " Transfer mode:");
    // SHOW FILE closes with its "Also see" lines, as the ShowFileEnd row requires, so finding them
    // here would mean that the display went on after being declined.
    EXPECT_EQ(text.find("Also see"), std::string::npos) << text;
}

// SHOW TELOPT lists exactly its fourteen options, in order, two lines each.
TEST(Show, TeloptListsItsOptions)
{
    RunResult r = run_input("show telopt\n");
    ASSERT_EQ(problems(r), "");
    // Collects the three-digit option numbers in the order printed, each followed by a space, so
    // that one comparison covers which options appear, their order and any repeats.
    std::string nums;
    // The end of the column heading with the blank line after it, which marks where the table
    // proper begins.
    size_t pos = r.out.find("U (server)\n\n");
    ASSERT_NE(pos, std::string::npos) << r.out;
    int lines = 0;
    // The text searched for is 12 characters long: 10 for "U (server)" and 2 for the newlines.
    // Starting 12 past its position puts the first pass on the "000 BINARY" line. Starting any
    // earlier would meet the blank line and end the loop at once.
    for (size_t b = pos + 12; b < r.out.size();) {
        size_t e = r.out.find('\n', b);
        std::string l = r.out.substr(b, e - b);
        // A blank line closes the table, so whatever the program prints afterwards is not counted.
        if (l.empty())
            break;
        // Counts both kinds of line, those that name an option and the WONT and DONT lines beneath
        // them. The latter add nothing to the list of numbers and are checked only through this
        // total.
        lines++;
        // An option's first line starts with its number in the first column, while its second line
        // starts with spaces. The cast is required because isdigit is undefined for negative
        // values, which a plain char can hold. Reading the first character is valid since empty
        // lines have already left the loop.
        if (isdigit((unsigned char)l[0]))
            nums += l.substr(0, 3) + " ";
        // Steps over the newline to the start of the next line.
        b = e + 1;
    }
    // The trailing space in the expected string comes from the way the loop adds one after every
    // number, the last included.
    EXPECT_EQ(nums, "000 001 003 023 024 031 035 037 038 039 044 046 047 049 ");
    // 14 options at 2 lines each. If one option lost its second line, the numbers above would
    // still match but this would give 27.
    EXPECT_EQ(lines, 28);
}

// The terminal type the peer would be sent comes from TERM while none is set.
TEST(Show, TelnetTerminalTypeFromTheEnvironment)
{
    RunOptions o;
    // The variable is given a known value, so that the result does not depend on the terminal from
    // which the tests are started.
    o.env = {{"TERM", "vt100"}};
    o.input = "show telnet\n";
    RunResult r = run(o);
    ASSERT_EQ(problems(r), "");
    // The parenthesis is the point of this check: the setting itself is still reported as none,
    // and the value from the environment is named only as what would be used.
    EXPECT_NE(r.out.find(" terminal-type: none (vt100 will be used)\n"), std::string::npos) << r.out;
    // Only the environment is replaced. The input from the first run stays in the options, so the
    // same SHOW TELNET is repeated with an empty TERM.
    o.env = {{"TERM", ""}};
    r = run(o);
    ASSERT_EQ(problems(r), "");
    // The newline directly after "none" tells this result from the first one, where the same words
    // are followed by a space and the remark in parentheses.
    EXPECT_NE(r.out.find(" terminal-type: none\n"), std::string::npos) << r.out;
}

// SHOW NETWORK counts the lines of its TCP and Telnet parts as its own: declining
// the more prompt there ends the whole display.
TEST(Show, NetworkPagingEndsInsideItsParts)
{
    // On a 12-line screen the prompt comes inside the TCP part unless the host has
    // many addresses; either way nothing after it may be shown.
    std::string text = declined_at_more("show network", "Supported networks:");
    // The heading that follows the TCP and Telnet parts. If a part ended by the "n" did not pass
    // that on to the display around it, the display would resume and print this.
    EXPECT_EQ(text.find("Active network connection"), std::string::npos) << text;
    // The Telnet part comes after the TCP part, so it must not start either once the TCP part has
    // been declined.
    EXPECT_EQ(text.find("SET TELNET parameters"), std::string::npos) << text;
}

// No SHOW prints a password that a SET stored: not the server login's, not the
// HTTP proxy's user or password, not the login script's.
TEST(Show, NoDisplayShowsAPassword)
{
    // Every topic but KEY, which reads the keyboard, and those still refused as not
    // available (a refusal ends a command file): SEXPRESSION.
    static const char *const topics[] = {
        "alarm", "arguments", "arrays", "associations", "attributes", "browser", "cd", "character-sets",
        "command", "communications", "connection", "control-prefixing", "count", "default", "dial",
        "double/ignore", "editor", "escape", "exit", "extended-options", "features", "file",
        "flow-control", "ftp", "functions", "globals", "history", "input", "iqsd", "languages", "logs",
        "macros", "modem", "network", "options", "output", "parameters", "patterns", "printer",
        "protocol", "rename", "scripts", "send-list", "server", "ssh", "stack", "status", "streaming",
        "tcp", "telnet", "telopt", "terminal", "transfer", "transmit", "trigger", "variables", "versions"};
    // The four passwords share a common stem and differ in their last letter. One search for the
    // stem covers them all, and the letter seen in a failing output tells which setting leaked.
    // The proxy's user name is a separate word and needs its own search.
    std::string in = "set server login joe s3cretA acct\n"
                     "set tcp http-proxy /user:pxuser /password:s3cretB 127.0.0.1:3128\n"
                     "set login password s3cretC\n"
                     "set ftp anonymous-password s3cretD\n";
    // All topics run in the same session, after the SET commands, so every display has the stored
    // values at hand. A topic added to the list is covered without further changes, provided the
    // program accepts it.
    for (const char *t : topics)
        in += std::string("show ") + t + "\n";
    RunResult r = run_input(in);
    ASSERT_EQ(problems(r), "");
    // The proxy is shown by host and port alone. This also proves that the SET was accepted. If it
    // had been refused, no password would have been stored, and its absence from the output would
    // mean nothing.
    EXPECT_NE(r.out.find(" http-proxy: 127.0.0.1:3128\n"), std::string::npos) << r.out;
    // The same proof for the server login: user and account appear as they were set, with
    // asterisks in place of the password.
    EXPECT_NE(r.out.find("\"joe\", \"********\", \"acct\""), std::string::npos) << r.out;
    // This line is printed by SHOW VERSIONS, the last topic in the list, so finding it shows that
    // the session got through to the end. For that to hold, VERSIONS has to stay last when topics
    // are added.
    EXPECT_NE(r.out.find(" Patches: (none)\n"), std::string::npos) << "not every SHOW ran\n" << r.out;
    // Both output streams are searched for each word, as a value that reached only an error
    // message would be just as visible to the user.
    for (const char *secret : {"s3cret", "pxuser"}) {
        EXPECT_EQ(r.out.find(secret), std::string::npos) << secret << "\n" << r.out;
        EXPECT_EQ(r.err.find(secret), std::string::npos) << secret << "\n" << r.err;
    }
}

// Without a terminal the same text comes whole, with no prompt.
TEST(Help, NoMorePromptOnStandardInput)
{
    // The same command that pauses on the small terminal in the paging test, here with its input
    // supplied as text.
    RunResult r = run_input("help\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(r.out.find("more?"), std::string::npos) << r.out;
    // This stands in the closing line of the text, so it shows that the output was not cut short.
    // The check above alone would also pass if HELP had printed nothing.
    EXPECT_NE(r.out.find("Type HELP OPTIONS"), std::string::npos) << r.out;
}

}  // namespace
