// HELP: the help topic of every command, and the two printers of help texts.
#include "settings/help.h"
#include "settings/set.h"
#include "settings/show.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "ftp/ftp.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "sys/console.h"
#include "sys/timers.h"
#include "xfercmd/xfer.h"
#include <cstring>
#include <string>

// Short help texts, one per command code: a syntax line, then a few lines of
// explanation. Synonyms and abbreviations share their command's code.
struct hlptext {
    // The XX command code that hlpfind() compares with ==. It returns the first row that fits, so
    // a second row with the same code would never be shown.
    int cx;
    // Points to a string literal, or to hfast or hexit below; all of them live as long as the
    // program, so hlpfind() hands the pointer out as it is and nobody frees it. The text goes to
    // hmsg(), which prints it in one piece without stopping at a full screen. Keep it to a few
    // lines; longer topics are arrays for hmsga().
    const char *text;
};

// Rows XXFAST, XXCAU and XXROB all point here, so an edit changes the help of all three commands.
// In this style of literal, \n ends the printed line and the backslash after it joins the next
// source line to the string. That backslash must be the last character of its line, and the two
// blanks that begin the next line are printed as its indent: re-indenting the source changes the
// output.
static constexpr char hfast[] = "Syntax: FAST (or CAUTIOUS, or ROBUST)\n\
  Sets packet length, window and control prefixing at once: FAST for a clean\n\
  link, CAUTIOUS for a middling one, ROBUST for the worst.";
// Shared by the rows XXEXI and XXQUI. These are two codes with one text, so the syntax line has to
// name both commands.
static constexpr char hexit[] = "Syntax: EXIT (or QUIT) [ number [ message ] ]\n\
  Leaves the program with the exit status number, after closing logs and the\n\
  connection (asking first when SET EXIT WARNING says so).";

