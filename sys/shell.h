// Shell commands and command pipes on file channels.
#pragma once

#include <string>

extern int pexitstat;   // exit status of the last foreground or piped command

// Runs command (empty: the user's shell, interactively) in the foreground: 1 it ended
// with status 0, 0 otherwise, -1 refused (nopush) or no process.
int zshcmd(const char *command);
// command through /bin/sh -c: its raw wait status (0 success), -1 refused or no process.
int zsyscmd(const char *command);
// Channel n on a command: 2 and 9 read its output, others from 3 write its input.
// 1 open, 0 failure, -1 refused or n out of range.
int zxcmd(int n, const char *command);
// Closes a pipe channel and takes its command's status into pexitstat: 1 status 0, else -1.
int zclosf(int n);
// Replaces the program (redirect: the line becomes standard input and output); returns
// only when program could not be started.
void z_exec(const char *program, char **arguments, int redirect);
int zchkpid(long pid);   // 1 a process with that id exists, else 0
// s as one shell word, taken literally: in single quotes, each quote in it written
// '\'' (NULL and "" give ''). Every name put into a command text goes through this.
std::string shword(const char *s);
// shword(s) into out (size n): the length, -1 (out empty) when it does not fit.
int shquote(const char *s, char *out, int n);
// A pattern of the file-name expander as one shell word that matches what the shell
// can match of it: its "*", "?" and "[...]" are left to the shell, every other
// character (and one a backslash quotes) is taken literally.
std::string shpattern(const char *pattern);
// Where text put after the shell text text[0..n) lands: inside single or double
// quotes (quote '\'' or '"', else 0), and whether a backslash just before it would
// escape its first character.
struct shplace {
    char quote = 0;
    bool esc = false;
};
shplace shwhere(const char *text, size_t n);
// Shell words (from shword or shpattern, blank separated) put where at says: quotes
// open there are closed around them and opened again, a backslash before them is
// matched with another, so that the words stay as they are.
std::string shat(shplace at, const std::string &words);
