// The catalogue of transfer and file character sets: the associated-set tables, the
// settings every translation reads, and their start-up values.
#include "charset/charsets.h"
#include "core/logs.h"
#include "core/startup.h"

// Holds the current sets and translation switches as globals, and initcsets puts the association
// tables and byte orders into their starting state; setxlatype and the byte streams read these
// values later.
int tcharset = 0;
int fcharset = 0;

int language = 0;
int xlatype = 0;
int xfrxla = 1;
int ucsbom = 1;
int ucsorder = -1;
int fileorder = -1;
int dcset8 = FC_1LATIN;
int dcset7 = FC_USASCII;
int csetsinited = 0;

int afcset[MAXFCSETS];
int axcset[MAXTCSETS];

// Not the inverse of axcset0: file set 45 (UCS-2) maps to transfer set 10 (UTF-8), which maps back
// to file set 46.
static const int afcset0[MAXFCSETS] = {
    1, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2, 2, 3, 2, 2, 2, 4,
    4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 4, 4, 4, 3, 3, 10, 10, 4, 4, 2};
static const int axcset0[MAXTCSETS] = {254, 0, 14, 15, 24, 30, 33, 36, 38, 46, 46};

void initcsets()
{
    // Negative means not chosen yet. ucsorder is settled first because fileorder falls back to it.
    if (ucsorder < 0)
        ucsorder = byteorder < 0 ? 0 : byteorder;
    if (fileorder < 0)
        fileorder = ucsorder;
    debug(F101, "initcsets nxls", "", nxls);
    debug(F101, "initcsets nxlr", "", nxlr);
    debug(F101, "initcsets TERM LOCAL CSET", "", tcsl);
    debug(F101, "initcsets TERM REMOTE CSET", "", tcsr);
    for (int i = 0; i < MAXFCSETS; i++)
        afcset[i] = -1;
    for (int i = 0; i < MAXTCSETS; i++)
        axcset[i] = -1;
    for (int i = 0; i < MAXFCSETS; i++)
        afcset[i] = afcset0[i];
    for (int i = 0; i < MAXTCSETS; i++)
        axcset[i] = axcset0[i];
    xlatype = 0;
    csetsinited++;
}