// Rows may stand in any order, since hlpfind() searches from the top by code alone. A command
// whose code has its own case in dohlp() does not belong here: the switch is tried first and the
// row's text would never be shown. A code with neither a row nor a case gets the "Sorry" message
// of nohelp(). Text that should show one backslash needs two in the source, as in "\\&a[n]".
static constexpr hlptext hlptexts[] = {
    {XXADD, "Syntax: ADD { SEND-LIST filespec [ as-name ] | array-or-list-name element }\n\
  Adds a file to the SEND list, or an element to a list."},
    {XXANSW, "Syntax: ANSWER [ seconds ]\n\
  Waits for an incoming call on the modem, for at most the given number of\n\
  seconds (0 or none: no limit)."},
    {XXAPC, "Syntax: APC text\n\
  Sends the text to the terminal as an application program command."},
    {XXARRAY, "Syntax: ARRAY { DECLARE, SHOW, SORT, COPY, CLEAR, SET, RESIZE, LINK } ...\n\
  Operations on arrays; DECLARE \\&a[n] makes an array of n elements,\n\
  SORT sorts it, SHOW lists it.  DECLARE and SORT are commands of their own too."},
    {XXASC, "Syntax: ASCII (or TEXT)\n\
  Short for SET FILE TYPE TEXT."},
    {XXBIN, "Syntax: BINARY\n\
  Short for SET FILE TYPE BINARY."},
    {XXASK, "Syntax: ASK [ switches ] variablename [ prompt ]\n\
  Prints the prompt, reads a line from the keyboard and assigns it to the\n\
  variable.  Switches: /TIMEOUT:n, /DEFAULT:text, /QUIET, /ECHO:char."},
    {XXASKQ, "Syntax: ASKQ [ switches ] variablename [ prompt ]\n\
  Like ASK, but what is typed is not echoed (for passwords)."},
    {XXASS, "Syntax: ASSIGN variablename text\n\
  Evaluates the text now and assigns the result to the variable."},
    {XXASSER, "Syntax: ASSERT condition\n\
  Succeeds when the condition (as in IF) is true, fails otherwise."},
    {XXASSOC, "Syntax: ASSOCIATE { FILE-CHARACTER-SET name1 name2 | XFER-CHARACTER-SET name2 name1 }\n\
  Ties a file character set to a transfer character set, and back, so that\n\
  choosing one chooses the other."},
    {XXBACK, "Syntax: BACK\n\
  Changes back to the directory that was current before the last CD."},
    {XXBEEP, "Syntax: BEEP\n\
  Sounds the terminal's bell."},
    {XXBROWS, "Syntax: BROWSE [ url ]\n\
  Starts the web browser of SET BROWSER on the URL."},
    {XXBYE, "Syntax: BYE\n\
  Asks a remote protocol server to log out and end, and closes the connection."},
    {XXCAT, "Syntax: CAT file\n\
  Same as TYPE /NOPAGE."},
    {XXCDUP, "Syntax: CDUP\n\
  Changes to the parent of the current directory."},
    {XXCGET, "Syntax: CGET remote-command local-file\n\
  Runs a command on the remote server and receives its output into the file."},
    {XXCSEN, "Syntax: CSEND local-command remote-name\n\
  Sends the output of a local command as a file named remote-name."},
    {XXCREC, "Syntax: CRECEIVE local-command\n\
  Receives a file and feeds it to a local command."},
    {XXCHK, "Syntax: CHECK name\n\
  Succeeds when the named feature is available in this program, fails otherwise."},
    {XXCHMOD, "Syntax: CHMOD [ switches ] code files\n\
  Changes the permissions of the files to the octal code.  Switches: /FILES,\n\
  /DIRECTORIES, /RECURSIVE, /LIST, /SIMULATE, /TYPE:{TEXT,BINARY}."},
    {XXCHRT, "Syntax: CHROOT directory\n\
  Makes the directory the root of all later file access (only when running\n\
  with the rights to do so)."},
    {XXCLE, "Syntax: CLEAR [ { INPUT, DEVICE, BOTH, ALARM, SEND-LIST, APC, BINARY-LINE, DIAL-STATUS, KEYBOARD-BUFFER } ]\n\
  Clears the input buffer, the communication device's buffers, or another state."},
    {XXCLO, "Syntax: CLOSE [ log | CONNECTION | file-number ]\n\
  Closes the connection, a log file or a file opened with OPEN."},
    {XXCOM, "Syntax: COMMENT text (or # text, or ; text)\n\
  The rest of the line is ignored."},
    {XXCONT, "Syntax: CONTINUE\n\
  In a FOR or WHILE loop, goes on with the next pass at once."},
    {XXCPY, "Syntax: COPY [ switches ] source destination\n\
  Copies a file, or many files to a directory.  Switches: /APPEND, /SWAP-BYTES,\n\
  /FROMB64, /TOB64, /PRESERVE, /OVERWRITE:{ALWAYS,NEVER,NEWER}, /LIST."},
    {XXCPR, "Syntax: COPYRIGHT (or LICENSE)\n\
  Shows the copyright and the license of this program."},
    {XXCWD, "Syntax: CD [ directory ]\n\
  Changes the current directory; alone, changes to the home directory.\n\
  The directory may be a pattern when it matches one directory."},
    {XXDATE, "Syntax: DATE [ date-time [ timezone ] ]\n\
  Shows the date and time given (or now) in the standard form yyyymmdd hh:mm:ss."},
    {XXDCL, "Syntax: DECLARE \\&a[n] [ = value1 value2 ... ]\n\
  Makes an array of n elements (0 to n), optionally with initial values;\n\
  ARRAY and SORT give the other array operations."},
    {XXSORT, "Syntax: SORT [ switches ] array-name [ array2 ]\n\
  Sorts an array; switches /REVERSE, /NUMERIC, /CASE:, /KEY:n, /RANGE:."},
    {XXDEC, "Syntax: DECREMENT variablename [ number ]\n\
  Subtracts the number (default 1) from the variable's numeric value."},
    {XXDEL, "Syntax: DELETE [ switches ] filespec\n\
  Deletes the files.  Switches: /LIST, /ASK, /SIMULATE, /RECURSIVE, /DIRECTORIES,\n\
  /EXCEPT:pattern, /LARGER-THAN:n, /SMALLER-THAN:n, /BEFORE:date, /AFTER:date."},
    {XXDIAL, "Syntax: DIAL [ number or directory entry ]\n\
  Dials the number with the modem of SET MODEM TYPE on the line of SET LINE;\n\
  SET DIAL and the dialing directory control how."},
    {XXDIR, "Syntax: DIRECTORY [ switches ] [ filespec ]\n\
  Lists files.  Switches: /BRIEF, /VERBOSE, /FILES, /DIRECTORIES, /ALL,\n\
  /RECURSIVE, /SORT:{NAME,DATE,SIZE}, /REVERSE, /PAGE, /HEADING, /XFERMODE."},
    {XXDIS, "Syntax: DISABLE feature\n\
  Tells the protocol server not to do the named thing (CD, DELETE, GET, SEND ...)."},
    {XXENA, "Syntax: ENABLE feature\n\
  Lets the protocol server do the named thing (CD, DELETE, GET, SEND ...)."},
    {XXDO, "Syntax: [ DO ] macroname [ arguments ]\n\
  Runs a macro; the arguments become \\%1 ... \\%9."},
    {XXECH, "Syntax: ECHO text\n\
  Prints the text, with its variables and functions evaluated, and a newline."},
    {XXXECH, "Syntax: XECHO text\n\
  Like ECHO, without the newline."},
    {XXEDIT, "Syntax: EDIT [ file ]\n\
  Starts the editor of SET EDITOR on the file."},
    {XXEND, "Syntax: END [ number [ message ] ]\n\
  Ends the current macro or command file with the status number (0 success)."},
    {XXERR, "Syntax: E-PACKET\n\
  Sends an error packet to the other side, to cancel a transfer."},
    {XXEIGHT, "Syntax: EIGHTBIT\n\
  Short for SET PARITY NONE, SET COMMAND BYTESIZE 8 and SET TERMINAL BYTESIZE 8."},
    {XXEVAL, "Syntax: EVALUATE expression\n\
  Prints the value of the arithmetic expression."},
    {XXEXEC, "Syntax: EXEC command [ arguments ]\n\
  Replaces this program with the command."},
    {XXEXI, hexit},
    {XXQUI, hexit},
    {XXFAIL, "Syntax: FAIL\n\
  Does nothing and fails."},
    {XXSUCC, "Syntax: SUCCEED\n\
  Does nothing and succeeds."},
    {XXFAST, hfast},
    {XXCAU, hfast},
    {XXROB, hfast},
    {XXFIN, "Syntax: FINISH\n\
  Tells a remote protocol server to stop serving, without logging out."},
    {XXFIREW, "Syntax: FIREWALL\n\
  How to make connections through a firewall: SET TCP HTTP-PROXY, SET TCP ADDRESS,\n\
  and FTP's passive mode."},
    {XXFOR, "Syntax: FOR variablename first last step { commands }\n\
  Runs the commands for each value of the variable from first to last."},
    {XXFWD, "Syntax: FORWARD label\n\
  Like GOTO, but searches only forward from here."},
    {XXGET, "Syntax: GET [ switches ] remote-filespec [ local-name ]\n\
  Asks a remote protocol server to send the files.  Switches include /AS-NAME:,\n\
  /BINARY, /TEXT, /DELETE, /EXCEPT:, /RECURSIVE, /QUIET, /RECOVER."},
    {XXGETC, "Syntax: GETC variablename [ prompt ]\n\
  Reads one character from the keyboard into the variable."},
    {XXGOK, "Syntax: GETOK [ switches ] prompt\n\
  Asks a yes-or-no question; succeeds on yes, fails on no."},
    {XXGOTO, "Syntax: GOTO label\n\
  Goes to the line \":label\" in the current macro or command file."},
    {XXLBL, "Syntax: :label\n\
  Marks a place in a macro or command file for GOTO."},
    {XXGREP, "Syntax: GREP [ switches ] pattern files\n\
  Shows the lines of the files that match the pattern.  Switches: /NOCASE,\n\
  /NOMATCH, /COUNT, /LINENUMBERS, /NAMEONLY, /RECURSIVE, /OUTPUT:file."},
    {XXHAN, "Syntax: HANGUP\n\
  Hangs up the modem or closes the network connection."},
    {XXHEAD, "Syntax: HEAD [ /LINES:n ] file\n\
  Shows the first lines (default 10) of the file."},
    {XXTAIL, "Syntax: TAIL [ /LINES:n ] file\n\
  Shows the last lines (default 10) of the file."},
    {XXHTTP, "Syntax: HTTP [ switches ] { OPEN, GET, HEAD, PUT, POST, INDEX, DELETE, CLOSE } ...\n\
  Web client: opens a connection to a web server and sends requests on it."},
    {XXINC, "Syntax: INCREMENT variablename [ number ]\n\
  Adds the number (default 1) to the variable's numeric value."},
    {XXINP, "Syntax: INPUT [ /NOMATCH /CLEAR ] { seconds | time-of-day } [ text ]\n\
  Waits for the text to arrive on the connection, at most the given time;\n\
  fails at the time-out.  \\v(input) holds what came."},
    {XXREI, "Syntax: REINPUT seconds text\n\
  Looks for the text in what the last INPUT received."},
    {XXMINP, "Syntax: MINPUT seconds text1 text2 ...\n\
  Like INPUT, for any of several texts; \\v(minput) tells which one came."},
    {XXINT, "Syntax: INTRO\n\
  A short introduction to this program."},
    {XXQCD, "Syntax: QCD [ name ]\n\
  Changes to a directory by its short name (a list made with SET CD)."},
    {XXLEARN, "Syntax: LEARN [ /ON /OFF /CLOSE ] [ file ]\n\
  Records a connection session as a script file to replay it later."},
    {XXLOG, "Syntax: LOG { CONNECTIONS, DEBUG, PACKETS, SESSION, TRANSACTIONS } [ file [ APPEND ] ]\n\
  Writes the named kind of record to the file; CLOSE closes it."},
    {XXLOGOUT, "Syntax: LOGOUT\n\
  Ends a service session."},
    {XXLOOK, "Syntax: LOOKUP name\n\
  Shows the dialing directory entries for the name."},
    {XXMAI, "Syntax: MAIL filespec address\n\
  Sends the file to a remote server to be mailed to the address."},
    {XXMAN, "Syntax: MANUAL [ topic ]\n\
  Shows the system's manual page for the topic (this program's by default)."},
    {XXMGET, "Syntax: MGET [ switches ] remote-file1 remote-file2 ...\n\
  Like GET for several files."},
    {XXMKDIR, "Syntax: MKDIR directory\n\
  Makes a directory, with the directories above it that are missing."},
    {XXRMDIR, "Syntax: RMDIR directory\n\
  Removes an empty directory."},
    {XXMOVE, "Syntax: MOVE [ switches ] filespec\n\
  Sends the files and deletes each one once it arrived."},
    {XXMMOVE, "Syntax: MMOVE [ switches ] file1 file2 ...\n\
  Like MSEND, deleting each file once it arrived."},
    {XXMSE, "Syntax: MSEND [ switches ] file1 file2 ...\n\
  Sends several files, or file patterns, in one batch."},
    {XXMSL, "Syntax: MSLEEP [ number ]\n\
  Pauses for the number of milliseconds (default 100)."},
    {XXOPE, "Syntax: OPEN { READ, WRITE, APPEND, !READ, !WRITE } name\n\
  Opens a file or a command for READ and WRITE; CLOSE closes it."},
    {XXORIE, "Syntax: ORIENTATION\n\
  Shows where this program keeps its files: the initialization file, the\n\
  download directory and the like."},
    {XXOUT, "Syntax: OUTPUT text\n\
  Sends the text on the connection; \\13 is a carriage return, \\B a break."},
    {XXPAU, "Syntax: PAUSE (or SLEEP) [ seconds | time-of-day ]\n\
  Does nothing for the given time (default 1 second); a key ends it early."},
    {XXPDIA, "Syntax: PDIAL [ number ]\n\
  Dials a number partly, without waiting for the answer."},
    {XXPIPE, "Syntax: PIPE command\n\
  Makes a connection to the command's standard input and output."},
    {XXPRI, "Syntax: PRINT file [ options ]\n\
  Prints the file on the printer of SET PRINTER."},
    {XXPURGE, "Syntax: PURGE [ switches ] [ filespec ]\n\
  Deletes backup files (name.~n~), keeping the newest /KEEP:n of each."},
    {XXPWD, "Syntax: PWD\n\
  Shows the current directory."},
    {XXLPWD, "Syntax: LPWD\n\
  Shows the current local directory (always local, even when an FTP\n\
  connection is open)."},
    {XXREA, "Syntax: READ variablename\n\
  Reads a line from the file opened with OPEN READ into the variable."},
    {XXREC, "Syntax: RECEIVE [ switches ] [ local-name ]\n\
  Waits for files sent by the other side; they are stored under their own\n\
  names or under the name given."},
    {XXRED, "Syntax: REDIAL\n\
  Dials the last number again."},
    {XXREDIR, "Syntax: REDIRECT command (or < command)\n\
  Runs a command with its input and output going to and from the connection."},
    {XXREDO, "Syntax: REDO [ number or text ] (or ^text)\n\
  Runs a command from the recall buffer again."},
    {XXREGET, "Syntax: REGET remote-file\n\
  Asks the server to go on with an interrupted transfer of the file."},
    {XXREMV, "Syntax: REMOVE { SEND-LIST ... }\n\
  Takes entries out of a list."},
    {XXREN, "Syntax: RENAME [ switches ] old-name new-name\n\
  Renames a file, or moves files into a directory."},
    {XXRSEN, "Syntax: RESEND filespec\n\
  Goes on with an interrupted binary-mode SEND from where it stopped."},
    {XXPSEN, "Syntax: PSEND file position\n\
  Sends the file from the given byte position."},
    {XXRET, "Syntax: RETURN [ value ]\n\
  Leaves the current macro, giving the value to \\fexecute() and \\v(return)."},
    {XXRLOG, "Syntax: RLOGIN [ host [ user ] ]\n\
  Makes an rlogin connection to the host and starts the terminal session."},
    {XXSCRN, "Syntax: SCREEN { CLEAR, CLEOL, MOVE-TO row col }\n\
  Clears the screen, the rest of the line, or moves the cursor."},
    {XXSCRI, "Syntax: SCRIPT text\n\
  A login dialogue: expect-send pairs, \"~0\" an empty expected text, \"-\" an\n\
  alternative to send when the expected text does not come."},
    {XXSEN, "Syntax: SEND [ switches ] filespec [ as-name ]\n\
  Sends the files to the other side.  Switches include /AS-NAME:, /BINARY,\n\
  /TEXT, /DELETE, /EXCEPT:, /RECURSIVE, /QUIET, /RECOVER, /LIST."},
    {XXSER, "Syntax: SERVER\n\
  Serves requests from the other side (GET, SEND, REMOTE ...) until told to stop."},
    {XXSHIFT, "Syntax: SHIFT [ number ]\n\
  Moves the macro arguments left by number (default 1)."},
    {XXSHO, "Syntax: SHOW keyword\n\
  Shows settings and status; type \"show ?\" for the list of keywords."},
    {XXSPA, "Syntax: SPACE [ directory ]\n\
  Shows the free disk space."},
    {XXSSH, "Syntax: SSH [ options ] host\n\
  Makes a connection with the external ssh command of SET SSH COMMAND."},
    {XXSTA, "Syntax: STATISTICS [ /BRIEF /VERBOSE ]\n\
  Shows the figures of the last file transfer."},
    {XXSTATUS, "Syntax: STATUS\n\
  Shows whether the previous command succeeded or failed."},
    {XXSTO, "Syntax: STOP [ number [ message ] ]\n\
  Ends every macro and command file and returns to the prompt."},
    {XXBUG, "Syntax: SUPPORT\n\
  How to report a fault in this program."},
    {XXSUS, "Syntax: SUSPEND (or Z)\n\
  Stops this program in the background; the shell's fg brings it back."},
    {XXSWIT, "Syntax: SWITCH variable { :value, commands..., :default, commands... }\n\
  Runs the commands under the label that matches the variable's value;\n\
  BREAK ends a case."},
    {XXTAK, "Syntax: TAKE filename [ arguments ]\n\
  Runs the commands in the file; the arguments become \\%1 ... \\%9."},
    {XXTEL, "Syntax: TELNET [ switches ] host [ port ]\n\
  Makes a Telnet connection to the host and starts the terminal session.\n\
  Switches: /NOWAIT, /USERID:, /PASSWORD:, /COMMAND:."},
    {XXTELOP, "Syntax: TELOPT { AO, AYT, BREAK, CANCEL, EC, EL, EOF, EOR, GA, IP, DMARK, NOP, SAK, SUSP, WILL, WONT, DO, DONT, SB } [ option ]\n\
  Sends a Telnet command on the connection."},
    {XXTOUCH, "Syntax: TOUCH [ switches ] filespec\n\
  Makes the file when it does not exist, else sets its time to now or to\n\
  the time of /MODTIME: or /SIMULATE."},
    {XXTRACE, "Syntax: TRACE { /ON /OFF } { ASSIGNMENTS, COMMAND-LEVEL, ALL }\n\
  Shows variable assignments or command-level changes as they happen."},
    {XXXLA, "Syntax: TRANSLATE file1 cs1 cs2 [ file2 ]\n\
  Converts file1 from character set cs1 to cs2, into file2 or the screen."},
    {XXTRA, "Syntax: TRANSMIT [ switches ] file\n\
  Sends a file without the protocol, as if it were typed, line by line or as\n\
  raw bytes; SET TRANSMIT tells how."},
    {XXTYP, "Syntax: TYPE [ switches ] file\n\
  Shows a file.  Switches: /PAGE, /NOPAGE, /HEAD:n, /TAIL:n, /MATCH:pattern,\n\
  /PREFIX:text, /WIDTH:n, /COUNT, /NUMBER, /CHARACTER-SET:, /OUTPUT:file."},
    {XXUNDEF, "Syntax: UNDEFINE [ switches ] name ...\n\
  Removes variables or macros."},
    {XXVER, "Syntax: VERSION\n\
  Shows the program's version."},
    {XXVOID, "Syntax: VOID text\n\
  Evaluates the text and discards the result."},
    {XXWAI, "Syntax: WAIT { seconds | time-of-day } [ { CD, CTS, DSR, RI } ... ]\n\
  Waits for the modem signals, or only for the time, or for a file to change."},
    {XXWHERE, "Syntax: WHERE\n\
  Tells where the last received files went."},
    {XXWHI, "Syntax: WHILE condition { commands }\n\
  Runs the commands as long as the condition (as in IF) is true."},
    {XXWHO, "Syntax: WHO [ user ]\n\
  Shows who is logged in on this computer."},
    {XXWRI, "Syntax: WRITE { FILE, SCREEN, ERROR, SESSION, DEBUG, ... } text\n\
  Writes the text to the file opened with OPEN WRITE or another destination."},
    {XXWRL, "Syntax: WRITE-LINE { FILE, SCREEN, ERROR, SESSION, DEBUG, ... } text\n\
  Like WRITE, with a line end after the text."},
    {XXXIF, "Syntax: XIF condition { commands } [ ELSE { commands } ]\n\
  The block form of IF."},
    {XXPNG, "Syntax: PING host\n\
  Runs the system's ping command on the host."},
    {XXNEW, "Syntax: NEWS\n\
  What is new in this version."},
    {XXMORE, "Syntax: MORE file\n\
  Same as TYPE /PAGE."},
    {XXLS, "Syntax: LS [ options ] [ files ]\n\
  Runs the system's ls command."},
    {XXLOCAL, "Syntax: LOCAL variablename ...\n\
  Makes the variables local to the current macro."},
    {XXLOCU, "Syntax: LOCUS { LOCAL, REMOTE, AUTO, ASK }\n\
  Whether file commands such as CD and DIRECTORY act here or on the FTP server."},
    {XXQUENZO, "Syntax: QUENZO [ command-line options ]\n\
  Gives the command-line options again from the prompt."},
    {XXRETR, "Syntax: RETRIEVE remote-filespec\n\
  Like GET, deleting each file on the server once it arrived."},
    {XXSAVE, "Syntax: SAVE { KEYMAP, COMMAND HISTORY } file [ NEW, APPEND ]\n\
  Writes the key map or the command history to a file."},
    {XXSEXP, "Syntax: (operator operand ...)\n\
  An S-expression, evaluated; e.g. (+ 1 2) prints 3, (setq a 5) assigns."},
    {XXTAPI, "Syntax: TAPI\n\
  Not available on this system."},
    {XXUSER, "Syntax: USER name [ password [ account ] ]\n\
  Logs in to the open FTP server."},
    {XXACCT, "Syntax: ACCOUNT text\n\
  Sends the account to the open FTP server."},
    {XXWILD, "Syntax: WILDCARDS\n\
  File patterns: * any text, ? one character, [abc] one of the list, {a,b}\n\
  one of the texts; SET MATCH tells whether dot-files match."},
    {XXPAT, "Syntax: PATTERNS\n\
  Text patterns, as used by IF MATCH, \\fsearch(), GREP and INPUT: the same\n\
  as file patterns, with ^ and $ for the start and end of the text."},
    {XXPROMP, "Syntax: PROMPT [ text ]\n\
  Enters interactive command mode from a script, with the text as prompt;\n\
  END or RETURN goes back to the script."},
    {XXRESET, "Syntax: RESET\n\
  Closes every file opened with OPEN."},
    {XXIQSD, "Syntax: IQSD\n\
  About the service mode: the program as a login server for incoming\n\
  connections, and its settings."},
    {XXLCWD, "Syntax: LCD [ directory ]\n\
  Changes the local directory (always local, even when an FTP connection is open)."},
    {XXLCDU, "Syntax: LCDUP\n\
  Changes the local directory to its parent."},
    {XXLDEL, "Syntax: LDELETE filespec\n\
  DELETE of local files."},
    {XXLDIR, "Syntax: LDIRECTORY [ filespec ]\n\
  DIRECTORY of local files."},
    {XXLREN, "Syntax: LRENAME old-name new-name\n\
  RENAME of local files."},
    {XXLMKD, "Syntax: LMKDIR directory\n\
  MKDIR of a local directory."},
    {XXLRMD, "Syntax: LRMDIR directory\n\
  RMDIR of a local directory."},
    {XXWDIR, "Syntax: WDIRECTORY [ filespec ]\n\
  DIRECTORY sorted by date, newest first."},
    {XXHDIR, "Syntax: HDIRECTORY [ filespec ]\n\
  DIRECTORY sorted by size, largest first."},
    {XXRCOPY, "Syntax: RCOPY file1 file2\n\
  Short for REMOTE COPY."},
    {XXRCWD, "Syntax: RCD [ directory ]\n\
  Short for REMOTE CD."},
    {XXRDEL, "Syntax: RDELETE filespec\n\
  Short for REMOTE DELETE."},
    {XXRDIR, "Syntax: RDIRECTORY [ filespec ]\n\
  Short for REMOTE DIRECTORY."},
    {XXRHLP, "Syntax: RHELP\n\
  Short for REMOTE HELP."},
    {XXRHOS, "Syntax: RHOST command\n\
  Short for REMOTE HOST."},
    {XXRQUENZO, "Syntax: RQUENZO command\n\
  Short for REMOTE QUENZO."},
    {XXRMSG, "Syntax: RMESSAGE text\n\
  Short for REMOTE MESSAGE."},
    {XXRPRI, "Syntax: RPRINT file [ options ]\n\
  Short for REMOTE PRINT."},
    {XXRREN, "Syntax: RRENAME old-name new-name\n\
  Short for REMOTE RENAME."},
    {XXRSET, "Syntax: RSET parameter value\n\
  Short for REMOTE SET."},
    {XXRSPA, "Syntax: RSPACE [ directory ]\n\
  Short for REMOTE SPACE."},
    {XXRTYP, "Syntax: RTYPE file\n\
  Short for REMOTE TYPE."},
    {XXRWHO, "Syntax: RWHO [ user ]\n\
  Short for REMOTE WHO."},
    {XXRPWD, "Syntax: RPWD\n\
  Short for REMOTE PWD."},
    {XXRQUE, "Syntax: QUERY { QUENZO, SYSTEM, USER } name\n\
  Short for REMOTE QUERY."},
    {XXRASG, "Syntax: RASSIGN name value\n\
  Short for REMOTE ASSIGN."},
    {XXRMKD, "Syntax: RMKDIR directory\n\
  Short for REMOTE MKDIR."},
    {XXRRMD, "Syntax: RRMDIR directory\n\
  Short for REMOTE RMDIR."},
    {XXREXI, "Syntax: REXIT\n\
  Short for REMOTE EXIT."},
    {XXIF, "Syntax: IF [ NOT ] condition command\n\
  Runs the command when the condition is true.  Conditions include SUCCESS,\n\
  FAILURE, DEFINED name, EXIST file, EQUAL s1 s2, MATCH text pattern,\n\
  n1 < n2, n1 = n2, n1 > n2, NUMERIC n, and AND / OR between them."},
};

