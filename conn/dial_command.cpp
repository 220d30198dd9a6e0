// DIAL, REDIAL, PDIAL, LOOKUP and ANSWER: the number list from what was typed or the
// dialing directory, conversion and sorting, the attempts with redials, and the hints.
#include "conn/dial.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/timers.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

// Carries out the dial-class commands in one pass: parse, check modem, line and speed, build the
// number list, then print it or call. The list sits in the shared arrays dn_p, dn_p2 and dn_x,
// filled by a directory lookup, a typed list or a single number, and converted by dncvt before
// use. Calls go out in rounds over that list until one connects, a status rules out more, or the
// rounds run out. dialsta carries the outcome of a call to the loops, to the hints and on to the
// next command, so its codes steer control as well as messages.
int dialsta = -1;
// Holds the text as typed, not the converted number, so a REDIAL looks it up and converts it again
// under the settings then in force.
char *dialnum = nullptr;

static void stars() { qzxprintf("*************************\n"); }

// Called at the end of dodial when a call failed; the early returns for missing settings do not
// come here, as they print their own message.
static void hintblock()
{
    qzxprintf("\n");
    stars();
    qzxprintf("DIAL-class command failed.\n");
    qzxprintf("Modem type:  %s\n", gmdmtyp());
    qzxprintf("Device:      %s\n", ttname);
    qzxprintf("Speed:       %ld\n", speed);
    qzxprintf("Dial status: %d", dialsta);
    // Codes above 34 are printed as a bare number, without asking dialmsg for a text.
    if (dialsta <= 34 && *dialmsg(dialsta))
        qzxprintf(" [%s]", dialmsg(dialsta));
    qzxprintf("\n");
    // Modem advice appears for 8, 10 and codes above 13 except 22 and 26. Status 24 thus gets the
    // telephone-line hint and those after it, while 22, set by a dial test, goes straight to the
    // SHOW and HELP lines.
    if (dialsta == 8 || dialsta == 10 || (dialsta > 13 && dialsta != 22 && dialsta != 26)) {
        if (dialsta == 8)
            qzxprintf(" . SET DIAL TIMEOUT to a greater value and try again.\n");
        if (dialsta == 10 || dialsta == 19 || dialsta == 21)
            qzxprintf(" . Is the modem turned on?\n . Are you using the right communication port?\n");
        if (dialsta == 24)
            qzxprintf(" . Is the modem connected to the telephone line?\n");
        if (mdmtyp == 49)
            qzxprintf(" . Please choose a specific modem type with SET MODEM TYPE and try again.\n"
                      "    SET MODEM TYPE ? to see the list of known modem types.\n");
        else
            qzxprintf(" . Are you sure you have chosen the appropriate modem type?\n");
        if (speed > 19200)
            qzxprintf(" . Maybe the interface speed (%ld) is too fast:\n"
                      "    SET SPEED to a lower speed and try again.\n"
                      "    SET SPEED ? to see the list of valid speeds.\n", speed);
        if (dialhng) {
            qzxprintf(dialmhu ? " . SET MODEM HANGUP-METHOD RS232 and try again.\n"
                              : " . SET MODEM HANGUP-METHOD MODEM-COMMAND and try again.\n");
            qzxprintf(" . If that doesn't work, try again with SET DIAL HANGUP OFF.\n");
        } else {
            qzxprintf(" . Give a HANGUP or SET DIAL HANGUP ON command and try again.\n");
        }
        if (!dialdpy)
            qzxprintf(" . Use SET DIAL DISPLAY ON to watch the dialog between Quenzo and modem.\n");
    }
    qzxprintf(" . SHOW COMMUNICATIONS, SHOW MODEM, SHOW DIAL to see current settings.\n"
              " . HELP SET MODEM, HELP SET DIAL, and HELP DIAL for more information.\n"
              "(Use SET HINTS OFF to suppress future hints.)\n");
    stars();
    qzxprintf("\n");
}

