// The long help texts: introduction, news, copyright, and the second-word topics.
#include "settings/help.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "cmd/parser.h"
#include "core/options.h"
#include "core/startup.h"
#include "ftp/ftp.h"
#include "settings/set.h"
#include "settings/show.h"
#include "sys/line.h"
#include "sys/console.h"
#include "sys/timers.h"
#include <string>

const char *introtxt[] = {
    "Welcome to C-Quenzo, a communications program for serial lines, modems and",
    "network connections, with its own file-transfer protocol and a command",
    "language that is also its scripting language.",
    " ",
    "To reach another computer:",
    "  SET LINE /dev/ttyS0, SET SPEED 9600, then DIAL number or CONNECT;",
    "  or TELNET host, SSH host, RLOGIN host, or SET HOST host port.",
    "CONNECT starts the terminal session; the escape character followed by C",
    "comes back to this prompt.",
    " ",
    "To transfer files with another copy of this program, or a compatible one:",
    "  SEND file on one side, RECEIVE on the other; or run SERVER on the other",
    "  side and use GET, SEND and the REMOTE commands from this one.",
    "FTP and HTTP talk to file and web servers.",
    " ",
    "Commands can be abbreviated, completed with Tab or Esc, and explained with",
    "\"?\" at any point.  HELP command gives help on a command; TAKE file runs",
    "the commands in a file; DEFINE makes macros.  EXIT leaves the program.",
    "",
};

const char *newstxt[] = {
    "This is the first release of C-Quenzo.  Type HELP for an orientation and",
    "INTRO for an introduction.",
    "",
};

// The program's copyright and licence, as COPYRIGHT and LICENSE show them.
const char *copyright[] = {
    "Copyright (C) the quenzo developers.",
    " ",   // a blank line: an empty entry ends the text
    "Redistribution and use in source and binary forms, with or without",
    "modification, are permitted provided that the following conditions are met:",
    " ",
    " 1. Redistributions of source code must retain the above copyright notice,",
    "    this list of conditions and the following disclaimer.",
    " 2. Redistributions in binary form must reproduce the above copyright",
    "    notice, this list of conditions and the following disclaimer in the",
    "    documentation and/or other materials provided with the distribution.",
    " ",
    "THIS SOFTWARE IS PROVIDED \"AS IS\" AND WITHOUT ANY EXPRESS OR IMPLIED",
    "WARRANTIES, INCLUDING, WITHOUT LIMITATION, THE IMPLIED WARRANTIES OF",
    "MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE.",
    ""};

// HELP SET: one text per parameter code; hidden synonyms share their parameter's.
struct sethelptext {
    int code;
    const char *text;
};

