#!/usr/bin/env python3
# Writes conn/modem_records.inc, the built-in modem records, from the rules below.
# Run by hand after a change: python3 conn/modem_records.py > conn/modem_records.inc
# The build does not run it.

AT, ITU, SB, EC, DC, HWFC, SWFC, KS, TB = 1, 2, 4, 8, 16, 32, 64, 128, 256

NAMES = {
    1: "AT&T Digital Terminal Data Module", 2: "AT&T ISN Network",
    3: "AT&T switched-network modems", 4: "Any CCITT / ITU-T V.25bis conformant modem",
    5: "Cermetek Info-Mate 212 A", 6: "Digital DF03-AC", 7: "Digital DF-100", 8: "Digital DF-200",
    9: "GeneralDataComm 212A/ED", 10: "Hayes Smartmodem 2400 and compatibles", 11: "Penril modem",
    12: "Racal Vadic VA4492E", 13: "Unknown", 14: "Ven-Tel", 15: "Concord Condor CDS 220 2400b",
    17: "IBM/Siemens/Rolm CBX Data Communications Module",
    18: "Microcom MNP modems in SX command mode",
    19: "US Robotics Courier, Sportster, or compatible",
    20: "Telebit TrailBlazer, T1000, T1500, T2000, T2500", 21: "Digitel DT-22 CCITT dialer",
    22: "Hayes Smartmodem 1200 and compatibles", 23: "Hayes Ultra/Optima/Accura 96/144/288",
    24: "Hayes Accura", 25: "Practical Peripherals V.22bis or higher with V.42 and V.42bis",
    26: "AT&T / Paradyne DataPort V.32 or higher", 27: "BOCA 14.4 Faxmodem",
    28: "Motorola FasTalk II or Lifestyle", 31: "Intel High-Speed Faxmodem",
    32: "Microcom DeskPorte FAST 28.8", 33: "Multitech MT1432 or MT2834 Series",
    34: "SupraFAXModem 144 or 288", 35: "Zoltrix V.32bis and V.34 modems with Rockwell ACI chipset",
    36: "Zoom Telephonics V.32bis", 37: "ZyXEL U-Series V.32bis or higher",
    39: "Telebit T1600, T3000, QBlazer, WorldBlazer, etc.", 40: "MaxTech XM288EA or GVC FAXModem",
    42: "Generic Rockwell V.32 modem", 43: "Generic Rockwell V.32bis modem",
    44: "Generic Rockwell V.34 modem", 45: "IBM Mwave Adapter", 46: "Gateway 2000 Telepath II 28.8",
    47: "ELSA MicroLink 14.4, 28.8, 33.6 or 56K", 48: "Cardinal MVP288X Series",
    49: "Generic high-speed AT command set", 50: "Megahertz X-Jack XJ3144 / CC6144",
    51: "QuickComm Spirit II", 52: "Motorola Montana", 53: "Compaq Data+Fax Modem",
    54: "Fujitsu Fax/Modem Adapter", 55: "Megahertz AT&T V.34", 56: "Diamond SupraSonic 288V+",
    57: "Best Data Fax Modem", 58: "AT&T Secure Data STU III Model 1900",
    59: "AT&T Secure Data STU III Model 1910", 60: "AT&T KeepinTouch V.32bis Card Modem",
    61: "US Robotics / Megahertz CC/XJ-CC1560 X2", 62: "Rolm 244PC or 600 Series with AT Command Set",
    63: "Atlas / Newcom 33600ixfC Data/Fax Modem", 64: "Motorola Codex 326X Series",
    65: "Multitech MT5634ZPX", 66: "ELSA MicroLink 56K V.250",
    67: "Any ITU-T V.25ter/V.250 conformant modem", 68: "Generic Rockwell V.90 56K modem",
    69: "Diamond Supra Express V.90", 70: "Lucent Venus chipset", 71: "PCTel chipset",
    72: "Conexant family of modems", 73: "Zoom Telephonics V.34", 74: "Zoom V.90 56K",
    75: "Zoom V.92 with V.44 compression", 76: "Motorola SM56 V.90 chipset",
}


def rng(*parts):
    out = set()
    for p in parts:
        if isinstance(p, tuple):
            out |= set(range(p[0], p[1] + 1))
        else:
            out.add(p)
    return out


