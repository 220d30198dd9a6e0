// HELP FUNCTION: a text for every built-in function, found by its name with or
// without the backslash-f prefix and the argument list.
#include "settings/help.h"
#include "cmd/parser.h"
#include "interp/commands.h"
#include "interp/functions.h"
#include "sys/console.h"
#include <cctype>
#include <cstring>
#include <string>

// One text per built-in function: synopsis, arguments, result (and synonyms).
struct fnhelptext {
    // An FN_ code, the same kind of number that a search of fnctab gives; dohfunc() passes that
    // result straight to fnhelpfind(). Synonyms are only named within a text: \fcaps(), for
    // example, has no row of its own but is mentioned in the one for FN_CAPITALIZE.
    int code;
    // The complete text with its inner line ends, but with none at the start or the end: dohfunc()
    // adds the blank lines around it. It points to a literal that lasts as long as the program.
    const char *text;
};

// Searched from the top by code, so the order of rows is free and the first row for a code wins.
// Literals next to each other with no comma join into one text, which is how long entries span
// several source lines; a comma between two pieces would make a third initializer and not compile.
// The backslash before each name must be doubled, because a single \f is a form feed. In
// "\\ffiles" the first f belongs to the prefix and the second to the name. FN_WORD has no row: its
// text is the array hmxxword.
static constexpr fnhelptext fnhelps[] = {
    {FN_ZEOF, "\\f_eof(n)\n  n = channel number.\nReturns integer:\n  1 when the channel is at the end of its file, else 0."},
    {FN_ZERRMSG, "\\f_errmsg([n])\n  n = a FILE error code, default the code of the last FILE operation.\n"
                 "Returns string:\n  the message that goes with the code."},
    {FN_ZGETBLOCK, "\\f_getblock(n1,n2)\n  n1 = channel number.\n  n2 = number of bytes, at most 32762.\n"
                   "Returns string:\n  the next n2 bytes read from the channel."},
    {FN_ZGETCHAR, "\\f_getchar(n)\n  n = channel number.\nReturns string:\n  the next character read from the channel."},
    {FN_ZGETLINE, "\\f_getline(n)\n  n = channel number.\nReturns string:\n  the next line read from the channel, without its line end."},
    {FN_ZHANDLE, "\\f_handle(n)\n  n = channel number.\nReturns integer:\n  the system's file number of the channel."},
    {FN_ZLINE, "\\f_line(n)\n  n = channel number.\nReturns integer:\n  the current line number of the channel."},
    {FN_ZPOS, "\\f_pos(n)\n  n = channel number.\nReturns integer:\n  the current byte position of the channel."},
    {FN_ZPUTBLOCK, "\\f_putblock(n,s)\n  n = channel number.\n  s = text to write.\n"
                   "Returns integer:\n  the number of bytes written; s is written as it stands."},
    {FN_ZPUTCHAR, "\\f_putchar(n,s)\n  n = channel number.\n  s = text whose first character is written.\n"
                  "Returns integer:\n  the number of bytes written."},
    {FN_ZPUTLINE, "\\f_putline(n,s)\n  n = channel number.\n  s = text to write.\n"
                  "Returns integer:\n  the number of bytes written; a line end follows s."},
    {FN_ZSTATUS, "\\f_status(n)\n  n = channel number.\nReturns integer:\n"
                 "  the channel's mode bits (read 1, write 2, append 4, binary 8), 0 when it is not open."},
    {FN_AACONVERT, "\\faaconvert(name,&a,&b)\n  name = name of an associative array.\n  &a = array for the keys.\n"
                   "  &b = array for the values.\nReturns integer:\n"
                   "  the number of elements of the associative array, which are moved into the two arrays."},
    {FN_ABSOLUTE, "\\fabsolute(n)\n  n = integer.\nReturns integer:\n  the absolute value of n."},
    {FN_ARRAYLOOK, "\\farraylook(pattern,&a[[m:n]])\n  pattern = text or pattern to look for.\n"
                   "  &a[m:n] = array, optionally with a range of elements.\nReturns integer:\n"
                   "  the index of the first element that matches the pattern, -1 if none."},
    {FN_B64DECODE, "\\fb64decode(s)\n  s = Base64 text, a multiple of 4 characters long.\nReturns string:\n"
                   "  the bytes that s encodes."},
    {FN_B64ENCODE, "\\fb64encode(s)\n  s = text.\nReturns string:\n  the Base64 encoding of s."},
    {FN_BASENAME, "\\fbasename(s)\n  s = a file specification.\nReturns string:\n  its last component, without the directory."},
    {FN_BREAK, "\\fbreak(s1,s2[,n])\n  s1 = text to look in.\n  s2 = set of characters.\n"
               "  n  = offset in s1 to start at, default 0.\nReturns string:\n"
               "  the part of s1 from the offset up to (not including) the first character that is in s2."},
    {FN_CAPITALIZE, "\\fcapitalize(s)\n  s = text.\nReturns string:\n"
                    "  s with its first letter in upper case and the later ones in lower case.\n"
                    "Synonym: \\fcaps()."},
    {FN_CHARACTER, "\\fcharacter(n)\n  n = character code, 0-255.\nReturns string:\n  the character with that code."},
    {FN_CHECKSUM, "\\fchecksum(s)\n  s = text.\nReturns integer:\n  the sum of the byte values of s (unsigned 32 bits)."},
    {FN_CMDSTACK, "\\fcmdstack([n1[,n2]])\n  n1 = command level, default the current one.\n"
                  "  n2 = kind of answer, default 0.\nReturns string:\n"
                  "  the command source (file, macro or prompt) at that level of the command stack."},
    {FN_CMPDATES, "\\fcmpdates(d1,d2)\n  d1 = date-time.\n  d2 = date-time.\nReturns integer:\n"
                  "  -1 when d1 is earlier than d2, 0 when they are equal, 1 when d1 is later."},
    {FN_CODE, "\\fcode(s)\n  s = text.\nReturns integer:\n  the code of the first character of s (0-255), 0 when s is empty."},
    {FN_COMMAND, "\\fcommand(s)\n  s = a system command.\nReturns string:\n"
                 "  the command's standard output, with trailing line ends removed."},
    {FN_CONTENTS, "\\fcontents(v)\n  v = a variable or array element, such as \\%a or \\&a[3].\nReturns string:\n"
                  "  its value, without evaluating it."},
    {FN_COUNT, "\\fcount(s1,s2[,n])\n  s1 = text to count.\n  s2 = text to look in.\n"
               "  n  = position in s2 to start at, default 1.\nReturns integer:\n"
               "  the number of times s1 occurs in s2, overlapping occurrences included."},
    {FN_CRC16, "\\fcrc16(s)\n  s = text.\nReturns integer:\n"
               "  the 16-bit CRC of s, the one file transfers use as block check 3."},
    {FN_CVTDATE, "\\fcvtdate([d[,n]])\n  d = date-time in any accepted form, default now.\n"
                 "  n = format: 1 yyyy-Mmm-dd, 2 dd-Mmm-yyyy, 3 yyyymmddhhmmss, 4 weekday form;\n"
                 "      default the standard form.\nReturns string:\n  the date-time in standard form yyyymmdd hh:mm:ss, or in format n."},
    {FN_DATE, "\\fdate(s)\n  s = file name.\nReturns string:\n  the file's modification date-time, yyyymmdd hh:mm:ss."},
    {FN_DAY, "\\fday([d])\n  d = date, default today.\nReturns string:\n"
             "  the three-letter name of its day of the week: Sun, Mon, Tue, Wed, Thu, Fri or Sat."},
    {FN_DAYOFYEAR, "\\fdayofyear([d])\n  d = date, default today.\nReturns string:\n"
                   "  the date in day-of-year form yyyyddd.\nSynonyms: \\fdoy(), \\fjdate()."},
    {FN_DEFINITION, "\\fdefinition(name)\n  name = name of a macro, variable or associative-array element.\n"
                    "Returns string:\n  its definition, empty when there is none."},
    {FN_DELTA2SECS, "\\fdelta2secs(t)\n  t = a delta time such as +1d12:00:00.\nReturns integer:\n"
                    "  the delta time in seconds.\nSynonym: \\fdeltatosecs()."},
    {FN_DIALCONVERT, "\\fdialconvert(s)\n  s = a phone number in portable form, +country (area) number.\n"
                     "Returns string:\n  the number as it would be dialed from here."},
    {FN_DIFFDATES, "\\fdiffdates(d1,d2)\n  d1 = date-time, default now.\n  d2 = date-time, default now.\n"
                   "Returns string:\n  the difference d1 - d2 as a delta time, [+-]ndhh:mm:ss."},
    {FN_DIRECTORIES, "\\fdirectories(pattern[,&a])\n  pattern = directory-name pattern.\n"
                     "  &a = array to store the names in.\nReturns integer:\n"
                     "  the number of directories that match; \\fnextfile() gives their names.\n"
                     "Synonym: \\fdirectory()."},
    {FN_DIRNAME, "\\fdirname(s)\n  s = a file specification.\nReturns string:\n"
                 "  the directory part of its full name, ending in \"/\"."},
    {FN_DOS2UNIXPATH, "\\fdos2unixpath(s)\n  s = a file specification in DOS form.\nReturns string:\n"
                      "  the same with backslashes turned into \"/\".\nSynonym: \\fdostounixpath()."},
    {FN_DOY2DATE, "\\fdoy2date(d)\n  d = date in day-of-year form yyyyddd.\nReturns string:\n"
                  "  the date yyyymmdd.\nSynonym: \\fdoytodate()."},
    {FN_EMAILADDRESS, "\\femailaddress(s)\n  s = a mail header line, such as one that begins \"From: \".\n"
                      "Returns string:\n  the mail address in it."},
    {FN_ERRSTRING, "\\ferrstring(n)\n  n = a system error number.\nReturns string:\n  the system's text for that error."},
    {FN_EVALUATE, "\\fevaluate(e)\n  e = an integer arithmetic expression.\nReturns integer:\n  its value."},
    {FN_EXECUTE, "\\fexecute(name[,args...])\n  name = a macro name, with its arguments.\nReturns string:\n"
                 "  the value the macro returned with RETURN."},
    {FN_FILES, "\\ffiles(pattern[,&a])\n  pattern = file-name pattern.\n  &a = array to store the names in.\n"
               "Returns integer:\n  the number of regular files that match; \\fnextfile() gives their names."},
    {FN_FPABSOLUTE, "\\ffpabsolute(f[,d])\n  f = floating-point number.\n  d = number of decimals, default all.\n"
                    "Returns floating-point number:\n  the absolute value of f."},
    {FN_FPADD, "\\ffpadd(f1,f2[,d])\n  f1, f2 = floating-point numbers.\n  d = number of decimals, default all.\n"
               "Returns floating-point number:\n  f1 + f2."},
    {FN_FPCOSINE, "\\ffpcosine(f[,d])\n  f = angle in radians.\n  d = number of decimals, default all.\n"
                  "Returns floating-point number:\n  the cosine of f."},
    {FN_FPDIVIDE, "\\ffpdivide(f1,f2[,d])\n  f1, f2 = floating-point numbers, f2 not 0.\n"
                  "  d = number of decimals, default all.\nReturns floating-point number:\n  f1 / f2."},
    {FN_FPEXP, "\\ffpexp(f[,d])\n  f = floating-point number.\n  d = number of decimals, default all.\n"
               "Returns floating-point number:\n  e to the power f."},
    {FN_FPINT, "\\ffpint(f)\n  f = floating-point number.\nReturns integer:\n  the integer part of f."},
    {FN_FPLOG10, "\\ffplog10(f[,d])\n  f = floating-point number, not negative.\n  d = number of decimals, default all.\n"
                 "Returns floating-point number:\n  the base-10 logarithm of f."},
    {FN_FPLOGN, "\\ffplogn(f[,d])\n  f = floating-point number, not negative.\n  d = number of decimals, default all.\n"
                "Returns floating-point number:\n  the natural logarithm of f."},
    {FN_FPMAXIMUM, "\\ffpmaximum(f1,f2[,d])\n  f1, f2 = floating-point numbers.\n  d = number of decimals, default all.\n"
                   "Returns floating-point number:\n  the larger of f1 and f2."},
    {FN_FPMINIMUM, "\\ffpminimum(f1,f2[,d])\n  f1, f2 = floating-point numbers.\n  d = number of decimals, default all.\n"
                   "Returns floating-point number:\n  the smaller of f1 and f2."},
    {FN_FPMODULUS, "\\ffpmodulus(f1,f2[,d])\n  f1, f2 = floating-point numbers, f2 not 0.\n"
                   "  d = number of decimals, default all.\nReturns floating-point number:\n"
                   "  the remainder of f1 / f2, with the sign of f1."},
    {FN_FPMULTIPLY, "\\ffpmultiply(f1,f2[,d])\n  f1, f2 = floating-point numbers.\n  d = number of decimals, default all.\n"
                    "Returns floating-point number:\n  f1 x f2."},
    {FN_FPRAISE, "\\ffpraise(f1,f2[,d])\n  f1 = floating-point number.\n  f2 = power.\n  d = number of decimals, default all.\n"
                 "Returns floating-point number:\n  f1 to the power f2."},
    {FN_FPROUND, "\\ffpround(f[,d])\n  f = floating-point number.\n  d = number of decimals, default 0.\n"
                 "Returns floating-point number:\n  f rounded to d decimals."},
    {FN_FPSINE, "\\ffpsine(f[,d])\n  f = angle in radians.\n  d = number of decimals, default all.\n"
                "Returns floating-point number:\n  the sine of f."},
    {FN_FPSQRT, "\\ffpsqrt(f[,d])\n  f = floating-point number, not negative.\n  d = number of decimals, default all.\n"
                "Returns floating-point number:\n  the square root of f."},
    {FN_FPSUBTRACT, "\\ffpsubtract(f1,f2[,d])\n  f1, f2 = floating-point numbers.\n  d = number of decimals, default all.\n"
                    "Returns floating-point number:\n  f1 - f2."},
    {FN_FPTANGENT, "\\ffptangent(f[,d])\n  f = angle in radians.\n  d = number of decimals, default all.\n"
                   "Returns floating-point number:\n  the tangent of f."},
    {FN_FUNCTION, "\\ffunction(s)\n  s = a name.\nReturns integer:\n"
                  "  1 when s is the name (or a unique abbreviation) of a built-in function, else 0."},
    {FN_GETPIDINFO, "\\fgetpidinfo(n)\n  n = process id.\nReturns integer:\n"
                    "  1 when the process exists, 0 when it does not, -1 when that cannot be told."},
    {FN_HEX2IP, "\\fhex2ip(h)\n  h = eight hexadecimal digits.\nReturns string:\n"
                "  the IPv4 address they represent, in dotted decimal.\nSynonym: \\fhextoip()."},
    {FN_HEX2N, "\\fhex2n(h)\n  h = hexadecimal number.\nReturns integer:\n  its value in decimal."},
    {FN_HEXIFY, "\\fhexify(s)\n  s = text.\nReturns string:\n  each byte of s as two hexadecimal digits."},
    {FN_INDEX, "\\findex(s1,s2[,n1[,n2]])\n  s1 = text to look for.\n  s2 = text to look in.\n"
               "  n1 = position in s2 to start at, default 1.\n  n2 = which occurrence, default 1.\n"
               "Returns integer:\n  the position of the n2-th occurrence of s1 in s2, searching from the left;\n"
               "  0 if there is none."},
    {FN_IP2HEX, "\\fip2hex(s)\n  s = IPv4 address in dotted decimal.\nReturns string:\n"
                "  the address as eight hexadecimal digits.\nSynonym: \\fiptohex()."},
    {FN_IPADDRESS, "\\fipaddress(s[,n])\n  s = text.\n  n = position to start at, default 1.\nReturns string:\n"
                   "  the first IPv4 address written in s, empty if none."},
    {FN_JOIN, "\\fjoin(&a[[m:n]][,s[,g[,x]]])\n  &a = array, optionally with a range of elements.\n"
              "  s = separator, default a blank.\n  g = grouping: elements with blanks are enclosed.\n"
              "  x = 1 for no separator.\nReturns string:\n  the elements joined into one text."},
    {FN_KEYWORDVALUE, "\\fkeywordvalue(s1[,s2])\n  s1 = a text of the form keyword=value.\n"
                      "  s2 = separator characters, default \"=\".\nReturns integer:\n"
                      "  defines a variable named by the keyword with the value:\n"
                      "  1 defined, 2 undefined (no value), 0 nothing done, -1 error.\nSynonym: \\fkwvalue()."},
    {FN_LEFT, "\\fleft(s[,n])\n  s = text.\n  n = length, default all.\nReturns string:\n"
              "  the leftmost n characters of s."},
    {FN_LENGTH, "\\flength(s)\n  s = text.\nReturns integer:\n  the length of s."},
    {FN_LITERAL, "\\fliteral(s)\n  s = text.\nReturns string:\n  s as written, without evaluating it."},
    {FN_LOP, "\\flop(s[,c[,n]])\n  s = text.\n  c = character, default \".\".\n  n = which occurrence, default 1.\n"
             "Returns string:\n  the part of s after the n-th occurrence of c, counting from the left."},
    {FN_LOPX, "\\flopx(s[,c[,n]])\n  s = text.\n  c = character, default \".\".\n  n = which occurrence, default 1.\n"
              "Returns string:\n  the part of s after the n-th occurrence of c, counting from the right."},
    {FN_LOWER, "\\flower(s)\n  s = text.\nReturns string:\n  s with its letters in lower case."},
    {FN_LPAD, "\\flpad(s,n[,c])\n  s = text.\n  n = length.\n  c = padding character, default a blank.\n"
              "Returns string:\n  s padded on the left with c to n characters."},
    {FN_LTRIM, "\\fltrim(s1[,s2])\n  s1 = text.\n  s2 = set of characters, default blank, tab, CR and LF.\n"
               "Returns string:\n  s1 without the leading characters that are in s2."},
    {FN_MAXIMUM, "\\fmaximum(n1,n2)\n  n1, n2 = integers.\nReturns integer:\n  the larger of the two."},
    {FN_MINIMUM, "\\fminimum(n1,n2)\n  n1, n2 = integers.\nReturns integer:\n  the smaller of the two."},
    {FN_MJD, "\\fmjd([d])\n  d = date, default today.\nReturns integer:\n  its Modified Julian Day number."},
    {FN_MJD2DATE, "\\fmjd2date(n)\n  n = Modified Julian Day number.\nReturns string:\n"
                  "  the date yyyymmdd of that day.\nSynonym: \\fmjdtodate()."},
    {FN_MODULUS, "\\fmodulus(n1,n2)\n  n1, n2 = integers, n2 not 0.\nReturns integer:\n"
                 "  the remainder of n1 / n2, with the sign of n1."},
    {FN_N2HEX, "\\fn2hex(n)\n  n = integer.\nReturns string:\n  n in hexadecimal.\nSynonym: \\fntohex()."},
    {FN_N2OCTAL, "\\fn2octal(n)\n  n = integer.\nReturns string:\n  n in octal.\nSynonym: \\fntooctal()."},
    {FN_N2TIME, "\\fn2time(n)\n  n = number of seconds.\nReturns string:\n  the time hh:mm:ss.\nSynonym: \\fntotime()."},
    {FN_NAME2ADDR, "\\fname2addr(s)\n  s = host name.\nReturns string:\n  its IP address, empty when it is not known."},
    {FN_ADDR2NAME, "\\faddr2name(s)\n  s = IP address.\nReturns string:\n  the host name, empty when it is not known.\n"
                   "Synonym: \\faddrtoname()."},
    {FN_NDAY, "\\fnday([d])\n  d = date, default today.\nReturns integer:\n"
              "  its day of the week as a number, 0 for Sunday to 6 for Saturday."},
    {FN_NEXTFILE, "\\fnextfile()\nReturns string:\n"
                  "  the next name from the last \\ffiles(), \\frfiles(), \\fdirectories() or\n"
                  "  \\frdirectories() list; empty when the list is used up."},
    {FN_NTIME, "\\fntime([d])\n  d = date-time, default now.\nReturns integer:\n"
               "  the number of seconds since midnight of its time.\nSynonyms: \\ftod2secs(), \\ftodtosecs()."},
    {FN_OCT2N, "\\foct2n(o)\n  o = octal number.\nReturns integer:\n  its value in decimal.\nSynonym: \\foctton()."},
    {FN_PATHNAME, "\\fpathname(s)\n  s = a file specification.\nReturns string:\n  its fully qualified name.\n"
                  "Synonyms: \\flongpathname(), \\fshortpathname()."},
    {FN_PATTERN, "\\fpattern(s)\n  s = text.\nReturns string:\n"
                 "  s, marked as a pattern, for IF MATCHES, INPUT and the like."},
    {FN_PERMISSIONS, "\\fpermissions(s)\n  s = file name.\nReturns string:\n  the file's permissions in octal."},
    {FN_PICTUREINFO, "\\fpictureinfo(s[,&a])\n  s = name of a GIF or JPEG file.\n"
                     "  &a = array for the width and the height.\nReturns integer:\n"
                     "  1 landscape, 2 portrait, 0 not a picture, -1 the file cannot be opened."},
    {FN_RADIX, "\\fradix(s,n1,n2)\n  s = number.\n  n1 = its base.\n  n2 = the base to convert to.\n"
               "Returns string:\n  s written in base n2."},
    {FN_RANDOM, "\\frandom(n)\n  n = integer.\nReturns integer:\n  a pseudo-random number from 0 to n - 1."},
    {FN_RAWCOMMAND, "\\frawcommand(s)\n  s = a system command.\nReturns string:\n"
                    "  the command's standard output, unchanged."},
    {FN_RDIRECTORIES, "\\frdirectories(pattern[,&a])\n  pattern = directory-name pattern.\n"
                      "  &a = array to store the names in.\nReturns integer:\n"
                      "  the number of directories that match, searching the whole tree below."},
    {FN_REPEAT, "\\frepeat(s[,n])\n  s = text.\n  n = how many times, default 1.\nReturns string:\n  s repeated n times."},
    {FN_REPLACE, "\\freplace(s1,s2[,s3[,n]])\n  s1 = text to work on.\n  s2 = text to replace.\n"
                 "  s3 = replacement, default empty.\n  n  = which occurrence, default 0 for all.\n"
                 "Returns string:\n  s1 with occurrences of s2 replaced by s3."},
    {FN_REVERSE, "\\freverse(s)\n  s = text.\nReturns string:\n  s with its characters in reverse order."},
    {FN_RFILES, "\\frfiles(pattern[,&a])\n  pattern = file-name pattern.\n  &a = array to store the names in.\n"
                "Returns integer:\n  the number of regular files that match, searching the whole tree below."},
    {FN_RIGHT, "\\fright(s[,n])\n  s = text.\n  n = length, default all.\nReturns string:\n"
               "  the rightmost n characters of s."},
    {FN_RINDEX, "\\frindex(s1,s2[,n1[,n2]])\n  s1 = text to look for.\n  s2 = text to look in.\n"
                "  n1 = position to start at, counted from the right end, default the whole text.\n"
                "  n2 = which occurrence, default 1.\n"
                "Returns integer:\n  the position of the n2-th occurrence of s1 in s2, searching from the right;\n"
                "  0 if there is none."},
    {FN_RPAD, "\\frpad(s,n[,c])\n  s = text.\n  n = length.\n  c = padding character, default a blank.\n"
              "Returns string:\n  s padded on the right with c to n characters."},
    {FN_RSEARCH, "\\frsearch(pattern,s[,n1[,n2]])\n  pattern = pattern to look for.\n  s = text to look in.\n"
                 "  n1 = characters to skip at the right end, default 0.\n  n2 = which match, default 1.\n"
                 "Returns integer:\n  the position where the n2-th match from the right begins; 0 if none."},
    {FN_SEARCH, "\\fsearch(pattern,s[,n1[,n2]])\n  pattern = pattern to look for.\n  s = text to look in.\n"
                "  n1 = position to start at, default 1.\n  n2 = which match, default 1.\n"
                "Returns integer:\n  the position where the n2-th match from the left begins; 0 if none."},
    {FN_SEXPRESSION, "\\fsexpression(s)\n  s = an S-expression.\nReturns string:\n  its value."},
    {FN_SIZE, "\\fsize(s)\n  s = file name.\nReturns integer:\n  the size of the file in bytes."},
    {FN_SPAN, "\\fspan(s1,s2[,n])\n  s1 = text to look in.\n  s2 = set of characters.\n"
              "  n  = offset in s1 to start at, default 0.\nReturns string:\n"
              "  the longest part of s1, from the offset, made only of characters of s2."},
    {FN_SPLIT, "\\fsplit(s,&a[,b[,i[,g[,e]]]])\n  s = text.\n  &a = array for the words.\n"
               "  b = break characters.\n  i = characters to include in words.\n  g = grouping.\n"
               "  e = keep empty fields.\nReturns integer:\n  the number of words in s."},
    {FN_STRIPB, "\\fstripb(s[,c1[,c2]])\n  s = text.\n  c1, c2 = the brackets, default any pair of (), [], {}, <>, \"\" or ''.\n"
                "Returns string:\n  s without one pair of enclosing brackets."},
    {FN_STRIPN, "\\fstripn(s,n)\n  s = text.\n  n = number of characters.\nReturns string:\n"
                "  s without its last n characters."},
    {FN_STRIPX, "\\fstripx(s[,c])\n  s = text.\n  c = character, default \".\".\nReturns string:\n"
                "  s up to (not including) the last occurrence of c."},
    {FN_SUBSTITUTE, "\\fsubstitute(s1,s2,s3)\n  s1 = text.\n  s2 = characters to change.\n"
                    "  s3 = characters to change them to.\nReturns string:\n"
                    "  s1 with each character of s2 changed to the one at the same place in s3."},
    {FN_SUBSTRING, "\\fsubstring(s[,n1[,n2]])\n  s = text.\n  n1 = starting position, default 1.\n"
                   "  n2 = length, default the rest.\nReturns string:\n  n2 characters of s from position n1."},
    {FN_TABLELOOK, "\\ftablelook(s,&a[[m:n]][,c])\n  s = keyword.\n  &a = array of keyword entries.\n"
                   "  c = delimiter between keyword and value, default \":\".\nReturns integer:\n"
                   "  the index of the element whose keyword matches s; -1 none, -2 ambiguous."},
    {FN_TIME, "\\ftime([d])\n  d = date-time, default now.\nReturns string:\n  its time, hh:mm:ss."},
    {FN_TRIM, "\\ftrim(s1[,s2])\n  s1 = text.\n  s2 = set of characters, default blank, tab, CR and LF.\n"
              "Returns string:\n  s1 without the trailing characters that are in s2."},
    {FN_UNHEXIFY, "\\funhexify(h)\n  h = text of hexadecimal digit pairs.\nReturns string:\n  the bytes the pairs stand for."},
    {FN_UNIX2DOSPATH, "\\funix2dospath(s)\n  s = a file specification.\nReturns string:\n"
                      "  the same with \"/\" turned into backslashes.\nSynonym: \\funixtodospath()."},
    {FN_UNTABIFY, "\\funtabify(s)\n  s = text.\nReturns string:\n  s with its tabs expanded to blanks."},
    {FN_UPPER, "\\fupper(s)\n  s = text.\nReturns string:\n  s with its letters in upper case."},
    {FN_UTCDATE, "\\futcdate(d)\n  d = local date-time.\nReturns string:\n  the same moment in UTC, yyyymmdd hh:mm:ss."},
    {FN_VERIFY, "\\fverify(s1,s2[,n])\n  s1 = set of characters.\n  s2 = text to check.\n"
                "  n  = offset in s2 to start at, default 0.\nReturns integer:\n"
                "  the position of the first character of s2 that is not in s1; 0 if all are."},
};