static constexpr sethelptext sethelps[] = {
    {XYALRM, "Syntax: SET ALARM [ { seconds, hh:mm:ss } ]\n"
             "  Sets the alarm: a number of seconds from now, or a time of day.  IF ALARM\n"
             "  then tells whether it has passed.  SET ALARM alone clears it."},
    {XYTIMER, "Syntax: SET ASK-TIMER number\n"
              "  Seconds that ASK, ASKQ, GETOK and GETC wait for an answer; 0 (the default)\n"
              "  waits for ever."},
    {XYATTR, "Syntax: SET ATTRIBUTES { ON, OFF }\n"
             "  Sends and accepts the file attribute packets (size, date, type, character set\n"
             "  and the rest) during transfers.  SET ATTRIBUTES name { ON, OFF } turns one of\n"
             "  them on or off: CHARACTER-SET, DATE, DISPOSITION, LENGTH, TYPE, SYSTEM-ID,\n"
             "  PERMISSIONS, ..."},
    {XYBACK, "Syntax: SET BACKGROUND { OFF, ON }\n"
             "  ON runs as if in the background: no prompts and no messages on the screen.\n"
             "  OFF (the default) decides by whether standard input is a terminal."},
    {XYBELL, "Syntax: SET BELL { ON, OFF }\n"
             "  Whether the program rings the terminal bell, for example at an error."},
    {XYBCC, "Syntax: SET BLOCK-CHECK { 1, 2, 3, BLANK-FREE-2 }\n"
            "  The block check of file-transfer packets: 1 a 6-bit checksum, 2 a 12-bit\n"
            "  checksum, 3 a 16-bit CRC (the strongest), BLANK-FREE-2 a 12-bit checksum\n"
            "  that contains no blanks."},
    {XYBROWSE, "Syntax: SET BROWSER [ program ]\n"
               "  The web browser that BROWSE starts; without a name, the default one."},
    {XYBUF, "Syntax: SET BUFFERS n1 [ n2 ]\n"
            "  The sizes of the send (n1) and receive (n2) packet buffers, in bytes."},
    {XYCARR, "Syntax: SET CARRIER-WATCH { AUTO, OFF, ON } [ timeout ]\n"
             "  Whether the carrier signal of a serial line is required: ON requires it, OFF\n"
             "  ignores it, AUTO requires it only during a CONNECT.  The timeout is how many\n"
             "  seconds an open waits for it."},
    {XYCASE, "Syntax: SET CASE { ON, OFF }\n"
             "  ON makes the text comparisons of IF, INPUT and the search functions tell\n"
             "  upper and lower case apart; OFF (the default) does not."},
    {XYCD, "Syntax: SET CD { HOME directory, MESSAGE { ON, OFF, FILE list }, PATH dirlist }\n"
           "  HOME names the directory CD goes to when none is given; MESSAGE shows a\n"
           "  directory's message file when CD enters it; PATH is where CD looks for a\n"
           "  relative directory name."},
    {XYCLEAR, "Syntax: SET CLEAR-CHANNEL { AUTO, ON, OFF }\n"
              "  ON tells the transfer protocol that the connection is transparent to every\n"
              "  byte, so that control characters need no prefix; AUTO decides by the kind of\n"
              "  connection."},
    {XYCMD, "Syntax: SET COMMAND parameter value\n"
            "  Settings of the command parser: AUTODOWNLOAD, BYTESIZE { 7, 8 }, ERROR-DISPLAY,\n"
            "  HEIGHT, WIDTH, MORE-PROMPTING { ON, OFF }, QUOTING { ON, OFF }, RECALL-BUFFER-SIZE,\n"
            "  RETRY { ON, OFF }, INTERRUPTION { ON, OFF }, DOUBLEQUOTING."},
    {XYQCTL, "Syntax: SET CONTROL-CHARACTER { PREFIXED, UNPREFIXED } { code..., ALL }\n"
             "  Which control characters the transfer protocol prefixes; leaving one\n"
             "  unprefixed is faster, and safe only where the connection passes it."},
    {XYCOUN, "Syntax: SET COUNT number\n"
             "  Sets the loop counter of the current command level, for IF COUNT."},
    {XYDEBU, "Syntax: SET DEBUG { OFF, ON, SESSION, TIMESTAMP, MESSAGES }\n"
             "  ON shows packets and debugging output; SESSION shows control characters in\n"
             "  the terminal session; TIMESTAMP puts the time on debug log records.\n"
             "  LOG DEBUG opens the debug log."},
    {XYDELA, "Syntax: SET DELAY number\n"
             "  Seconds to wait, in remote mode, before a SEND starts: time to go back to\n"
             "  the local program and start it receiving."},
    {XYDIAL, "Syntax: SET DIAL parameter value\n"
             "  Settings of the DIAL command: DIRECTORY, METHOD, RETRIES, INTERVAL, TIMEOUT,\n"
             "  PREFIX, SUFFIX, COUNTRY-CODE, AREA-CODE, HANGUP, DISPLAY, CONFIRMATION and\n"
             "  the rest.  Type SET DIAL ? for the list, SHOW DIAL for the values."},
    {XYDISC, "Syntax: SET DISCONNECT { ON, OFF }\n"
             "  ON closes the connection and leaves the terminal session when the line is\n"
             "  lost (carrier gone, peer closed); OFF keeps it open."},
    {XYDUPL, "Syntax: SET DUPLEX { FULL, HALF }\n"
             "  FULL: the remote computer echoes what is typed in the terminal session.\n"
             "  HALF: the program echoes it itself."},
    {XYEDIT, "Syntax: SET EDITOR [ program ]\n"
             "  The text editor that EDIT starts; without a name, the one from the\n"
             "  environment."},
    {XYESC, "Syntax: SET ESCAPE-CHARACTER code\n"
            "  The character that, typed in the terminal session, is followed by a command\n"
            "  letter: C goes back to the prompt, ? lists the others.  Give its code, such\n"
            "  as 28 for Ctrl-\\, or ^ and the letter."},
    {XYEXIT, "Syntax: SET EXIT { HANGUP, ON-DISCONNECT, STATUS, WARNING } value\n"
             "  HANGUP { ON, OFF }: hang up the line on EXIT; ON-DISCONNECT { ON, OFF }: exit\n"
             "  when the connection closes; STATUS n: the exit status; WARNING { ON, OFF,\n"
             "  ALWAYS }: ask before exiting while a connection is open."},
    {XYFILE, "Syntax: SET FILE parameter value\n"
             "  File settings for transfers: TYPE { TEXT, BINARY }, COLLISION { BACKUP,\n"
             "  OVERWRITE, APPEND, DISCARD, RENAME, UPDATE }, NAMES { CONVERTED, LITERAL },\n"
             "  CHARACTER-SET, INCOMPLETE { KEEP, DISCARD, AUTO }, PATTERNS, BINARY-PATTERNS,\n"
             "  TEXT-PATTERNS, SCAN, DESTINATION, DOWNLOAD-DIRECTORY, END-OF-LINE, EOF, UCS\n"
             "  and the rest.  SHOW FILE shows them."},
    {XYFLOW, "Syntax: SET FLOW-CONTROL [ switch ] { AUTO, KEEP, NONE, RTS/CTS, XON/XOFF, ... }\n"
             "  The flow control of the line: AUTO picks it by the kind of connection.\n"
             "  A switch (/REMOTE, /MODEM, /DIRECT-SERIAL, /TCPIP, /SSH, /PIPE) sets the\n"
             "  default for that kind of connection."},
    {XYFTPX, "Syntax: SET FTP-CLIENT { BUILT-IN, EXTERNAL } [ command ]\n"
             "  Whether the FTP command uses the built-in client or an external program."},
    {XYFUNC, "Syntax: SET FUNCTION { DIAGNOSTICS, ERROR } { ON, OFF }\n"
             "  DIAGNOSTICS ON puts an error text in place of a failed function's result;\n"
             "  ERROR ON also makes the command that called it fail."},
    {XYHAND, "Syntax: SET HANDSHAKE { NONE, XON, LF, BELL, ESC, CR, CODE n }\n"
             "  The character the other computer sends when it is ready for the next\n"
             "  packet, on half-duplex lines."},
    {XYHOST, "Syntax: SET HOST [ switches ] host [ port ]\n"
             "  Opens a network connection to the host, by name or address, at the port\n"
             "  (a number or a service name, default telnet).  \"*\" as the host waits for an\n"
             "  incoming connection.  Switches: /TELNET, /RAW-SOCKET, /RLOGIN, /SSH, /PIPE\n"
             "  command, /PTY command, /CONNECT, /SERVER, /USERID:name, /NOWAIT."},
    {XYIQS, "Syntax: SET IQS parameter value\n"
            "  Settings of the service daemon mode."},
    {XYINPU, "Syntax: SET INPUT parameter value\n"
             "  Settings of the INPUT command: CASE { IGNORE, OBSERVE }, TIMEOUT-ACTION\n"
             "  { PROCEED, QUIT }, ECHO { ON, OFF }, SILENCE seconds, BUFFER-LENGTH,\n"
             "  AUTODOWNLOAD, CANCELLATION, SCALE-FACTOR, DEFAULT-TIMEOUT."},
    {XYKEY, "Syntax: SET KEY code [ text ]\n"
            "  Gives a key of the keyboard a text to send in the terminal session instead\n"
            "  of its own code; without a text the key gets its own code back."},
    {XYLANG, "Syntax: SET LANGUAGE name\n"
             "  The language of the text being transferred, for the translation rules\n"
             "  that depend on it.  SHOW LANGUAGES shows it."},
    {XYLOCUS, "Syntax: SET LOCUS { AUTO, LOCAL, REMOTE }\n"
              "  Whether CD, DIRECTORY, DELETE and the other file commands act on this\n"
              "  computer (LOCAL) or on the server (REMOTE); AUTO follows the connection."},
    {XYMACR, "Syntax: SET MACRO { ECHO, ERROR } { ON, OFF }\n"
             "  ECHO shows each command of a macro as it runs; ERROR ends the macro at the\n"
             "  first command that fails."},
    {XYMATCH, "Syntax: SET MATCH { DOTFILE, FIFO } { ON, OFF }\n"
              "  Whether wildcards match file names beginning with \".\" (DOTFILE) and named\n"
              "  pipes (FIFO)."},
    {XYMODM, "Syntax: SET MODEM { TYPE name, parameter value }\n"
             "  The type of the modem on the line and its settings: SPEED-MATCHING,\n"
             "  ERROR-CORRECTION, COMPRESSION, FLOW-CONTROL, HANGUP-METHOD, COMMAND and the\n"
             "  rest.  SHOW MODEM shows them."},
    {XYNET, "Syntax: SET NETWORK { DIRECTORY files, TYPE name }\n"
            "  DIRECTORY names the network directory files that SET HOST looks names up\n"
            "  in; TYPE the kind of network SET HOST uses."},
    {XYOPTS, "Syntax: SET OPTIONS command switches\n"
             "  Default switches for DIRECTORY, DELETE, PURGE, TYPE and the other commands\n"
             "  that take them; they apply until changed."},
    {XYOUTP, "Syntax: SET OUTPUT { PACING milliseconds, SPECIAL-ESCAPES { ON, OFF } }\n"
             "  PACING is the pause after each character OUTPUT sends; SPECIAL-ESCAPES\n"
             "  lets OUTPUT send a BREAK with \\b and the like."},
    {XYPARI, "Syntax: SET PARITY { EVEN, ODD, MARK, SPACE, NONE, HARDWARE { EVEN, ODD } }\n"
             "  The parity of the line.  With parity the transfer protocol prefixes bytes\n"
             "  with the 8th bit set."},
    {XYPREFIX, "Syntax: SET PREFIXING { ALL, CAUTIOUS, MINIMAL, NONE }\n"
               "  How many control characters the transfer protocol prefixes: ALL of them\n"
               "  (the safest), CAUTIOUS the ones known to cause trouble, MINIMAL as few as\n"
               "  possible, NONE none."},
    {XYPRTR, "Syntax: SET PRINTER [ { device, |command } ]\n"
             "  Where PRINT and the terminal's printer output go."},
    {XYPROM, "Syntax: SET PROMPT [ text ]\n"
             "  The command prompt; the text may contain variables, which are evaluated\n"
             "  each time the prompt is shown.  Without a text, the usual prompt."},
    {XYPROTO, "Syntax: SET PROTOCOL name [ commands ]\n"
              "  The file-transfer protocol: QUENZO (the built-in one) or an external one\n"
              "  such as XMODEM, YMODEM or ZMODEM, with the commands that run it."},
    {XYQUIE, "Syntax: SET QUIET { ON, OFF }\n"
             "  ON keeps informational messages off the screen."},
    {XYRECV, "Syntax: SET RECEIVE parameter value\n"
             "  Settings for what is received: PACKET-LENGTH, TIMEOUT, END-OF-PACKET,\n"
             "  START-OF-PACKET, PAD-CHARACTER, PADDING, PATHNAMES, MOVE-TO, RENAME-TO,\n"
             "  FILTER, PERMISSIONS, CONTROL-PREFIX and the rest."},
    {XYRELY, "Syntax: SET RELIABLE { AUTO, ON, OFF }\n"
             "  ON tells the transfer protocol that the connection loses nothing, so that\n"
             "  it may stream packets without waiting for acknowledgements; AUTO decides\n"
             "  by the kind of connection."},
    {XYRENAME, "Syntax: SET RENAME { LIST { ON, OFF }, COLLISION { FAIL, OVERWRITE, PROCEED } }\n"
               "  Defaults of the RENAME command: whether it lists what it renames, and what\n"
               "  it does when the new name exists."},
    {XYREPT, "Syntax: SET REPEAT { COUNTS { ON, OFF }, PREFIX code }\n"
             "  Whether the transfer protocol compresses runs of a byte, and the character\n"
             "  that marks them."},
    {XYRETR, "Syntax: SET RETRY-LIMIT number\n"
             "  How many times a packet is sent again before the transfer fails; 0 means\n"
             "  no limit."},
    {XYROOT, "Syntax: SET ROOT directory\n"
             "  Confines every file access of the program to the directory and what is\n"
             "  below it.  It cannot be undone."},
    {XYSCRI, "Syntax: SET SCRIPT ECHO { ON, OFF }\n"
             "  Whether the SCRIPT command shows its dialogue on the screen."},
    {XYSEND, "Syntax: SET SEND parameter value\n"
             "  Settings for what is sent: PACKET-LENGTH, TIMEOUT, END-OF-PACKET,\n"
             "  START-OF-PACKET, PAD-CHARACTER, PADDING, PATHNAMES, MOVE-TO, RENAME-TO,\n"
             "  FILTER, PERMISSIONS, BACKUP, CONTROL-PREFIX and the rest."},
    {XYSERIAL, "Syntax: SET SERIAL { 7E1, 7O1, 8N1, ... }\n"
               "  Data bits, parity and stop bits of the line in one word."},
    {XYSERV, "Syntax: SET SERVER parameter value\n"
             "  Settings of server mode: IDLE-TIMEOUT, TIMEOUT, LOGIN user password,\n"
             "  DISPLAY { ON, OFF }, GET-PATH, KEEPALIVE, CD-MESSAGE.  SHOW SERVER shows\n"
             "  them (never the password)."},
    {XYSESS, "Syntax: SET SESSION-LOG { BINARY, TEXT, DEBUG, TIMESTAMPED-TEXT }\n"
             "  How LOG SESSION records the terminal session: every byte as received, text\n"
             "  with line ends made local, or text with the time on each line."},
    {XYSLEEP, "Syntax: SET SLEEP CANCELLATION { ON, OFF }\n"
              "  Whether a key typed during SLEEP or PAUSE ends it."},
    {XYSPEE, "Syntax: SET SPEED bits-per-second\n"
             "  The speed of the serial line: 9600, 19200, 38400, 57600, 115200 and the\n"
             "  others that the line supports."},
    {XYSSH, "Syntax: SET SSH COMMAND text\n"
            "  The command that SSH and SET HOST /SSH run to make the connection."},
    {XYSTOP, "Syntax: SET STOP-BITS { 1, 2 }\n"
             "  The number of stop bits of the serial line."},
    {XYSTREAM, "Syntax: SET STREAMING { AUTO, ON, OFF }\n"
               "  Streaming sends file data without waiting for acknowledgements, on\n"
               "  reliable connections only; AUTO streams when the connection is reliable."},
    {XYSUSP, "Syntax: SET SUSPEND { ON, OFF }\n"
             "  Whether SUSPEND and Ctrl-Z stop the program and return to the shell."},
    {XYTAKE, "Syntax: SET TAKE { ECHO, ERROR } { ON, OFF }\n"
             "  ECHO shows each command of a command file as it runs; ERROR ends the file\n"
             "  at the first command that fails."},
    {XYTCP, "Syntax: SET TCP parameter value\n"
            "  Socket settings of TCP connections: ADDRESS, KEEPALIVE, LINGER, NODELAY,\n"
            "  SENDBUF, RECVBUF, REVERSE-DNS-LOOKUP, DNS-SERVICE-RECORDS, HTTP-PROXY,\n"
            "  DONTROUTE."},
    {XYTEL, "Syntax: SET TELNET parameter value\n"
            "  Settings of Telnet connections: ECHO, NEWLINE-MODE, TERMINAL-TYPE,\n"
            "  ENVIRONMENT, LOCATION, BINARY-MODE, WAIT-FOR-NEGOTIATIONS, DEBUG, BUG and\n"
            "  the rest."},
    {XYTELOP, "Syntax: SET TELOPT [ { /CLIENT, /SERVER } ] option { ACCEPTED, REFUSED,\n"
              "        REQUESTED, REQUIRED } [ ... ]\n"
              "  How each Telnet option is negotiated, in each direction."},
    {XYTMPDIR, "Syntax: SET TEMP-DIRECTORY [ directory ]\n"
               "  The directory for temporary files; without a name, the system's."},
    {XYTERM, "Syntax: SET TERMINAL parameter value\n"
             "  Settings of the terminal session: BYTESIZE, CHARACTER-SET, ECHO, CR-DISPLAY,\n"
             "  LF-DISPLAY, NEWLINE-MODE, LOCKING-SHIFT, APC, AUTODOWNLOAD, TRIGGER,\n"
             "  IDLE-TIMEOUT, IDLE-ACTION, HEIGHT, WIDTH, TYPE and the rest."},
    {XYTLOG, "Syntax: SET TRANSACTION-LOG { BRIEF, FTP, VERBOSE }\n"
             "  The form of the transaction log that LOG TRANSACTIONS opens."},
    {XYXFER, "Syntax: SET TRANSFER parameter value\n"
             "  Settings of file transfers: MODE { AUTOMATIC, MANUAL }, DISPLAY, BELL,\n"
             "  CANCELLATION, CHARACTER-SET, CRC-CALCULATION, INTERRUPTION, LOCKING-SHIFT,\n"
             "  MESSAGE, PIPES, PROTOCOL, REPORT, SLOW-START, TRANSLATION."},
    {XYXMIT, "Syntax: SET TRANSMIT parameter value\n"
             "  Settings of the TRANSMIT command: ECHO, EOF, FILL, LINEFEED, LOCKING-SHIFT,\n"
             "  PAUSE, PROMPT, TIMEOUT."},
    {XYUNCS, "Syntax: SET UNKNOWN-CHAR-SET { DISCARD, KEEP }\n"
             "  What happens to a file that arrives in a character set this program does\n"
             "  not know: it is kept untranslated, or refused."},
    {XYWILD, "Syntax: SET WILDCARD-EXPANSION { ON, OFF, QUENZO, SHELL } [ switch ]\n"
             "  Whether file names with * and ? are expanded, by this program or by the\n"
             "  shell; /MATCH-DOT-FILES also lets them match names beginning with \".\"."},
    {XYWIND, "Syntax: SET WINDOW-SIZE number\n"
             "  How many packets, 1 to 31, may be sent before the first is acknowledged."},
};

