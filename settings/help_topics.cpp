// The long help texts: introduction, news, copyright.
#include "settings/help.h"

// PENDING: the texts come with the help issue.
const char *introtxt[] = {""};
const char *newstxt[] = {""};
const char *copyright[] = {""};
