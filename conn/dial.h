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

// ---- Modem records and the current modem ---------------------------------------------
// One built-in modem record; an absent command is the empty string.
struct MDMINF {
    const char *name;
    const char *pulse_str, *tone_str;
    int dial_time;                 // seconds a call may take before pauses are added
    const char *pause_chars;       // number characters that make the modem pause
    int pause_time;                // seconds added for each of them
    const char *wake_str;          // initialization string
    int wake_rate;                 // ms after each command character without pacing
    const char *wake_prompt;
    const char *dialmode_str, *dialmode_prompt;
    const char *dial_str;          // format with one %s for the number
    int dial_rate;                 // ms after each dial-command character
    int esc_time, esc_char;        // escape guard (ms) and character, 0 none
    const char *hup_str;
    const char *hwfc_str, *swfc_str, *nofc_str;
    const char *econ_str, *ecoff_str, *dcon_str, *dcoff_str;
    const char *aaon_str, *aaoff_str;
    const char *sbon_str, *sboff_str;   // carried, never sent
    const char *spkon_str, *spkoff_str;
    const char *vol1_str, *vol2_str, *vol3_str;
    const char *ignoredt_str, *ini2_str;
    long max_speed;                // bit/s, 0 unknown
    int capas;                     // CKD_ bits
    int (*ok_fn)(int seconds, int strict);   // reader of command responses, null none
};
enum { CKD_AT = 1, CKD_V25 = 2, CKD_SB = 4, CKD_EC = 8, CKD_DC = 16, CKD_HW = 32, CKD_SW = 64,
       CKD_KS = 128, CKD_TB = 256 };
constexpr int NMODEMS = 77;
extern const MDMINF *const modemp[NMODEMS];   // by modem type, null where no record
constexpr int dialudt = 41;                    // the user-defined type
const MDMINF *mdmrec(int type);                // the record of a type, null when none

extern int usermdm, mdmset;        // base of the user-defined type; a type was chosen or dialed
extern int dialmax, dialesc;       // maximum speed and escape character overrides
extern int dialec, dialdc, mdmspd; // error correction, compression, speed matching
extern int dialmhu, mdmspk, mdmvol, dialksp;
extern char *dialname;             // descriptive name, null for the record's
// The user's command overrides: null means the record's, empty means none.
extern char *dialini, *dialmstr, *dialmprmt, *dialcmd, *dialdcon, *dialdcoff, *dialecon,
    *dialecoff, *dialaaon, *dialaaoff, *dialspon, *dialspoff, *dialvol1, *dialvol2, *dialvol3,
    *dialhcmd, *dialhwfc, *dialswfc, *dialnofc, *dialpulse, *dialtone, *dialx3, *dialini2;
// The override when set, else the record's text (never null).
inline const char *mdmstr(const char *override_, const char *rec)
{
    return override_ ? override_ : rec ? rec : "";
}
void initmdm(int type);

// ---- SET DIAL settings beyond the above ----------------------------------------------
extern int dialatmo, mdmwaitd, dialtest, dialdpy;
// A text setting: the rest of the line, outer braces removed, empty clears it.
int dialstr(char **p, const char *help);

// ---- The dialer -------------------------------------------------------------------------
constexpr int MODEMMSGL = 203;
extern char modemmsg[MODEMMSGL + 1];   // the modem's last result line
extern char *callid_date, *callid_time, *callid_name, *callid_nmbr, *callid_mesg;
extern int dialcount;                  // attempt in progress, from 1
// One call attempt: function 0 dial, 1 answer, 3 partial dial. 1 when it completed.
int qzdial(const char *number, int retry, int index, int function, int redial);
// The modem's answer to a command: 1 OK, -1 ERROR or read error, 0 time-out.
int getok(int seconds, int strict);
// Writes a command string to the line, pausing pace ms after each character.
void ttslow(const char *s, int pace);
int dialhup();   // the hang-up before a dial
bool dialquiet();   // quiet, or in the background (SET BACKGROUND, else as started)

