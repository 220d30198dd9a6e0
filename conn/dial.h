// Dialing: the settings of SET DIAL that the dialer, DIAL and SHOW DIAL read.
#pragma once

// Text settings are heap strings, null while unset.
extern int dialhng;                  // hang up before dialing
extern int dialtmo;                  // seconds a call may take, 0 automatic
extern int dialmth, dialmauto;       // method: 0 default, 2 tone, 3 pulse; chosen by country
extern int dialint, dialrtr;         // seconds between redials; retries, not positive automatic
extern int dialcnf, dialcvt;         // confirm numbers; convert old directories: 0, 1, 2 ask
extern int dialsrt, dialidt;         // sort by cost; ignore the dial tone
extern int dialpace;                 // ms between characters to the dialer, -1 the modem's
extern int dialcon, dialcq;          // connect after dialing 0, 1, 2 auto; quietly
extern int dialrstr;                 // calls allowed: 2 local, 4 long-distance, 5 international, 6 any
extern int dialfld;                  // force long distance
extern char *dialnpr, *dialsfx;      // number prefix and suffix
extern char *diallcc, *diallac;      // our country and area code
extern char *diallcp, *diallcs;      // local-call prefix and suffix
extern char *dialldp, *diallds;      // long-distance prefix and suffix
extern char *dialixp, *dialixs;      // international prefix and suffix
extern char *dialtfp;                // toll-free prefix
extern char *dialpxi, *dialpxo;      // PBX inside and outside prefixes
extern char *dialmac;                // macro run before each number
constexpr int MAXDDIR = 32, MAXTOLLFREE = 8, MAXPBXEXCH = 8, MAXLOCALAC = 32, MAXTPCC = 160;
extern int ndialdir;
extern char *dialdir[MAXDDIR];       // dialing directories
extern int ntollfree, ndialpxx, nlocalac, ndialpucc, ndialtocc;
extern char *dialtfc[MAXTOLLFREE];   // toll-free area codes
extern char *dialpxx[MAXPBXEXCH];    // PBX exchanges
extern char *diallcac[MAXLOCALAC];   // area codes local to ours
extern char *dialpucc[MAXTPCC];      // countries that need pulse dialing
extern char *dialtocc[MAXTPCC];      // countries that have tone dialing
extern char *dialnum;                // the number last dialled, for REDIAL
int shomodem();                      // SHOW MODEM: 1 shown, 0 refused