static const char *hmxygpr =
    "Syntax: SET GET-PUT-REMOTE { AUTO, FTP, QUENZO }\n"
    "  Whether GET, PUT, REMOTE and the like go to the FTP connection, to the\n"
    "  file-transfer server, or (AUTO) to whichever is open.";

static const char *hmxxset[] = {
    "Syntax: SET parameter [ value ]",
    "  Changes a setting of the program.  Type SET ? for the list of parameters,",
    "  HELP SET parameter for one of them, and SHOW to see the values.",
    "",
};

// HELP REMOTE: one short text per REMOTE command, by its keyword.
struct rmthelptext {
    const char *name;
    const char *text;
};

static constexpr rmthelptext rmthelps[] = {
    {"assign", "Syntax: REMOTE ASSIGN variable value\n"
               "  Gives a variable of the server a value.\nSynonym: RASSIGN."},
    {"cd", "Syntax: REMOTE CD [ directory ]\n"
           "  Changes the server's working directory; without a name, to its home.\nSynonym: RCD."},
    {"copy", "Syntax: REMOTE COPY file1 file2\n"
             "  Makes a copy of a file on the server.\nSynonym: RCOPY."},
    {"delete", "Syntax: REMOTE DELETE filespec\n"
               "  Deletes files on the server.\nSynonym: RDELETE."},
    {"directory", "Syntax: REMOTE DIRECTORY [ filespec ]\n"
                  "  Lists files on the server.\nSynonym: RDIRECTORY."},
    {"exit", "Syntax: REMOTE EXIT\n"
             "  Makes the server program exit.\nSynonym: REXIT."},
    {"help", "Syntax: REMOTE HELP\n"
             "  Shows which commands the server accepts.\nSynonym: RHELP."},
    {"host", "Syntax: REMOTE HOST command\n"
             "  Runs a system command on the server's computer and shows its output.\nSynonym: RHOST."},
    {"quenzo", "Syntax: REMOTE QUENZO command\n"
               "  Gives the server one of its own commands to run.\nSynonym: RQUENZO."},
    {"login", "Syntax: REMOTE LOGIN user [ password [ account ] ]\n"
              "  Logs in to a server that asks for it; the password is asked for when it\n"
              "  is not given, and never shown.\nSynonym: RLOGIN."},
    {"logout", "Syntax: REMOTE LOGOUT\n"
               "  Logs out from the server, which goes on serving.\nSynonym: RLOGOUT."},
    {"message", "Syntax: REMOTE MESSAGE text\n"
                "  Shows a short message on the server's screen.\nSynonym: RMESSAGE."},
    {"mkdir", "Syntax: REMOTE MKDIR directory\n"
              "  Makes a directory on the server.\nSynonym: RMKDIR."},
    {"print", "Syntax: REMOTE PRINT file [ options ]\n"
              "  Sends a file to the server to be printed there.\nSynonym: RPRINT."},
    {"pwd", "Syntax: REMOTE PWD\n"
            "  Shows the server's working directory.\nSynonym: RPWD."},
    {"query", "Syntax: REMOTE QUERY { QUENZO, SYSTEM, USER } name\n"
              "  Asks the server for the value of one of its variables.\nSynonym: RQUERY."},
    {"rename", "Syntax: REMOTE RENAME name1 name2\n"
               "  Renames a file on the server.\nSynonym: RRENAME."},
    {"rmdir", "Syntax: REMOTE RMDIR directory\n"
              "  Removes a directory on the server.\nSynonym: RRMDIR."},
    {"space", "Syntax: REMOTE SPACE [ directory ]\n"
              "  Shows how much disk space the server has free.\nSynonym: RSPACE."},
    {"type", "Syntax: REMOTE TYPE file\n"
             "  Shows the contents of a file on the server.\nSynonym: RTYPE."},
    {"who", "Syntax: REMOTE WHO [ user ]\n"
            "  Shows who is logged in on the server's computer.\nSynonym: RWHO."},
};