// Runs the dial macro with the number; its non-empty return value replaces the number.
static std::string dialmacro(const std::string &num)
{
    // Without a configured macro, a macro table entry for it, or a non-empty return value, the
    // number comes back unchanged, so the caller can use the result without a test.
    if (!dialmac || nmac <= 0)
        return num;
    int x = mlook(mactab, dialmac, nmac);
    if (x < 0)
        return num;
    // Taken before dodo can change maclvl: this is the level the macro is to run at, and the slot
    // of mrval read afterwards.
    int level = maclvl + 1;
    // The number may come from a directory file: it reaches the macro as one argument
    // whose backslashes are quoted, so that referring to it yields the number and never
    // calls a function or variable the number names.
    std::string q = "{";
    // Doubling turns a number such as \v(x) into {\\v(x)}; without it the macro's reference to its
    // argument would evaluate the text.
    for (char c : num) {
        if (c == '\\')
            q += '\\';
        q += c;
    }
    q += '}';
    // dncvt limits a converted number to 255 characters, so even with each one doubled and two
    // braces added it takes 512 here, plus the terminator.
    char arg[1024];
    qzstrncpy(arg, q.c_str(), sizeof arg);
    if (dodo(x, arg, cmdstk[cmdlvl].ccflgs) < 1)
        return num;
    // The macro has to run before mrval is read, since running it is what produces the return
    // value.
    parser(1);
    // The level test keeps the index within mrval when macros are already nested to the limit.
    if (level <= MACLEVEL && mrval[level] && *mrval[level])
        return mrval[level];
    return num;
}

// Waits up to secs seconds for a key; pending keys are read and thrown away.
static void redialwait(int secs)
{
    // Keys are looked for once a second, so a press may take up to a second to end the wait. With
    // secs at 0 the function returns at once and leaves pending keys unread.
    for (int i = 0; i < secs; i++) {
        if (conchk() > 0) {
            // Draining all pending keys keeps them from being taken as input later. A negative
            // coninc ends the loop too, so a failing console cannot hold it here.
            while (conchk() > 0 && coninc(0) >= 0) {
            }
            return;
        }
        msleep(1000);
    }
}