// Kept as an array because hmsga() can stop at a full screen, which the plain print used for the
// table texts cannot. It has 13 printed lines, so hmsga() counts up to 14 with its leading blank
// line. On 24 rows, where the limit is 21, it is shown without a pause; on 15 rows the limit is
// 12, and the question comes after the twelfth line. The empty string at the end stops the
// printing and must stay last.
static const char *hmxxword[] = {
    "\\fword(s1,n1[,s2[,s3[,n2[,n3]]]])",
    "  s1 = text to take the word from.",
    "  n1 = which word, from 1; default 1.",
    "  s2 = break characters: the characters that separate words; by default",
    "       every character that is not a letter, a digit or an include character.",
    "  s3 = include characters: characters that belong to words although they are",
    "       not letters or digits.",
    "  n2 = grouping: a sum of 1 doublequotes, 2 braces, 4 apostrophes,",
    "       8 parentheses, 16 square brackets, 32 angle brackets; a group is one word",
    "       with what it encloses.  -1 means all of them, 0 none.",
    "  n3 = 1 makes two break characters in a row an empty word between them.",
    "Returns string:",
    "  the n1-th word of s1, empty when there is none.",
    "",
};

// Maps a function code to its text for both fnhashelp() and dohfunc(). It covers the table only,
// so it returns null for FN_WORD too; each caller deals with that code before it comes here.
static const char *fnhelpfind(int code)
{
    // By reference, so rows are not copied. The pointer returned is the one stored in the row and
    // remains good after the loop.
    for (const auto &h : fnhelps)
        if (h.code == code)
            return h.text;
    // Null tells the caller that the function has no text. It is an expected answer, which
    // dohfunc() turns into a message and fnhashelp() into false.
    return nullptr;
}

