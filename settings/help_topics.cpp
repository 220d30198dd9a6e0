// The long help texts: introduction, news, copyright.
#include "settings/help.h"
#include "interp/commands.h"

// PENDING: the texts come with the help issue.
const char *introtxt[] = {""};
const char *newstxt[] = {""};
// The program's copyright and licence, as COPYRIGHT and LICENSE show them.
const char *copyright[] = {
    "Copyright (C) the quenzo developers.",
    "",
    "Redistribution and use in source and binary forms, with or without",
    "modification, are permitted provided that the following conditions are met:",
    "",
    " 1. Redistributions of source code must retain the above copyright notice,",
    "    this list of conditions and the following disclaimer.",
    " 2. Redistributions in binary form must reproduce the above copyright",
    "    notice, this list of conditions and the following disclaimer in the",
    "    documentation and/or other materials provided with the distribution.",
    "",
    "THIS SOFTWARE IS PROVIDED \"AS IS\" AND WITHOUT ANY EXPRESS OR IMPLIED",
    "WARRANTIES, INCLUDING, WITHOUT LIMITATION, THE IMPLIED WARRANTIES OF",
    "MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE.",
    ""};

// PENDING: the second-word topics come with their own step.
int dohset(int) { return cmdpending("HELP SET"); }
int dohrmt() { return cmdpending("HELP REMOTE"); }
int dohfunc() { return cmdpending("HELP FUNCTION"); }
int dohfile(int) { return cmdpending("HELP FILE"); }
int dohopts() { return cmdpending("HELP OPTIONS"); }
int doxopts() { return cmdpending("HELP EXTENDED-OPTIONS"); }