static const char *hmxxrset[] = {
    "Syntax: REMOTE SET parameter value",
    "  Changes a setting of the server for what it sends and receives:",
    "  ATTRIBUTES, BLOCK-CHECK, FILE { TYPE, NAMES, COLLISION, INCOMPLETE,",
    "  CHARACTER-SET, RECORD-LENGTH, BLOCKSIZE }, INCOMPLETE, MATCH, RECEIVE",
    "  { PACKET-LENGTH, TIMEOUT }, RETRY, SERVER { IDLE-TIMEOUT }, TRANSFER",
    "  { CHARACTER-SET, MODE }, WINDOW.  The server refuses what it does not allow.",
    "Synonym: RSET.",
    "",
};

static const char *hmxxrem[] = {
    "Syntax: REMOTE command [ arguments ] [ { > file, >> file, | command } ]",
    "  Sends a command to the server on the other end of the connection and shows",
    "  its answer, or puts it into a file (> replaces, >> appends) or through a",
    "  command.  Commands: ASSIGN, CD, COPY, DELETE, DIRECTORY, EXIT, HELP, HOST,",
    "  QUENZO, LOGIN, LOGOUT, MESSAGE, MKDIR, PRINT, PWD, QUERY, RENAME, RMDIR, SET,",
    "  SPACE, TYPE, WHO.  Type HELP REMOTE command for one of them.",
    "",
};