// ---------------------------------------------------------------- long texts

static const char *hmxxhelp[] = {
    "Type EXIT to leave the program.",
    "Type INTRO for a short introduction, NEWS for what is new in this version,",
    "SUPPORT for how to report a fault, MANUAL for the manual page.",
    "Type HELP followed by a command name for help on that command, for example",
    "\"help send\".  HELP SET, HELP REMOTE and HELP FUNCTION take a second word:",
    "\"help set file\".",
    "Type a question mark (?) at any point in a command to see what may come",
    "next; Tab or Esc completes the word being typed.",
    "Type HELP OPTIONS for the command-line options.",
    "",
};

// Used for both XXCON and XXCQ. The escape character is not named in the text because it is a
// run-time value; dohlp() prints it in a line of its own after this array. As in each array given
// to hmsga(), one string is one printed line and the empty string at the end stops the loop, so it
// must stay last.
static const char *hmxxcon[] = {
    "Syntax: CONNECT (or C, or CQ) [ switches ]",
    "  Starts the terminal session on the current line or host: what you type",
    "  goes to the other side and what it sends is shown.  To return to the",
    "  prompt, type the escape character followed by C; the escape character",
    "  followed by ? lists the other escape commands.",
    "  Switches: /QUIETLY (CQ) no messages, /TRIGGER:text return when the text",
    "  arrives.",
    "",
};

