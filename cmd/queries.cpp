// Questions asked in the middle of other work (confirmations, yes/no, a file name, a
// user name and password), read through the command parser with its editing and help.
// Recall is off while they read, so that answers, passwords above all, never reach it.
#include "cmd/parser.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "sys/console.h"
#include "sys/files.h"
#include <cstring>
#include <string>

static constexpr kwentry q0yesno[] = {{"no", 0, 0}, {"ok", 1, 0}, {"yes", 1, 0}, {"", 0, 0}};
static constexpr kwentry q1yesno[] = {
    {"no", 0, 0}, {"ok", 1, 0}, {"quit", 2, 0}, {"yes", 1, 0}, {"", 0, 0}};
static constexpr kwentry q2yesno[] = {
    {"go", 3, 0}, {"no", 0, 0}, {"ok", 1, 0}, {"yes", 1, 0}, {"", 0, 0}};
static constexpr kwentry q3yesno[] = {
    {"go", 3, 0}, {"no", 0, 0}, {"ok", 1, 0}, {"quit", 2, 0}, {"yes", 1, 0}, {"", 0, 0}};


int getyesno(const char *question, int type)
{
    if (apcactive && (apcstatus & 4)) {
        success = 0;
        return 0;
    }
    const kwentry *tab = type == 0 ? q0yesno : type == 1 ? q1yesno : type == 2 ? q2yesno
                                                                            : q3yesno;
    int n = type == 0 ? 3 : type == 1 || type == 2 ? 4 : 5;
    on_recall = 0;
    promptkeep keep;
    cmsetp(question ? question : "");
    cmini(qzxech);
    for (;;) {
        prompt(nullptr);
        int x = cmkey(tab, n, "", "", nullptr);
        if (x == CM_EOF)
            return CM_EOF;
        if (x < 0) {
            if (x == CM_MISSING)
                qzxprintf(" Please respond; type '?' to see valid answers.\n");
            cmini(qzxech);
            continue;
        }
        int y = cmcfm();
        if (y == CM_EOF)
            return CM_EOF;
        if (y >= 0)
            return x;
        cmini(qzxech);
    }
}

int uq_ok(const char *heading, const char *question, int mode)
{
    if (!question)
        return -1;
    switch (mode & 3) {
    case 1:
        if (heading)
            qzxprintf("%s\n", heading);
        qzxprintf("%s\n", question);
        return 1;
    case 3:
        if (heading)
            qzxprintf("%s\n", heading);
        return getyesno(question, 0);
    default:
        qzxprintf("?Internal error: uq_ok()\n");
        return -1;
    }
}

int uq_file(const char *heading, const char *pmt, int type, int, const char *dflt,
            char *buf, int size)
{
    if (type < 1 || type > 4 || !buf || size <= 0)
        return -1;
    on_recall = 0;
    if (heading)
        qzxprintf("%s\n", heading);
    promptkeep keep;
    std::string suggestion;
    if (dflt && *dflt) {
        char full[QZ_MAXPATH + 1];
        zfnqfp(dflt, sizeof full, full);
        suggestion = fnfp.fpath ? full : dflt;
    } else {
        const char *d = zgtdir();
        suggestion = std::string(d ? d : "") + "newfile";
    }
    std::string p = pmt ? pmt : (suggestion.empty() ? " Filename: " : " Filename");
    p += " [" + suggestion + "]: ";
    cmsetp(p.c_str());
    cmini(qzxech);
    for (;;) {
        prompt(nullptr);
        char *s = nullptr;
        int wild = 0, x;
        if (type == 1)
            x = cmifi("Name of existing file", suggestion.c_str(), &s, &wild, xxstring);
        else if (type == 2)
            x = cmdir("Directory name", suggestion.c_str(), &s, xxstring);
        else
            x = cmofi("Output file specification", suggestion.c_str(), &s, xxstring);
        if (x == CM_EOF)
            return -1;
        if (x < 0) {
            if (x == CM_MISSING)
                qzxprintf(type == 2 ? " Please enter a directory name.\n"
                                    : " Please enter a filename.\n");
            cmini(qzxech);
            continue;
        }
        std::string name = s ? s : "";
        if ((int)name.size() >= size || name.size() > QZ_MAXPATH) {
            qzxprintf("?Name too long\n");
            cmini(qzxech);
            continue;
        }
        int y = cmcfm();
        if (y == CM_EOF)
            return -1;
        if (y < 0) {
            cmini(qzxech);
            continue;
        }
        if (type == 1 && (wild || iswild(name.c_str()))) {
            qzxprintf("?Wildcards not allowed\n");
            cmini(qzxech);
            continue;
        }
        qzstrncpy(buf, brstrip(name.data()), size);
        return type == 3 ? 2 : 1;
    }
}

// One line of text, echoed or not; at end of input the answer is empty.
static int readline(const char *pmt, char *buf, int size, int echo)
{
    on_recall = 0;
    promptkeep keep;
    cmsetp(pmt ? pmt : "");
    concb((char)escape);
    cmini(echo);
    if (pflag)
        prompt(xxstring);
    if (buf && size > 0)
        buf[0] = '\0';
    for (;;) {
        char *s = nullptr;
        int x = cmtxt("", "", &s, nullptr);
        if (x >= 0) {
            if (buf && size > 0)
                qzstrncpy(buf, s ? s : "", size);
            break;
        }
        if (x == CM_EOF || x == CM_TIMEOUT)   // nobody to answer: the empty answer
            break;
        cmres();
    }
    return 0;
}

int readtext(const char *pmt, char *buf, int size)
{
    return readline(pmt, buf, size, 1);
}

int readpass(const char *pmt, char *buf, int size)
{
    int level = qzxsyslog;
    debok = 0;
    qzxsyslog = 0;
    readline(pmt, buf, size, 0);
    qzxprintf("\r\n");
    cmini(1);
    qzxsyslog = level;
    debok = 1;
    return 0;
}

int uq_txt(const char *heading, const char *pmt, int kind, int, char *buf, int size)
{
    if (!buf || size <= 0)
        return 0;
    if (heading)
        qzxprintf("%s\n", heading);
    if (kind == 1)
        readtext(pmt, buf, size);
    else
        readpass(pmt, buf, size);
    return 1;
}

int uq_mtxt(const char *heading, int, int count, uqitem *items)
{
    if (count <= 0 || !items)
        return 0;
    if (heading)
        qzxprintf("%s\n", heading);
    for (int i = 0; i < count; i++) {
        uqitem &q = items[i];
        if (q.type == 1)
            readtext(q.prompt, q.result, q.len);
        else
            readpass(q.prompt, q.result, q.len);
    }
    return 1;
}