CAP125 = rng(19, (23, 28), (31, 37), 40, (42, 44), (46, 48), (50, 57), 60, 61, (63, 76))
CAPS = {}
for t in CAP125:
    CAPS[t] = 125
for t in (45, 49, 59):
    CAPS[t] = 61
CAPS[58] = 37
CAPS[20] = CAPS[39] = 509
CAPS[18] = 252
for t in (3, 10, 22, 62):
    CAPS[t] = 1
CAPS[4] = CAPS[21] = 2

SPEED = {69: 230400, 39: 38400, 58: 9600, 59: 9600, 10: 2400, 15: 2400, 5: 1200, 9: 1200, 22: 1200}
for t in rng(19, (23, 25), 32, 40, 44, 48, 49, (53, 56), 61, (63, 65), 68, (70, 72), (74, 76)):
    SPEED[t] = 115200
for t in rng((26, 28), 31, (33, 37), 42, 43, (45, 47), (50, 52), 57, 60, 66, 67, 73):
    SPEED[t] = 57600
for t in (17, 20, 62):
    SPEED[t] = 19200

OKFN = rng(10, (18, 28), (31, 37), 39, 40, (42, 76))

# Vendor command sets for the AT records the rules leave open.
ROCKWELL = dict(hwfc="AT&K3\r", swfc="AT&K4\r", nofc="AT&K0\r", econ="AT&Q5\\N3\r",
                ecoff="AT&Q6\\N0\r", dcon="AT%C1\r", dcoff="AT%C0\r")
V250 = dict(hwfc="AT+IFC=2,2\r", swfc="AT+IFC=1,1\r", nofc="AT+IFC=0,0\r",
            econ="AT+ES=3,0,2;+EB=1,0,30\r", ecoff="AT+ES=0\r", dcon="AT+DS=3,0\r",
            dcoff="AT+DS=0,0\r")
USR = dict(hwfc="AT&H1&R2&I0\r", swfc="AT&H2&R1&I2\r", nofc="AT&H0&R1&I0\r",
           econ="AT&M4&B1\r", ecoff="AT&M0\r", dcon="AT&K1\r", dcoff="AT&K0\r")
HAYES = dict(hwfc="AT&K3\r", swfc="AT&K4\r", nofc="AT&K0\r", econ="AT&Q5S36=7S48=7\r",
             ecoff="AT&Q0S36=0S48=128\r", dcon="ATS46=138\r", dcoff="ATS46=136\r")
ZYXEL = dict(hwfc="AT&H3\r", swfc="AT&H4\r", nofc="AT&H0\r", econ="AT&K3\r", ecoff="AT&K0\r",
             dcon="AT&K4\r", dcoff="AT&K3\r")
TELEBIT = dict(hwfc="ATS58=2S68=2\r", swfc="ATS58=3S68=3\r", nofc="ATS58=0S68=0\r",
               econ="ATS180=3\r", ecoff="ATS180=0\r", dcon="ATS190=1\r", dcoff="ATS190=0\r")
MULTITECH = dict(hwfc="AT&E4\r", swfc="AT&E5\r", nofc="AT&E3\r", econ="AT&E1\r",
                 ecoff="AT&E0\r", dcon="AT&E15\r", dcoff="AT&E14\r")
MICROCOM = dict(hwfc="AT\\Q3\r", swfc="AT\\Q1\r", nofc="AT\\Q0\r", econ="AT\\N3\r",
                ecoff="AT\\N0\r", dcon="AT%C1\r", dcoff="AT%C0\r")
VENDOR = {19: USR, 61: USR, 23: HAYES, 24: HAYES, 37: ZYXEL, 20: TELEBIT, 39: TELEBIT,
          33: MULTITECH, 65: MULTITECH, 32: MICROCOM, 66: V250, 67: V250}