// One of two texts for the code XXDEF: dohlp() shows it unless the token in hlptok begins with a
// dot. The "\\%a" prints as \%a; the percent sign does no harm because hmsga() passes each string
// as an argument of "%s" and not as the format.
static const char *hmxxdef[] = {
    "Syntax: DEFINE name [ definition ]",
    "  Defines a macro or a variable (\\%a, \\&a[n]) as the text, without",
    "  evaluating it; with no definition, removes it.  A macro is run with DO",
    "  name or simply name; a definition may hold several commands between",
    "  braces, separated by commas: define hi { echo hello, echo there }.",
    "",
};

// The other text for XXDEF, shown when hlptok begins with a dot. Both forms of assignment reach
// dohlp() under one command code, so only that token tells them apart.
static const char *hmxxdot[] = {
    "Syntax: .name = text   (or .name := text, .name ::= expression)",
    "  Assigns to a variable: = defines the text as given, := evaluates it first",
    "  (as ASSIGN), ::= evaluates it as an arithmetic expression.",
    "",
};

// Shown for XXSHE only while nopush is zero; otherwise dohlp() answers that there is no help for
// the command.
static const char *hmxxshe[] = {
    "Syntax: PUSH (or RUN, SPAWN, !, @) [ command ]",
    "  Runs the command with the system's shell, or an interactive shell when no",
    "  command is given; exit from the shell returns here.",
    "",
};

