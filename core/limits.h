// The program's fixed limits in one place: buffer sizes, list lengths and nesting
// depths. Reaching one is a clean error, never a silently shortened result.
#pragma once

// Names and paths: the longest full file name kept, and a buffer that holds one.
constexpr int QZ_MAXPATH = 4096;
constexpr int QZ_PATHBUF = QZ_MAXPATH + 1;

// The command buffers: a command, and one field of it.
constexpr int CMDBL = 32763;            // usable characters of cmdbuf, savbuf, atxbuf
constexpr int CMDBUFSIZ = CMDBL + 4;    // their allocated size
constexpr int ATMBL = 10238;            // usable characters of atmbuf, atybuf, filbuf
constexpr int ATMBUFSIZ = ATMBL + 4;

// Word lists: the words one split may give, and how deep its groups may nest.
constexpr int QZ_MAXWORDS = 4096;
constexpr int QZ_MAXGROUPDEPTH = 63;

// Packet buffers allocated at start-up, each way.
constexpr int QZ_PKTBUFSIZ = 290000;
// Packets: the longest either side may ask for, the receive length offered until a
// setting says otherwise, and a packet-log line (the longest text it shows, and the
// line with the record's prefix around it).
constexpr int QZ_MAXRPS = 9024;
constexpr int QZ_MAXSPS = 9024;
constexpr int QZ_DEFRPS = 4095;
constexpr int QZ_PKTLOGMAX = 9100;
constexpr int QZ_PKTLOGLINE = 9200;

// A shell command built for a received file's disposition (mail, print), and one
// quoted word of it.
constexpr int QZ_SHCMDBUF = 2048;
constexpr int QZ_SHWORDBUF = 600;

// Wildcard matcher: alternatives nested inside alternatives, each level a new pattern.
constexpr int QZ_MATCHDEPTH = 1000;
// Wildcard matcher: patterns one match may try, one per choice of alternatives (groups
// side by side multiply); past this the pattern does not match.
constexpr int QZ_MATCHTRIES = 65536;

// Descriptors one wait watches without allocating (the self-pipe included).
constexpr int QZ_POLLFDS = 16;

// Bytes read at once from a standard input that is not a terminal.
constexpr int QZ_CONBUF = 4096;

// Messages built from a fixed text and a name or two.
constexpr int QZ_MSGBUF = 256;
// The digits of any 64-bit number, its sign and the end of the string.
constexpr int QZ_NUMBUF = 24;
// Command-line options: the longest user name taken, the longest start-up delay in
// seconds, how much of an unknown option its message shows.
constexpr int QZ_MAXUSERNAME = 63;
constexpr int QZ_MAXDELAY = 100000;
constexpr int QZ_OPTSHOWN = 30;
// A host name as a reverse look-up gives it.
constexpr int QZ_HOSTNAMEBUF = 256;
// A keyword or a short name taken from the environment (a character-set name).
constexpr int QZ_WORDBUF = 256;
// S-expressions: the buffer a multi-line expression is collected in, the words one
// level may have, the default nesting limit (SET SEXPRESSION DEPTH-LIMIT), and the
// stack one evaluation may take whatever that limit says (at most half the stack the
// system gives), so that a deep recursion ends with the depth message, not a crash.
constexpr int QZ_SEXPBUF = 32773;
constexpr int QZ_SEXPOPS = 1024;
constexpr int QZ_SEXPDEPTH = 1000;
constexpr long QZ_SEXPSTACK = 4L << 20;
// Arrays: the highest dimension one may have (elements 0 to it), so that its element
// vector is a size the program can hold, and walk through when it is released.
constexpr int QZ_MAXARRAYDIM = 16777216;