WAKE = {19: "ATQ0X4&A3&N0&Y3S14=0\r", 49: "", 23: "ATQ0X4N1Y0&S0&C1&D2S37=0\r", 24: "ATQ0X4N1Y0&S0&C1&D2S37=0\r",
        20: "\x11AAAAATQ0E1V1X1&S0&C1&D2S52=2S54=3S58=0S68=255\r",
        39: "ATQ0E1V1X1&S0&C1&D2S52=2S54=3S58=0S68=255S59=15\r",
        37: "ATQ0E1V1X4&S0&C1&D2&N0\r", 61: "ATQ0X4&A3&N0&Y3S14=0\r",
        33: "ATQ0X4&S0&C1&D2&Q1\r", 65: "ATQ0X4&S0&C1&D2&Q1\r", 66: "ATQ0E1V1X4&C1&D2\r",
        67: "ATQ0E1V1X4&C1&D2\r", 69: "ATQ0E1V1X4N1W1&C1&D2\r"}


def blank(name):
    return dict(name=name, pulse="", tone="", dial_time=0, pause_chars="", pause_time=0,
                wake="", wake_rate=0, wake_prompt="", dialmode="", dialmode_prompt="",
                dial="", dial_rate=0, esc_time=0, esc_char=0, hup="", hwfc="", swfc="",
                nofc="", econ="", ecoff="", dcon="", dcoff="", aaon="", aaoff="", sbon="",
                sboff="", spkon="", spkoff="", vol1="", vol2="", vol3="", ignoredt="", ini2="",
                max_speed=0, capas=0, ok=False)


def at_record(t):
    r = blank(NAMES[t])
    r.update(pause_chars=",", pause_time=2, esc_time=1100, esc_char=43,
             dial_time=60 if t in (20, 39) else 35,
             wake_rate=100 if t in (20, 39) else 0, dial_rate=80 if t in (20, 39) else 0,
             dial="ATDT%s\r" if t == 62 else "ATD%s\r",
             hup="ATQ0H\r" if t in (47, 50, 51, 55) else "ATQ0H0\r",
             aaon="ATS0=1\r", aaoff="ATS0=0\r", pulse="ATP\r", tone="ATT\r",
             ignoredt="ATX3\r", wake_prompt="OK\r", spkon="ATM1\r", spkoff="ATM0\r",
             vol1="ATL1\r", vol2="ATL2\r", vol3="ATL3\r")
    if t == 51:
        r["aaon"] = "ATS0=2\r"
    if t == 64:
        r.update(aaon="AT*AA5S0=1\r", aaoff="AT*AA5S0=0\r", ignoredt="ATX3*BD2\r")
    if t in (58, 59, 62):
        r.update(pulse="", tone="")
    if t in (22, 58, 59, 62):
        r["ignoredt"] = ""
    if t == 49:
        r["wake_prompt"] = ""
    if t in (49, 58, 59, 62):
        r.update(spkon="", spkoff="", vol1="", vol2="", vol3="")
    if t == 60:
        r.update(vol1="", vol2="", vol3="")
    if t in (34, 56, 69):
        r.update(spkoff="ATM\r", vol1="ATL\r")
    if t == 53:
        r["vol1"] = "ATL0\r"
    r["wake"] = WAKE.get(t, "ATQ0\r" if t in (10, 22) else "ATQ0E1V1X4&S0&C1&D2\r")
    caps = CAPS[t]
    if caps & (EC | DC | HWFC) and t != 49:
        r.update(VENDOR.get(t, ROCKWELL))
    if not caps & SWFC:
        r["swfc"] = ""
    if not caps & EC:
        r.update(econ="", ecoff="")
    if not caps & DC:
        r.update(dcon="", dcoff="")
    return r