// ---------------------------------------------------------------- printers

int hmsg(const char *s)
{
    // Confirmation comes before any output: when cmcfm() reports a negative code the line was not
    // accepted, and nothing may be printed for it.
    int x = cmcfm();
    // The parser's code goes back to the caller unchanged. dohlp() returns it in turn, so the
    // command loop sees the same value as if it had called the parser itself.
    if (x < 0)
        return x;
    // The text must stay an argument of "%s". Several table texts hold percent signs, for example
    // "\\%1 ... \\%9" in the row of XXDO, and used as a format they would be read as conversions
    // with no arguments behind them.
    qzxprintf("\n%s\n\n", s);
    // Zero means that the command was carried out; negative values are kept for parser codes.
    return 0;
}

// Prints one string per line and stops at the first empty string. An array without that final ""
// would be read past its end, and a "" in the middle would cut the text short; use a string with a
// blank in it for an empty line. The parameter points to non-const pointers, so the arrays are
// declared "static const char *x[]"; making their elements const would no longer compile with this
// signature.
int hmsga(const char *s[])
{
    // The confirmation is part of this function, so a caller that has nothing to print beforehand
    // can simply return hmsga(...). A caller that prints first, as dohlp() does for plain HELP,
    // has to confirm by itself as well.
    int x = cmcfm();
    if (x < 0)
        return x;
    shogwsiz();
    qzxprintf("\n");
    // Rows used on the current screen. It starts at 1 for the blank line just printed.
    int n = 1;
    // The condition tests the first character of each string, not the pointer: the end mark is "",
    // not a null pointer.
    for (int i = 0; *s[i]; i++) {
        qzxprintf("%s\n", s[i]);
        // Counts the line end that the "%s\n" above adds.
        n++;
        // A string may itself hold line ends, and each takes one more row. A string such as "a\nb"
        // therefore adds 2 to n: one for its own end and one for the inner break.
        for (const char *p = s[i]; *p; p++)
            if (*p == '\n')
                n++;
        // Stops three rows short of the screen height. With cmd_rows at 24 the limit is 21: n is 1
        // at the start, so after 21 one-line strings it is 22 and the question comes. The second
        // test avoids asking when nothing follows. Reading s[i + 1] is within bounds because s[i]
        // was not empty, so the end mark is still ahead.
        if (n > cmd_rows - 3 && *s[i + 1]) {
            // Declining the rest is a normal end, not an error: the result is 0, and the closing
            // blank line is left out. The caller can't tell this from a text shown in full.
            if (!askmore())
                return 0;
            // Starts the next screen at 0 and not 1, as no blank line heads it. At 24 rows the
            // later screens thus hold 22 one-line strings, against 21 on the first.
            n = 0;
        }
    }
    qzxprintf("\n");
    return 0;
}

