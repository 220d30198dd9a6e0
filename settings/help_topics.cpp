// The long help texts: introduction, news, copyright.
#include "settings/help.h"
#include "interp/commands.h"

// PENDING: the texts come with the help issue.
const char *introtxt[] = {""};
const char *newstxt[] = {""};
const char *copyright[] = {""};

// PENDING: the second-word topics come with their own step.
int dohset(int) { return cmdpending("HELP SET"); }
int dohrmt() { return cmdpending("HELP REMOTE"); }
int dohfunc() { return cmdpending("HELP FUNCTION"); }
int dohfile(int) { return cmdpending("HELP FILE"); }
int dohopts() { return cmdpending("HELP OPTIONS"); }
int doxopts() { return cmdpending("HELP EXTENDED-OPTIONS"); }
