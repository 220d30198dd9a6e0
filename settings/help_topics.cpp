// The long help texts: introduction, news, copyright, and the second-word topics.
#include "settings/help.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "cmd/parser.h"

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

// PENDING: the second-word topics are not built yet.
int dohset(int) { return cmdpending("HELP SET"); }
int dohrmt() { return cmdpending("HELP REMOTE"); }
int dohopts() { return cmdpending("HELP OPTIONS"); }
int doxopts() { return cmdpending("HELP EXTENDED-OPTIONS"); }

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