// Plain search through hlptexts, used by dohlp() to get the text and by hlpavail() to learn
// whether there is one. It knows nothing of the topics that dohlp() handles in its switch, such as
// XXSET or XXCON.
static const char *hlpfind(int cx)
{
    for (const hlptext &h : hlptexts)
        if (h.cx == cx)
            return h.text;
    // A null result is the normal answer for a code without a row; both callers test for it before
    // they use the pointer.
    return nullptr;
}

// Answers without printing or parsing anything, so it can be called at any time. It joins two
// sources: the codes that dohlp() handles in its switch, and the rows of hlptexts.
int hlpavail(int cx)
{
    // This list has to match the cases of dohlp(). XXSET, for instance, has no row in hlptexts, so
    // without its case here the answer would be 0 although dohlp() has a topic for it. Whoever
    // adds a case there adds it here too; a new row in the table needs no change, as the default
    // branch finds it.
    switch (cx) {
    case XXHLP: case XXCON: case XXCQ: case XXDEF: case XXSHE: case XXSET: case XXREM:
    case XXFUNC: case XXFILE: case XXF_CL: case XXF_CO: case XXF_FL: case XXF_LI: case XXF_OP:
    case XXF_RE: case XXF_RW: case XXF_SE: case XXF_ST: case XXF_WR: case XXOPTS: case XXXOPTS:
    case XXFTP:
        return 1;
    default:
        // The comparison gives true or false, which the int result turns into 1 or 0, the same
        // values as in the cases above.
        return hlpfind(cx) != nullptr;
    }
}