// ---- Dialing directories and number conversion -----------------------------------------
constexpr int MAXDNUMS = 4095;
extern char *dn_p[MAXDNUMS + 1], *dn_p2[MAXDNUMS + 1];
extern int dn_x[MAXDNUMS + 1];
extern int dncount, dialtype;
extern char *d_name;
extern char pdsfx[64];
extern char *matchpxx;
int ludial(const char *name, int cx);   // numbers found, -1 error, -2 ambiguous
int dncvt(int k, int cx, int prefix, int suffix);   // 0, -1 after an error
const char *getdname();
const char *getdnum(int n);
const char *chk_ac(int cc, const char *ac);
void dnclear();                          // empties the number lists
constexpr int MAXGETPATH = 128;
extern char *getpath[MAXGETPATH];        // SET SERVER GET-PATH directories, each ending in "/"
extern int ngetpath;

// SET DIAL keyword codes; SET MODEM hands its shared keywords to setdial with them.
enum {
    XYDIAL_HUP = 1, XYDIAL_INI, XYDIAL_KSP, XYDIAL_TMO, XYDIAL_DPY, XYDIAL_SPD, XYDIAL_MNP,
    XYDIAL_DC, XYDIAL_DIR, XYDIAL_DCMD, XYDIAL_MHU, XYDIAL_NPR, XYDIAL_STRING, XYDIAL_FC,
    XYDIAL_MTH, XYDIAL_ESC, XYDIAL_INT, XYDIAL_RTR, XYDIAL_LAC, XYDIAL_CNF, XYDIAL_CVT,
    XYDIAL_IXP, XYDIAL_IXS, XYDIAL_LCC, XYDIAL_LDP, XYDIAL_LDS, XYDIAL_PXX, XYDIAL_PXI,
    XYDIAL_PXO, XYDIAL_SFX, XYDIAL_SRT, XYDIAL_TFC, XYDIAL_TFP, XYDIAL_CON, XYDIAL_RSTR,
    XYDIAL_LCP, XYDIAL_LCS, XYDIAL_LCAC, XYDIAL_FLD, XYDIAL_IDT, XYDIAL_PAC, XYDIAL_MAC,
    XYDIAL_PUCC, XYDIAL_TOCC, XYDIAL_TEST
};

// ---- State of the call in progress, shared by the dialer, the result reader and hang-up --
constexpr int DLBUFL = 203;
struct dialcall {
    int mymdmtyp = 0;           // the modem type of this call
    const MDMINF *mp = nullptr; // its record
    int mdmcapas = 0;           // capabilities in force
    int (*xx_ok)(int, int) = nullptr;   // response reader, null none
    char escbuf[6] = "";        // the escape sequence
    int func_code = 0;          // 0 dial, 1 answer
    int partial = 0;            // a partial dial
    int waitct = 0, mdmwait = 0;   // the result wait's alarm, the modem's carrier wait
    int wr = 0;                 // ms after each command character
    int mdmstat = 0;            // 0 waiting, 1 connected, 2 failed, 3 partial
    int nonverbal = 0, mdmecho = 0;
    char lbuf[DLBUFL + 1] = ""; // the last result line
};
extern dialcall dcall;
int mdmresult();                // one reading step of the call's result
int ddinc(int seconds);         // one character from the line, Telnet commands handled
void dialoc(int c);             // shows a modem character with SET DIAL DISPLAY
void waitfor(const char *s);    // reads and shows characters until each of s has come in turn
int didweget(const char *line, const char *word);
// The modem signals once the carrier is on (ttgmdm bits, negative unreadable). On a
// com-port line, while it is off, waits for the server's modem-state reports, up to the
// call's time-out; elsewhere reads them once.
int dialcarrier();
void spdchg(long s);            // speed matching to a reported connection speed
const MDMINF *dialmodem(int *type);   // the current modem and its type, null when none
int dialescchar(const MDMINF *p);     // the escape character in force, 0 none

// The dial modifiers getdm gives: long pause, short pause, pulse, tone, wait for answer,
// wait for dial tone, return to command mode, hook flash, wait for bong.
enum { DM_LP, DM_SP, DM_PD, DM_TD, DM_WA, DM_WD, DM_RC, DM_HF, DM_WB };