// FN_WORD has to be named here because its text is outside the table; without that test it would
// be reported as having no help although dohfunc() shows one. If another function gets an array of
// its own, it needs the same treatment both here and in dohfunc(). Nothing is printed or parsed,
// so the check has no side effects.
bool fnhashelp(int code) { return code == FN_WORD || fnhelpfind(code) != nullptr; }

// The typed name without a leading backslash-f (or f) and an argument list.
static std::string fnclean(const char *s)
{
    // Building a std::string from a null pointer is undefined, so null becomes an empty name. From
    // here on the work is done on a copy, and the caller's buffer is not changed.
    std::string w = s ? s : "";
    // Cuts at the first parenthesis, whatever follows it: "\fleft(abc,2)" has it at position 6 and
    // becomes "\fleft". Doing this before the prefix is looked at means that the length tests
    // below see only the name. A word that begins with a parenthesis becomes empty.
    if (size_t p = w.find('('); p != std::string::npos)
        w.resize(p);
    // At most one prefix goes, and it may be typed in three ways: with two backslashes and f, with
    // one backslash and f, or with f alone. All three forms of "left" come out as "left", and the
    // f may be of either case. The last form can't tell a prefix from a name that begins with f:
    // "files" would turn into "iles". This is harmless only because dohfunc() first tries the word
    // as typed and calls this function when that finds nothing.
    if (w.size() >= 3 && w[0] == '\\' && w[1] == '\\' && (w[2] == 'f' || w[2] == 'F'))
        w.erase(0, 3);
    else if (w.size() >= 2 && w[0] == '\\' && (w[1] == 'f' || w[1] == 'F'))
        w.erase(0, 2);
    else if (!w.empty() && (w[0] == 'f' || w[0] == 'F'))
        w.erase(0, 1);
    // The result can be empty, for example for "f", "\f" or "(x)", where nothing is left once
    // prefix and arguments are gone. The caller has to test for that before it searches.
    return w;
}