// "Sorry, help not available for" the given word, as a failure.
static int nohelp(const char *what)
{
    qzxprintf("Sorry, help not available for \"%s\"\n", what);
    // The failure is told through this global and not through the result, so a script can test it
    // after the command.
    success = 0;
    // Zero, because the command was parsed correctly and its message is already out. A negative
    // value would be taken for a parser code by callers that test for x < 0.
    return 0;
}

// The last word of the command buffer, trailing blanks cut.
static std::string lastword()
{
    // Works on a copy: cmdbuf belongs to the command parser and must not be shortened here.
    std::string s = cmdbuf;
    // The empty() test has to come first, since back() on an empty string is undefined. A line of
    // blanks alone ends up empty, and the function then returns an empty string.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    // For "help frob \r" the loop above leaves "help frob"; the last blank is at position 4, so
    // the result is the text from position 5, "frob". With the trailing blanks still there, the
    // last blank would be at the end and the word would come out empty.
    size_t b = s.find_last_of(" \t");
    // A line with no blank or tab in it is a single word and is returned whole.
    return b == std::string::npos ? s : s.substr(b + 1);
}

// Works in a fixed order: a negative code goes straight back, then a help file of the user's own
// replaces all built-in topics, then the switch takes the topics with special handling, then
// hlptexts is searched, and what is left gets the "Sorry" message. Each output made here waits for
// cmcfm(), called either in this function or inside hmsg() and hmsga(); the topics with a second
// word are left to their own dohxxx() functions.
int dohlp(int xx)
{
    debug(F101, "DOHELP xx", "", xx);
    // The code comes from the caller's own parsing of the command name, so a negative one is a
    // parser result and not a topic. It must leave before the help file is considered, or a
    // mistyped name would bring up that file.
    if (xx < 0)
        return xx;
    // Both a null pointer and an empty name mean that no such file is set. When one is set, the
    // topic no longer matters: the code in xx is not looked at again, and no second word is
    // parsed, as the next step is already the confirmation.
    if (helpfile && *helpfile) {
        // Belongs to this block only; the x used by the switch is declared after it.
        int x = cmcfm();
        if (x < 0)
            return x;
        // The outcome of showing the file becomes the outcome of HELP, so a failure in dotype() is
        // not hidden.
        return dotype(helpfile, xaskmore, 0, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0);
    }
    int x;
    switch (xx) {
    case XXHLP:
        // hmsga() confirms too, but only after the version line would have been printed. This
        // earlier call keeps that line from appearing for a command that is then rejected.
        if ((x = cmcfm()) < 0)
            return x;
        qzxprintf("\n%s\n", versio);
        return hmsga(hmxxhelp);
    case XXCON: case XXCQ:
        // Only a negative result stops here. When the user declines the rest of the text at the
        // pager, hmsga() returns 0, so the line with the escape character is still printed.
        if ((x = hmsga(hmxxcon)) < 0)
            return x;
        // Flipping the bit 64 turns a control code into the key pressed with Ctrl: 28 ^ 64 is 92,
        // a backslash, and 29 ^ 64 is 93, a closing bracket. DEL fits as well, since 127 ^ 64 is
        // 63, the question mark. The mask keeps the value within one byte for %c. The name in
        // parentheses is looked up with chartostr() only for 0 to 31; 127 is named directly, and
        // any other code shows "(none)".
        qzxprintf("Your escape character is Ctrl-%c (ASCII %d, %s)\r\n", (escape ^ 64) & 0xff, escape,
                  escape == 127 ? "DEL" : escape >= 0 && escape < 32 ? chartostr(escape) : "(none)");
        return 0;
    case XXDEF:
        // The pointer is tested before its first character is read, so a null hlptok simply
        // selects the DEFINE text.
        return hmsga(hlptok && *hlptok == '.' ? hmxxdot : hmxxdef);
    case XXSHE:
        // With nopush set, help for the shell commands is refused like that of an unknown topic,
        // and success becomes 0.
        if (nopush) {
            // nohelp() does not confirm the command, so it has to be done here before the message.
            if ((x = cmcfm()) < 0)
                return x;
            // Unlike the fallback at the end, which quotes only the last word, this branch quotes
            // the whole command line. Only line ends are cut: "help push\r" gives "help push",
            // while a blank at the end would stay.
            std::string line = cmdbuf;
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            // The pointer from c_str() is good for this call because line lives until the block
            // ends; nohelp() prints the word and does not keep it.
            return nohelp(line.c_str());
        }
        return hmsga(hmxxshe);
    case XXSET:
        // The result is not tested here on purpose: it may be a parameter code or a parser code,
        // and dohset() accepts both.
        x = cmkey(prmtab, nprm, "Parameter", "", xxstring);
        return dohset(x);
    case XXREM:
        return dohrmt();
    case XXFUNC:
        return dohfunc();
    // Eleven codes share one handler, so xx goes along with the call to tell it which topic is
    // meant. The other handlers here serve a single code and need no argument.
    case XXFILE: case XXF_CL: case XXF_CO: case XXF_FL: case XXF_LI: case XXF_OP:
    case XXF_RE: case XXF_RW: case XXF_SE: case XXF_ST: case XXF_WR:
        return dohfile(xx);
    case XXOPTS:
        return dohopts();
    case XXXOPTS:
        return doxopts();
    case XXFTP:
        return doftphlp();
    // Not an error yet: most commands have no case and continue with the table search after the
    // switch.
    default:
        break;
    }
    // No confirmation is needed before this, as hmsg() does its own before it prints.
    if (const char *t = hlpfind(xx))
        return hmsg(t);
    // Reached only when no text was found, so neither hmsg() nor hmsga() has confirmed the
    // command. It must happen before the message, and a rejected line returns its parser code
    // without setting success to 0.
    if ((x = cmcfm()) < 0)
        return x;
    // The temporary string from lastword() lives until the whole statement is done, so the pointer
    // stays good while nohelp() prints it.
    return nohelp(lastword().c_str());
}
