// IF conditions: the condition parser and evaluator, and the variable-reference test.
#include "interp/commands.h"
#include "interp/eval.h"
#include <cctype>
#include <cstring>

// A word that begins with a reference the evaluator would expand: \\, \%, \$( \m( \v(,
// \&x[...], or \f with a "(" from the third character on and a ")" after it.
int chkvar(const char *s)
{
    if (!s || s[0] != '\\' || !s[1])
        return 0;
    int c = std::tolower((unsigned char)s[1]);
    switch (c) {
    case '\\':
    case '%': return 1;
    case '$':
    case 'm':
    case 'v': return s[2] == '(';
    case '&': return s[2] && s[3] == '[' && std::strchr(s + 4, ']') != nullptr;
    case 'f': {
        const char *open = std::strchr(s + 2, '(');
        return open && std::strchr(open + 1, ')') != nullptr;
    }
    default: return 0;
    }
}

// Settings kept here for their later consumers.
char alrm_date[9] = "";
char alrm_time[6] = "";
int qz_alarm = 0;

// PENDING: not built yet.
long tod2sec(const char *) { return -1; }