// The command as typed, for the messages that quote it.
static std::string cmdline()
{
    std::string line = cmdbuf;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

// SET LINE's text names this system's devices, so it is made when shown.
static int hsetline()
{
    int x = cmcfm();
    if (x < 0)
        return x;
    qzxprintf("\nSyntax: SET LINE [ switches ] [ device ]\n");
    qzxprintf("  Selects the serial device for dialing out or a direct connection.\n");
    qzxprintf(" Typical device name for this platform: %s.\n", ttgtpn());
    qzxprintf(" The default device name is %s (i.e. none).\n", dftty);
    if (!dfloc) {
        qzxprintf("  SET LINE with no device, or with the default name, means remote mode: the\n");
        qzxprintf("  program works through the terminal it was started from; any other device\n");
        qzxprintf("  means local mode.\n");
    }
    qzxprintf("  To dial out: SET MODEM TYPE, SET LINE, SET SPEED, then DIAL number.\n");
    qzxprintf("  For a direct connection: SET LINE, SET SPEED, SET FLOW, then CONNECT.\n");
    qzxprintf("  /CONNECT goes into the terminal session when the line is open; /SERVER\n");
    qzxprintf("  enters server mode on it.\n");
    qzxprintf("Also see HELP SET MODEM, HELP SET DIAL, HELP SET SPEED, HELP SET FLOW.\n\n");
    return 0;
}

int dohset(int xx)
{
    if (xx == CM_MISSING)
        return hmsga(hmxxset);
    if (xx < 0)
        return xx;
    if (xx == XYFTP)
        return dosetftphlp();
    if (xx == XYGPR) {
        qzxprintf("\n%s\n\n", hmxygpr);
        return 0;
    }
    if (xx == XYLINE)
        return hsetline();
    for (const auto &h : sethelps)
        if (h.code == xx)
            return hmsg(h.text);
    int x = cmcfm();
    if (x < 0)
        return x;
    // DESTINATION, FLAG, HINTS, LOGIN and the hidden parameters have no text.
    qzxprintf("Not available - \"%s\"\n", cmdline().c_str());
    return 0;
}

// The REMOTE commands HELP REMOTE knows, with their synonyms and the ones without a text.
enum { RH_SET = 100, RH_NONE = 101 };
static const kwentry rmthtab[] = {
    {"assign", 0, 0},  {"cd", 1, 0},          {"cdup", RH_NONE, 0}, {"copy", 2, 0},
    {"cwd", 1, KW_HIDDEN}, {"delete", 3, 0},  {"directory", 4, 0},  {"erase", 3, KW_HIDDEN},
    {"exit", 5, 0},    {"help", 6, 0},        {"host", 7, 0},       {"login", 9, 0},
    {"logout", 10, 0}, {"message", 11, 0},    {"mkdir", 12, 0},     {"print", 13, 0},
    {"pwd", 14, 0},    {"query", 15, 0},      {"quenzo", 8, 0},     {"rename", 16, 0},
    {"rmdir", 17, 0},  {"set", RH_SET, 0},    {"space", 18, 0},     {"type", 19, 0},
    {"who", 20, 0},    {"", 0, 0}};
static const int nrmth = (int)(sizeof rmthtab / sizeof rmthtab[0]) - 1;

int dohrmt()
{
    int xx = cmkey(rmthtab, nrmth, "Remote command", "", xxstring);
    if (xx == CM_MISSING)
        return hmsga(hmxxrem);
    if (xx < 0)
        return xx;
    if (xx == RH_SET)
        return hmsga(hmxxrset);
    if (xx >= 0 && xx < (int)(sizeof rmthelps / sizeof rmthelps[0]))
        return hmsg(rmthelps[xx].text);
    int x = cmcfm();
    if (x < 0)
        return x;
    qzxprintf("?Sorry, no help available - \"%s\"\n", cmdline().c_str());
    return CM_FAILED;
}

// One option's lines; returns how many it took.
static int hoption(int c)
{
    const char *act = optact[c] ? " (action option)" : "";
    if (arghlp[c]) {
        qzxprintf(" -%c <arg>%s\n", c, act);
        qzxprintf("     %s\n", opthlp[c]);
        qzxprintf("     Argument: %s\n\n", arghlp[c]);
        return 4;
    }
    qzxprintf(" -%c  %s%s\n", c, opthlp[c], act);
    qzxprintf("     Argument: (none)\n\n");
    return 3;
}

// Every extended option, three lines each, asking to go on when the count of
// lines passes the screen less the margin. 1, or 0 when the user declined.
static int xoptlist(int n, int margin)
{
    for (int i = 0; i < 50; i++) {
        if (!xopthlp[i])
            continue;
        qzxprintf("%s\n   %s\n\n", xopthlp[i], xarghlp[i] ? xarghlp[i] : "");
        n += 3;
        if (n > cmd_rows - margin) {
            if (!askmore())
                return 0;
            n = 0;
        }
    }
    return 1;
}

int dohopts()
{
    char *s = nullptr;
    int x = cmtxt("A command-line option character,\nor the word ALL, or carriage return for an overview", "",
                  &s, xxstring);
    if (x < 0)
        return x;
    if (!opthlp['s'])
        iniopthlp();
    std::string w = s ? s : "";
    bool all = w == "all" || w == "ALL";
    if (!all && !w.empty() && w[0] == '-')
        w.erase(0, 1);
    if (!all && w.size() > 1) {
        qzxprintf("?A single character, please, or carriage to list them all.\n");
        return CM_FAILED;
    }
    shogwsiz();
    qzxprintf("\n");
    int n = 1;
    if (!all && w.empty()) {
        for (int i = 0; *cmdlhlp[i]; i++) {
            qzxprintf("%s\n", cmdlhlp[i]);
            if (++n > cmd_rows - 3 && *cmdlhlp[i + 1]) {
                if (!askmore())
                    return 0;
                n = 0;
            }
        }
        return 1;
    }
    int lo = all ? 33 : (unsigned char)w[0], hi = all ? 127 : lo;
    if (all) {
        qzxprintf("The following command-line options are available:\n\n");
        n += 2;
    }
    for (int c = lo; c <= hi && c < 128; c++) {
        if (!opthlp[c])
            continue;
        int k = hoption(c);
        n += k;
        if (n > cmd_rows - k - 1 && c < hi) {
            if (!askmore())
                return 0;
            n = 0;
        }
    }
    if (!all)
        return 1;
    for (const char *l : {"", "The following extended options are available:", ""}) {
        qzxprintf("%s\n", l);
        if (++n >= cmd_rows) {
            if (!askmore())
                return 0;
            n = 0;
        }
    }
    return xoptlist(n, 4);
}

int doxopts()
{
    shogwsiz();
    if (!opthlp['s'])
        iniopthlp();
    int x = cmkey(xargtab, nxargs, "Extended argument without the \"--\" prefix", "", xxstring);
    if (x >= 0) {
        int y = cmcfm();
        if (y < 0)
            return y;
        qzxprintf("\n%s\n", xopthlp[x] ? xopthlp[x] : "");
        qzxprintf("   %s\n\n", xarghlp[x] ? xarghlp[x] : "");
        return 1;
    }
    if (x != CM_MISSING)
        return x;
    qzxprintf("\n");
    if ((x = cmcfm()) < 0)
        return x;
    int n = 0;
    return xoptlist(n, 6);
}

// ---------------------------------------------------------------- HELP FILE

enum { FC_OPEN = 0, FC_CLOSE = 1, FC_READ = 2, FC_WRITE = 4, FC_REWIND = 5, FC_LIST = 6,
       FC_FLUSH = 7, FC_SEEK = 8, FC_STATUS = 9, FC_COUNT = 10 };

static constexpr kwentry fctab[] = {
    {"close", FC_CLOSE, 0}, {"count", FC_COUNT, 0},   {"flush", FC_FLUSH, 0},
    {"list", FC_LIST, 0},   {"open", FC_OPEN, 0},     {"read", FC_READ, 0},
    {"rewind", FC_REWIND, 0}, {"seek", FC_SEEK, 0},   {"status", FC_STATUS, 0},
    {"write", FC_WRITE, 0}, {"", 0, 0},
};

static const char *hxxfile[] = {
    "Syntax: FILE operation arguments",
    "  Reads and writes files through numbered channels.  FILE OPEN gives the",
    "  channel number in a variable; the other operations take it.  Operations:",
    "  OPEN, CLOSE, READ, WRITE, REWIND, SEEK, COUNT, FLUSH, LIST, STATUS.",
    "  Each is also a command of its own: FOPEN, FCLOSE, FREAD and so on.",
    "  Type HELP FILE operation for one of them.",
    "",
};
static const char *hfopen[] = {
    "Syntax: FILE OPEN [ switches ] variable filename",
    "  Opens the file and puts its channel number in the variable.  Switches:",
    "  /READ (default), /WRITE, /APPEND, /BINARY; /WRITE makes or empties the file.",
    "",
};
static const char *hfclose[] = {
    "Syntax: FILE CLOSE { ALL, channel }",
    "  Closes the channel, or every open channel.",
    "",
};
static const char *hfread[] = {
    "Syntax: FILE READ [ switches ] channel [ variable ]",
    "  Reads a line (/LINE, default), a character (/CHARACTER) or a block",
    "  (/SIZE:n) from the channel into the variable; /TRIM removes trailing",
    "  blanks.  Fails at the end of the file.",
    "",
};
static const char *hfwrite[] = {
    "Syntax: FILE WRITE [ switches ] channel text",
    "  Writes the text to the channel, as a line (/LINE), a character",
    "  (/CHARACTER) or as it stands (/STRING, /SIZE:n).",
    "",
};
static const char *hfrewind[] = {
    "Syntax: FILE REWIND channel",
    "  Goes back to the start of the file.",
    "",
};
static const char *hflist[] = {
    "Syntax: FILE LIST",
    "  Lists the open channels with their files and modes.",
    "",
};
static const char *hfflush[] = {
    "Syntax: FILE FLUSH channel",
    "  Writes what is buffered for the channel to its file.",
    "",
};
static const char *hfseek[] = {
    "Syntax: FILE SEEK [ switches ] channel { number, LAST, EOF }",
    "  Moves to the byte (/BYTE, default, from 0) or the line (/LINE) given;",
    "  a number with + or - (or /RELATIVE) moves from the current position.",
    "  /FIND:pattern moves to the next line that matches.",
    "",
};
static const char *hfstatus[] = {
    "Syntax: FILE STATUS channel",
    "  Shows the file, the mode and the position of the channel.",
    "",
};
static const char *hfcount[] = {
    "Syntax: FILE COUNT [ { /BYTES, /LINES, /LIST, /NOLIST } ] channel",
    "  Counts the bytes (default) or lines of the file; the result is in \\v(f_count).",
    "",
};

static const char **fchelp(int op)
{
    switch (op) {
    case FC_OPEN: return hfopen;
    case FC_CLOSE: return hfclose;
    case FC_READ: return hfread;
    case FC_WRITE: return hfwrite;
    case FC_REWIND: return hfrewind;
    case FC_LIST: return hflist;
    case FC_FLUSH: return hfflush;
    case FC_SEEK: return hfseek;
    case FC_STATUS: return hfstatus;
    case FC_COUNT: return hfcount;
    default: return hxxfile;
    }
}

int dohfile(int cx)
{
    int op;
    switch (cx) {
    case XXF_OP: op = FC_OPEN; break;
    case XXF_CL: op = FC_CLOSE; break;
    case XXF_RE: op = FC_READ; break;
    case XXF_WR: op = FC_WRITE; break;
    case XXF_RW: op = FC_REWIND; break;
    case XXF_LI: op = FC_LIST; break;
    case XXF_FL: op = FC_FLUSH; break;
    case XXF_SE: op = FC_SEEK; break;
    case XXF_ST: op = FC_STATUS; break;
    case XXF_CO: op = FC_COUNT; break;
    default:
        op = cmkey(fctab, (int)(sizeof fctab / sizeof fctab[0]) - 1, "Operation", "", xxstring);
        if (op == CM_MISSING)
            return hmsga(hxxfile);
        if (op < 0)
            return op;
        break;
    }
    return hmsga(fchelp(op));
}
