// Connection settings used by the command loop.
#include "interp/commands.h"
#include "conn/connections.h"
#include "conn/dial.h"

int carrier = 2;   // automatic
int cxtype = 0;

int dialhng = 1, dialtmo = 0, dialmth = 0, dialmauto = 1, dialint = 10, dialrtr = -1;
int dialcnf = 0, dialcvt = 2, dialsrt = 1, dialidt = 0, dialpace = -1, dialcon = 2, dialcq = 0;
int dialrstr = 6, dialfld = 0;
char *dialnpr = nullptr, *dialsfx = nullptr, *diallcc = nullptr, *diallac = nullptr;
char *diallcp = nullptr, *diallcs = nullptr, *dialldp = nullptr, *diallds = nullptr;
char *dialixp = nullptr, *dialixs = nullptr, *dialtfp = nullptr, *dialpxi = nullptr;
char *dialpxo = nullptr, *dialmac = nullptr;
int ndialdir = 0;
char *dialdir[MAXDDIR];
int ntollfree = 0, ndialpxx = 0, nlocalac = 0, ndialpucc = 0, ndialtocc = 0;
char *dialtfc[MAXTOLLFREE];
char *dialpxx[MAXPBXEXCH];
char *diallcac[MAXLOCALAC];
char *dialpucc[MAXTPCC];
char *dialtocc[MAXTPCC];

// PENDING: dialing defaults and directories are not built yet.
void getdialenv() {}

// PENDING: SET DIAL and SET CARRIER-WATCH are not built yet.
int setdial(int) { return cmdpending("SET DIAL"); }
int setdcd() { return cmdpending("SET CARRIER-WATCH"); }

int cdtimo = 0;   // seconds an open waits for the carrier, 0 for ever