// Negative codes from the command parser and CM_FAILED are passed back as they are; otherwise the
// result is the value of success, 1 or 0 on the paths that set it here.
int dodial(int cx)
{
    int partial = cx == XXPDIA;
    // Must be read before anything below sets dialsta. Status 11 left by the previous command
    // means a partial dial is pending: this number continues it, so it gets no prefixes, does not
    // replace dialnum and is not redialed.
    int pendpartial = dialsta == 11;
    std::string text;
    // REDIAL takes no operand; text stays empty and is filled from dialnum further down.
    if (cx == XXRED) {
        int y = cmcfm();
        if (y < 0)
            return y;
    } else if (cx == XXANSW) {
        int y = cmnum("timeout (seconds)", "0", 10, &dialatmo, xxstring);
        if (y < 0)
            return y;
        if ((y = cmcfm()) < 0)
            return y;
    } else {
        char *s = nullptr;
        // The last number is the default, so DIAL with nothing after it repeats that number.
        int y = cmtxt(ndialdir > 0 ? "Number to dial or entry from dial directory" : "Number to dial",
                      dialnum ? dialnum : "", &s, xxstring);
        if (y < 0)
            return y;
        // A list "{{a}{b}}" keeps its braces for makelist; one outer pair goes otherwise.
        if (s && !(s[0] == '{' && s[1] == '{'))
            s = brstrip(s);
        text = s ? s : "";
    }
    // A set count wins. Without one, country code 1 gives 10 rounds, and another or no country
    // code gives 1. A set count of 0 is raised to 1 below, so there is at least one round.
    int retries = dialrtr >= 0 ? dialrtr : diallcc ? (!std::strcmp(diallcc, "1") ? 10 : 1) : 1;
    if (retries < 1)
        retries = 1;
    // LOOKUP only prints, so it needs no modem, line or speed and works in server mode too.
    if (cx != XXLOOK) {
        if (inserver) {
            qzxprintf("Sorry, dialing is disabled.\r\n");
            return success = 0;
        }
        // A network connection counts as serial when istncomport says so; speed and modem signals
        // then matter as they do on a real port.
        bool serial = !network || istncomport();
        // A dial test places no call, so it passes this check and the two for line and speed.
        if (mdmtyp <= 0 && !dialtest) {
            if (serial)
                qzxprintf("Sorry, you must SET MODEM TYPE first\n");
            else
                qzxprintf("Please SET HOST first, and then SET MODEM TYPE\n");
            dialsta = 1;
            return success = 0;
        }
        if (!local && !dialtest) {
            qzxprintf("Sorry, you must SET %s or SET HOST first\n", "LINE");
            dialsta = 2;
            return success = 0;
        }
        if (serial && !dialtest && speed < 0 && std::strcmp(ttname, "/dev/null")) {
            qzxprintf("\nSorry, you must SET SPEED first\n");
            dialsta = 4;
            return success = 0;
        }
    }
    if (cx != XXANSW) {
        // The list must be empty before it is refilled: the count of a typed list is found below
        // by scanning for the first null slot.
        dnclear();
        if (text.empty() && dialnum)
            text = dialnum;
        if (text.empty()) {
            qzxprintf("%s\n", cx == XXLOOK ? "?Lookup what?" : cx == XXRED ? "?No DIAL command given yet"
                                                                       : "?You must specify a number to dial");
            return CM_FAILED;
        }
        int matches = 0;
        bool islist = false, literal = false;
        std::string number = text;
        // The first character picks the path: a letter means a directory name, = a number to send
        // untouched, {{ a list, and anything else a single number to convert. A name with no
        // directory set is handled like such a number.
        if (std::isalpha((unsigned char)text[0])) {
            if (ndialdir > 0) {
                matches = ludial(text.c_str(), cx);
                if (matches == 0) {
                    qzxprintf(" Lookup: \"%s\" - not found%s\n", text.c_str(),
                              cx == XXLOOK ? "" : " - dialing as given");
                } else if (matches < 0 && cx != XXLOOK) {
                    // An ambiguous name, -2, was already reported by ludial; only -1 still needs a
                    // message here.
                    if (matches == -1)
                        qzxprintf(" Lookup: fatal error - dialing skipped\n");
                    dialsta = 12;
                    return CM_FAILED;
                }
                // A refused or ambiguous lookup is no success for LOOKUP either.
                if (matches < 0)
                    return success = 0;
            }
        } else if (text[0] == '=') {
            // The text after = bypasses dncvt, so no prefix or suffix is added: "= 5551234" is
            // dialed as 5551234.
            literal = true;
            size_t i = 1;
            while (i < text.size() && text[i] == ' ')
                i++;
            number = text.substr(i);
        } else if (text.size() > 1 && text[0] == '{' && text[1] == '{') {
            islist = true;
            // makelist gives no count here, so the filled slots are counted up to the first null
            // one.
            makelist(text.c_str(), dn_p, MAXDNUMS - 1);
            while (dncount < MAXDNUMS && dn_p[dncount])
                dncount++;
            matches = dncount;
        }
        // A LOOKUP with no directory match ends here: pncvt converts in a borrowed slot and gives
        // an empty string on failure, and dialnum stays as it was.
        if (cx == XXLOOK && !islist && matches == 0) {
            const char *p = literal ? number.c_str() : pncvt(number.c_str());
            if (!p || !*p) {
                qzxprintf("?Bad phone number\n");
                return success = 0;
            }
            qzxprintf("%s  => %s\n", text.c_str(), p);
            return success = 1;
        }
        // PDIAL and REDIAL leave dialnum alone, as does the number that completes a partial dial;
        // a LOOKUP replaces it only if it matched a directory entry.
        if ((cx == XXDIAL && !pendpartial) || (cx == XXLOOK && matches > 0 && !islist))
            makestr(&dialnum, text.c_str());
        // A number sent in parts gets its prefixes once, with the first part, and its suffixes
        // once, with the last: PDIAL omits the suffix and the DIAL that follows status 11 omits
        // the prefix.
        int dopfx = !pendpartial, dosfx = !partial;
        if (matches > 0) {
            bool chatty = !dialquiet();
            if (!islist && chatty) {
                if (strcasecmp(text.c_str(), getdname()))
                    qzxprintf(" Lookup: \"%s\" - uniquely matches \"%s\"\n", text.c_str(), getdname());
                else
                    qzxprintf(" Lookup: \"%s\" - exact match\n", text.c_str());
            }
            bool show = cx == XXLOOK || (dncount > 1 && chatty);
            if (show)
                qzxprintf(" %d telephone number%sfound for \"%s\"%s\n", dncount, dncount == 1 ? " " : "s ",
                          text.c_str(), ":");
            // One failed conversion ends a dial command, but LOOKUP goes on and lists that entry
            // as "(processing failed)" with class -1.
            for (int i = 0; i < dncount; i++)
                if (dncvt(i, cx, dopfx, dosfx) < 0 && cx != XXLOOK) {
                    dialsta = 12;
                    return CM_FAILED;
                }
            // Sorts by ascending call class, so 4, 2, 5 becomes 2, 4, 5 and nearer calls are tried
            // first. Entries of equal class can change places: 4a, 4b, 2 ends as 2, 4b, 4a.
            if (dialsrt && dncount > 1)
                for (int i = 0; i < dncount - 1; i++)
                    for (int j = i + 1; j < dncount; j++)
                        if (dn_x[j] < dn_x[i]) {
                            // The three arrays share one index, so they have to be swapped
                            // together or a number would get another's class.
                            std::swap(dn_p[i], dn_p[j]);
                            std::swap(dn_p2[i], dn_p2[j]);
                            std::swap(dn_x[i], dn_x[j]);
                        }
            if (show) {
                // LOOKUP lists everything; dialing lists 12 at most, so 20 numbers show 12 lines
                // and "And 8 more...".
                int n = cx == XXLOOK ? dncount : dncount < 12 ? dncount : 12;
                for (int i = 0; i < n; i++)
                    qzxprintf("%3d. %-12s  %-20s =>  %-20s  (%d)\n", i + 1, getdname(), dn_p[i],
                              dn_p2[i] ? dn_p2[i] : "(processing failed)", dn_x[i]);
                if (n < dncount)
                    qzxprintf("And %d more...\n", dncount - n);
            }
        } else {
            makestr(&dn_p[0], number.c_str());
            makestr(&d_name, text.c_str());
            dncount = 1;
            if (literal) {
                makestr(&dn_p2[0], number.c_str());
                // The class dncvt gives a number without a leading +, so the restriction test
                // treats both alike.
                dn_x[0] = 3;
            } else if (dncvt(0, cx, dopfx, dosfx) < 0) {
                dialsta = 12;
                return CM_FAILED;
            }
        }
        // LOOKUP leaves here at the latest, before parity, flow control or the line are touched.
        // Matches in the network directories are added to the telephone count, and either kind
        // makes it a success.
        if (cx == XXLOOK) {
            int found = dncount;
            if (nnetdir > 0) {
                int n = lunet(text.c_str());
                if (n > 0) {
                    found += n;
                    qzxprintf("%s %d network entr%s found for \"%s\"%s\n", " Lookup:", n, n == 1 ? "y" : "ies",
                              text.c_str(), ":");
                    for (int i = 0; i < n; i++) {
                        qzxprintf("%3d. %-12s => %-9s %s", i + 1, n_name ? n_name : "", nh_p2[i] ? nh_p2[i] : "",
                                  nh_p[i] ? nh_p[i] : "");
                        for (int k = 0; k < 4; k++)
                            if (nh_px[k][i])
                                qzxprintf(" %s", nh_px[k][i]);
                        qzxprintf("\n");
                    }
                } else {
                    qzxprintf(" Lookup: \"%s\" - not found\n", text.c_str());
                }
            }
            return success = found > 0;
        }
    }
    // The line: no parity unless the modem speaks V.25bis; flow control as the signals allow.
    int savpar = parity, savflow = flow;
    // From here on each path must reach the restore of parity and flow near the end, so a return
    // added in between would leave the line altered.
    if (!(dialcapas & CKD_V25))
        parity = 0;
    bool serial = !network || istncomport();
    if (mdmtyp == 58 || mdmtyp == 59)
        ttsetflow(0);
    if (serial && !dialtest) {
        // No signals, 0, gives only a warning and the call is still tried; a negative answer skips
        // both checks.
        int m = ttgmdm();
        if (m == 0 && msgflg) {
            qzxprintf("WARNING - No modem signals detected.  Is your modem turned on?  If not,\n"
                      "use Ctrl-C to interrupt dialing, turn on your modem, then %s.\n",
                      cx == XXANSW ? "ANSWER again" : "REDIAL");
        }
        // With RTS/CTS in force and CTS off, output to the modem would be held back. The variable
        // is changed along with the device so that the comparison at the end notices and restores
        // it.
        if (m > 0 && flow == 2 && !(m & 1)) {
            qzxprintf("WARNING - SET FLOW RTS/CTS is in effect but modem's CTS signal is off.\n"
                      "Disabling flow control temporarily %s...\n",
                      cx == XXANSW ? "while waiting for call" : "during dialing");
            flow = 0;
            ttsetflow(0);
        }
    }
    if (cx == XXANSW) {
        // ANSWER makes one call with nothing to dial; the rounds and redial waits do not apply.
        success = qzdial("", 0, 0, 1, 0);
    } else {
        success = 0;
        bool stop = false;
        // Each turn goes through the whole list, so retries counts rounds: three numbers and 10
        // retries can mean 30 calls.
        for (int attempt = 1; !success && !stop; attempt++) {
            if (attempt > 1)
                qzxprintf("\nDial attempt %d of %d...\n", attempt, retries);
            dialcount = attempt;
            success = 0;
            for (int i = 0; i < dncount && !success; i++) {
                // A limit of 4 skips long-distance (4) and international (5) numbers; a limit of 5
                // skips only international ones.
                if (dn_x[i] >= dialrstr) {
                    qzxprintf("Restricted: %s, skipping...\n", dn_p[i]);
                    continue;
                }
                // The macro's result is not stored, so the macro runs anew for each number in each
                // round.
                std::string num = dn_p2[i] && *dn_p2[i] ? dn_p2[i] : dn_p[i] ? dn_p[i] : "";
                std::string before = num;
                num = dialmacro(num);
                // Asked in the first round only; a correction goes into dn_p2, so later rounds
                // start from the corrected number without asking again.
                if (attempt == 1 && dialcnf) {
                    std::string q = "Dialing " + num;
                    if (uq_ok(q.c_str(), "Is this number correct? ", 3) == 0) {
                        char buf[256] = "";
                        uq_txt(" Please enter the correct number,\n or press Return to skip.",
                               "Corrected phone number: ", 1, 0, buf, sizeof buf);
                        if (buf[0]) {
                            num = buf;
                            makestr(&dn_p2[i], buf);
                        }
                    }
                }
                // A test shows every number that is not restricted, then leaves after the first
                // round, with success still 0.
                if (dialtest) {
                    if (i == 0 && attempt == 1)
                        qzxprintf("\nTESTING...\n");
                    if (dialmac)
                        qzxprintf(" Number: \"%s\" => \"%s\"\n", before.c_str(), num.c_str());
                    else
                        qzxprintf(" Number: \"%s\"\n", num.c_str());
                    dialsta = 22;
                    continue;
                }
                what |= 64;
                // The round and the list position are passed counting from 0, and the last
                // argument is false only for the first number of the first round. Mode 3 marks a
                // partial dial, 0 a full one and, above, 1 an answer.
                success = qzdial(num.c_str(), attempt - 1, i, partial ? 3 : 0, i != 0 || attempt != 1);
                what &= ~64;
                if (success)
                    break;
                // These statuses end the whole command: neither the remaining numbers nor another
                // round would be tried.
                if (dialsta <= 7 || dialsta == 9) {
                    stop = true;
                    break;
                }
                if (dialsta == 20 || pendpartial)
                    break;   // straight to the redial decision
            }
            if (success || stop || dialtest)
                break;
            // The status of the last number tried decides about another round. After status 8, for
            // example, the list is tried again if rounds remain, while 12, 20, 24, 29 and 30 end
            // it.
            if (dialsta <= 7 || dialsta == 9 || dialsta == 12 || dialsta == 20 || dialsta == 24 ||
                dialsta == 29 || dialsta == 30 || pendpartial || attempt >= retries)
                break;
            if (!dialquiet()) {
                // The wait is announced only above 5 seconds, but redialwait runs for any
                // interval.
                if (dialint > 5)
                    qzxprintf("\nWill redial in %d second%s- press any key to redial immediately.\n",
                              dialint, dialint == 1 ? " " : "s ");
                qzxprintf("Ctrl-C to cancel...\n");
            }
            redialwait(dialint);
        }
    }
    if (!success && tt_bell)
        bleep();
    parity = savpar;
    // The device is set again only when flow was changed above.
    if (flow != savflow) {
        flow = savflow;
        ttsetflow(flow);
    }
    if (success) {
        if (reliable == 2)
            reliable = 0;
    } else if (hints && !quiet && dialsta != 9) {
        // Reached after parity and flow are back in place; status 9 gets no hints.
        hintblock();
    }
    return success;
}