def build():
    recs = {}
    for t in NAMES:
        caps = CAPS.get(t, 0)
        if caps & AT and t != 3:
            r = at_record(t)
        else:
            r = blank(NAMES[t])
            r["dial_time"] = 30
        r["capas"] = caps
        r["max_speed"] = SPEED.get(t, 0)
        r["ok"] = t in OKFN
        recs[t] = r
    r = recs[3]
    r.update(dial_time=20, pause_chars=",", pause_time=2, wake="+", dial="at%s\r")
    r = recs[4]
    r.update(dial_time=40, pause_chars=",:", pause_time=10, wake_rate=200, wake_prompt="VAL",
             dial="CRN%s\r", dial_rate=200, aaon="CIC\r", aaoff="DIC\r")
    recs[21].update(dial_time=40, pause_chars=",:", pause_time=10, wake_rate=200,
                    wake_prompt="VAL", dial="CRN%s\r", dial_rate=200, aaon="CIC\r", aaoff="DIC\r")
    recs[12].update(dial_time=35, pause_chars="Kk", pause_time=5, wake="\x05\r", wake_rate=50,
                    wake_prompt="*", dialmode="D\r", dialmode_prompt="?", dial="%s\r",
                    esc_time=1100, esc_char=5, hup="\x03\x04")
    recs[18].update(dial_time=35, pause_chars=",!@", pause_time=3, wake="SE0;S1P4;SBRK5\r",
                    wake_rate=100, wake_prompt="!", dial="D%s\r", hwfc="SF13\r", swfc="SF11\r",
                    nofc="SF10\r", econ="BAOFF;SMAUT\r", ecoff="BAON;SMDIR\r", dcon="COMP1\r",
                    dcoff="COMP0\r", aaon="AA", spkon="SA2", spkoff="SA0")
    recs[14].update(dial_time=20, pause_chars="%", pause_time=5, wake="\r\r\r", wake_rate=300,
                    wake_prompt="$", dialmode="K\r", dialmode_prompt="Number to call: ",
                    dial="%s\r")
    recs[17].update(dial_time=60, wake="\r\r", wake_rate=50, wake_prompt="MODIFY?",
                    dial="CALL %s\r")
    # The older modems with their own dialogues.
    for t, upd in {
        1: dict(dial="%s\r"), 2: dict(wake="\r", wake_prompt="DIAL:", dial="%s\r"),
        5: dict(wake="\r", wake_rate=100, dial="\x0eD '%s'\r"),
        6: dict(wake="\x02", dial="%s"), 7: dict(wake="\x02", dial="%s#"),
        8: dict(wake="\x02", dial="%s!"),
        9: dict(wake="\r", wake_rate=100, wake_prompt="$", dial="D%s\r"),
        11: dict(wake="\r", wake_rate=100, wake_prompt=">", dial="k%s\r"),
        15: dict(wake="\r\r", wake_rate=50, wake_prompt="CDS >", dial="<D M%s\r>"),
    }.items():
        recs[t].update(upd)
    for t in (1, 2, 5, 6, 7, 8, 9, 11, 15):
        recs[t].update(pause_chars=",", pause_time=2)
    return recs


def c(s):
    out = '"'
    for ch in s:
        o = ord(ch)
        if ch == '"' or ch == '\\':
            out += '\\' + ch
        elif ch == '\r':
            out += '\\r'
        elif o < 32:
            out += '\\%03o' % o
        else:
            out += ch
    return out + '"'


FIELDS = ["name", "pulse", "tone", "dial_time", "pause_chars", "pause_time", "wake", "wake_rate",
          "wake_prompt", "dialmode", "dialmode_prompt", "dial", "dial_rate", "esc_time",
          "esc_char", "hup", "hwfc", "swfc", "nofc", "econ", "ecoff", "dcon", "dcoff", "aaon",
          "aaoff", "sbon", "sboff", "spkon", "spkoff", "vol1", "vol2", "vol3", "ignoredt",
          "ini2", "max_speed", "capas", "ok"]


def main():
    recs = build()
    print("// Generated by conn/modem_records.py: the built-in modem records. Do not edit.")
    print('static const MDMINF DUMMY = {"(dummy)", "", "", 30, "", 0, "", 0, "", "", "", "", 0, 0, 0,')
    print('    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", 0, 0, nullptr};')
    for t in sorted(recs):
        r = recs[t]
        vals = []
        for f in FIELDS:
            v = r[f]
            if f == "ok":
                vals.append("getok" if v else "nullptr")
            elif isinstance(v, str):
                vals.append(c(v))
            else:
                vals.append(str(v))
        print("static const MDMINF M%d = {%s};" % (t, ", ".join(vals)))
    slots = []
    for t in range(77):
        if t in (0, 29, 30):
            slots.append("nullptr")
        elif t in (16, 38, 41):
            slots.append("&DUMMY")
        else:
            slots.append("&M%d" % t)
    print("const MDMINF *const modemp[NMODEMS] = {")
    for i in range(0, 77, 8):
        print("    " + ", ".join(slots[i:i + 8]) + ",")
    print("};")


main()