// Finds the function in two steps: first cmkeyx() tries the typed word against fnctab, and only if
// no row fits is the word cleaned with fnclean() and searched again with lookup(). After that x
// holds either a function code or a parser code, and the tests that follow sort these out in
// order: no name given, other parser codes, FN_WORD, then the table. It returns 0 once something
// was shown, else the parser's code.
int dohfunc()
{
    // One variable carries two kinds of result: a function code when a row fits, or one of the CM_
    // codes. It must not be used as a function code until the x < 0 test further down has been
    // passed.
    int x = cmkeyx(fnctab, nfuncs, "Name of function", "", nullptr);
    // Leaves at once, before anything is printed or atmbuf is looked at, because the parser wants
    // the command to be read again from the start.
    if (x == CM_REPARSE)
        return x;
    // Trying the plain word first matters for names that begin with f: "fpadd" is found as it
    // stands, whereas fnclean() would make "padd" of it. A word like "ffpadd" fails as typed,
    // loses one f here and is then found as "fpadd". CM_MISSING is not in this list, since with no
    // word typed there is nothing to clean.
    if (x == CM_INVALID || x == CM_NOALT || x == CM_FAILED) {   // no row matched as typed
        // A copy of the field as the user wrote it, for the error message. A mistake in "\fxyz(1)"
        // is thus reported with that same text and not with the shortened "xyz".
        std::string typed = atmbuf;
        // The name alone, in the form in which fnctab is searched.
        std::string w = fnclean(atmbuf);
        // Only there because lookup() wants a place to store a position; the value is not used
        // afterwards. What counts is the result of the call, which replaces x.
        int idx = 0;
        // An empty name is turned into -1 without a search, so that it takes the same way out as
        // an unknown one. Otherwise the result replaces the parser code in x: after "\fleft(abc)"
        // the word searched is "left", and from there on the code runs as if the plain name had
        // been typed.
        x = w.empty() ? -1 : lookup(fnctab, w.c_str(), nfuncs, &idx);
        // Catches the -1 for an empty name together with the failures that lookup() reports as
        // negative numbers. Past this block x is no longer negative, so the parser-code tests
        // below let it through.
        if (x < 0) {
            qzxprintf("?No such function - \"%s\"\n", typed.c_str());
            // Returns without cmcfm(), as the command is already known to be wrong. The caller
            // gets a parser failure and not 0, which sets this case apart from a known function
            // that merely has no text.
            return CM_FAILED;
        }
        // The field reads up to its break: a word that ended the line leaves no
        // blank after it, and the command is then complete.
        if (bp > cmdbuf && bp[-1] != ' ' && bp[-1] != '\t')
            cmflgs = 1;
    }
    // HELP FUNCTION with no name is not treated as a mistake: the user gets directions instead.
    // This test has to stand before the general one for negative values, which would hand the code
    // to the caller and print nothing.
    if (x == CM_MISSING) {
        // Even this short advice waits until the line is confirmed. The result goes into a
        // variable of its own, so x keeps what the search returned.
        int y = cmcfm();
        if (y < 0)
            return y;
        qzxprintf("\n Type SHOW FUNCTIONS to see a list of available functions.\n");
        qzxprintf(" Type HELP FUNCTION <name> for help on a particular function.\n");
        qzxprintf(" For function settings use HELP SET FUNCTION and SHOW SCRIPTS.\n\n");
        // The advice counts as a complete answer, so the command ends normally.
        return 0;
    }
    // Whatever parser codes remain are the caller's business and are passed on as they are. From
    // the next line on, x is a function code.
    if (x < 0)
        return x;
    // Must come before the table search, where FN_WORD has no row and would end in the "Sorry"
    // message. No confirmation is needed here, as hmsga() does its own before printing.
    if (x == FN_WORD)
        return hmsga(hmxxword);
    // Searching before the confirmation does no harm, since it only reads a constant table. The
    // result is judged after cmcfm(), so a line with something wrong behind the name returns the
    // parser's code and prints neither a text nor the "Sorry" message.
    const char *t = fnhelpfind(x);
    // Needed for both outcomes below, as neither the "Sorry" message nor the direct print of the
    // text confirms the command by itself.
    int y = cmcfm();
    if (y < 0)
        return y;
    // The name is known to fnctab but no row of fnhelps has its code. This is what a newly added
    // function shows until it gets a row; fnhashelp() tells beforehand which codes would end here.
    if (!t) {
        // The message quotes the whole command line and not only the name, so "help function
        // abc\r" appears as "help function abc". The copy leaves the parser's buffer as it was.
        std::string line = cmdbuf;
        // Removes line ends and blanks from the end, in whatever order they come, so that the
        // closing quote stands right after the last word. The empty() test guards back(), which
        // may not be called on an empty string.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
            line.pop_back();
        qzxprintf("Sorry, help not available for \"%s\"\n", line.c_str());
        return 0;
    }
    // The text is passed as an argument and never as the format. The one for FN_CONTENTS contains
    // "\%a": in a format string, %a would be a conversion that reads a floating-point argument
    // nobody passed. The line ends around %s give one blank line before and after, which is why
    // the rows have none at their ends.
    qzxprintf("\n%s\n\n", t);
    return 0;
}
