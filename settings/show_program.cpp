// SHOW of the command language's settings and of the program's: command, exit,
// printer, alarm, editor, browser, logs, directories and the service options.
#include "settings/show.h"
#include "settings/set.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/functions.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/timers.h"
#include "xfercmd/xfer.h"
#include <cstdlib>

// Prints the settings of the command language, the program and its server side on the console.
// Each command function reads global variables as they stand when it runs and returns 0, even when
// the user stops at a more prompt. orstr replaces a null or empty string with a placeholder, so an
// unset name does not reach %s as a null pointer. Showing can also change a setting: shoprog
// stores the environment's value in an empty editor or browser. With inserver set, shoxopts stops
// early and shoserver reports some functions as disabled.
static const char *orstr(const char *s, const char *none) { return s && *s ? s : none; }

int shocmd()
{
    qzxprintf(" Command autodownload: %s\n", showoff(cmdadl));
    qzxprintf(" Command bytesize: %d bits\n", cmdmsk == 255 ? 8 : 7);
    qzxprintf(" Command error-display: %d\n", cmd_err);
    qzxprintf(" Command recall-buffer-size: %d\n", cm_recall);
    qzxprintf(" Command retry: %s\n", showoff(cm_retry));
    qzxprintf(" Command interruption: %s\n", showoff(cmdint));
    qzxprintf(" Command quoting: %s\n", showoff(cmdgquo()));
    qzxprintf(" Command doublequoting: %s\n", showoff(dblquo));
    qzxprintf(" Command more-prompting: %s\n", showoff(xaskmore));
    qzxprintf(" Command height: %d\n", cmd_rows);
    qzxprintf(" Command width:  %d\n", cmd_cols);
    qzxprintf(" Locus:          %s\n", locus ? "local" : "remote");
    qzxprintf(" Hints:          %s\n", showoff(hints));
    qzxprintf(" Quiet:          %s\n", showoff(quiet));
    qzxprintf(" Maximum command length: %d\n", 32763);
    qzxprintf(" Maximum number of macros: %d\n", MAC_MAX);
    qzxprintf(" Macros defined: %d\n", nmac);
    qzxprintf(" Maximum macro depth: %d\n", MACLEVEL);
    qzxprintf(" Maximum TAKE depth: %d\n", MAXTAKE);
    // A negative k means no such macro, so the table is indexed only for k of 0 or more. A macro
    // that exists without a value still gives null here, and orstr turns both cases into the same
    // text.
    int k = mxlook(mactab, "on_unknown_command", nmac);
    const char *def = k >= 0 ? mactab[k].value : nullptr;
    qzxprintf(" ON_UNKNOWN_COMMAND: %s\n", orstr(def, "(not defined)"));
    qzxprintf(" Suspend: %s\n", showoff(xsuspend));
    // nopush is a prohibition, so a nonzero value adds the "not".
    qzxprintf(" Access to external commands and programs%s allowed\n", nopush ? " not" : "");
    return 0;
}

int shoexit()
{
    // Three states: 0 is off, 1 is on, and any other value reads as always.
    qzxprintf("\n Exit warning %s\n", xitwarn == 0 ? "off" : xitwarn == 1 ? "on" : "always");
    qzxprintf(" Exit on-disconnect: %s\n", showoff(exitonclose));
    qzxprintf(" Exit hangup: %s\n", showoff(exithangup));
    qzxprintf(" Current exit status: %d\n\n", xitsta);
    return 0;
}

int shoprinter()
{
    // The bar marks a printer reached through a pipe: a printername of lpr with printpipe set
    // shows as "| lpr".
    qzxprintf("Printer: %s%s\n\n", printpipe ? "| " : "", orstr(printername, "(default)"));
    return 0;
}

int shoalarm()
{
    // The date and time strings are read only while an alarm is set.
    if (qz_alarm)
        qzxprintf("Alarm at %s %s\n", alrm_date, alrm_time);
    else
        qzxprintf("(no alarm set)\n");
    return 0;
}

// EDITOR and BROWSER: the program from the environment when none is set, kept from
// then on. The last file or URL is not kept yet, so none is shown.
static void shoprog(char **prog, const char *envname, const char *label, const char *opts, const char *last)
{
    // prog is the address of the global pointer, so makestr replaces the program's own setting and
    // not a local copy. A value that is already set wins, and the environment is then not read at
    // all.
    if (!*prog || !**prog) {
        const char *e = std::getenv(envname);
        // An environment variable that exists but is empty counts as unset, which leaves the
        // setting as it was.
        if (e && *e)
            makestr(prog, e);
    }
    qzxprintf("\n %s %s\n", label, orstr(*prog, "(none)"));
    // Tested again because the environment may have supplied nothing. Without a program, the
    // options and last-used lines are left out.
    if (*prog && **prog) {
        qzxprintf(" options: %s\n", orstr(opts, "(none)"));
        // last holds a padded label such as "url:    ", not a value.
        qzxprintf(" %s (none)\n", last);
    }
    qzxprintf("\n");
}

int shoeditor()
{
    shoprog(&editor, "EDITOR", "editor: ", editopts, "file:   ");
    return 0;
}

int shobrowser()
{
    shoprog(&browser, "BROWSER", "browser:", browsopts, "url:    ");
    return 0;
}

int shologs()
{
    // The flag decides before the name does: with deblog at 0 the line reads (none) even if debfil
    // still holds a name. The other logs follow the same rule.
    qzxprintf("\n Debug log:       %s\n", deblog ? orstr(debfil, "(none)") : "(none)");
    qzxprintf(" Packet log:      %s\n", pktlog ? orstr(pktfil, "(none)") : "(none)");
    qzxprintf(" Session log:     %s\n", seslog ? orstr(sesfil, "(none)") : "(none)");
    // The format is shown whether or not the log is open. 0 is brief, 2 is ftp, and every other
    // value reads as verbose.
    qzxprintf(" Transaction log: %s (%s)\n", tralog ? orstr(trafil, "(none)") : "(none)",
              tlogfmt == 0 ? "brief" : tlogfmt == 2 ? "ftp" : "verbose");
    qzxprintf(" Connection log:  %s\n\n", dialog ? orstr(diafil, "(none)") : "(none)");
    return 0;
}

int shocd()
{
    const char *cdpath = std::getenv("CDPATH");
    qzxprintf("\n current directory:  %s\n", zgtdir());
    qzxprintf(" previous directory: %s\n", orstr(prevdir, "(none)"));
    qzxprintf(" cd home:            %s\n", homepath());
    // The inner orstr is the fallback: qzcdpath wins if it is not empty, then CDPATH from the
    // environment, then (none).
    qzxprintf(" cd path:            %s\n", orstr(qzcdpath, orstr(cdpath, "(none)")));
    // srvcdmsg is a bit mask. Bit value 2 governs this line and bit value 1 the server line below,
    // so 3 turns on both and 2 only this one.
    qzxprintf(" cd message:         %s\n", showoff(srvcdmsg & 2));
    qzxprintf(" server cd-message:  %s\n", showoff(srvcdmsg & 1));
    qzxprintf(" cd message file:    %s\n\n", orstr(cdmsgstr, "(none)"));
    return 0;
}

int shoxopts()
{
    qzxprintf("\n");
    // Printed only when interruption is off, since the option has no value to show its state.
    if (!cmdint)
        qzxprintf(" --nointerrupts\n");
    qzxprintf(" --bannerfile=%s\n", showstring(bannerfile));
    qzxprintf(" --cdfile:%s\n", showstring(cdmsgstr));
    qzxprintf(" --cdmessage:%d\n", srvcdmsg);
    qzxprintf(" --helpfile:%s\n", showstring(helpfile));
    // With inserver set the list ends here, so the login, permission, root, log and database
    // settings below are not shown in that mode.
    if (inserver) {
        qzxprintf("\n");
        return 0;
    }
    qzxprintf(" --syslog:%d\n", qzxsyslog);
    qzxprintf(" --wtmplog:%d\n", qzxwtmp);
    qzxprintf(" --wtmpfile=%s\n", showstring(wtmpfile));
    qzxprintf(" --anonymous:%d\n", qzxanon);
    qzxprintf(" --privid:%d\n", qzxpriv);
    // Permissions are printed in octal with leading zeros, so a stored 18 shows as 0022. The cast
    // matches the unsigned argument that %o expects.
    qzxprintf(" --permission:%04o\n", (unsigned)qzxperms);
    qzxprintf(" --initfile:%s\n", showstring(anonfile));
    qzxprintf(" --userfile:%s\n", showstring(userfile));
    qzxprintf(" --root:%s\n", showstring(anonroot));
    qzxprintf(" --xferlog=%d\n", xferlog);
    qzxprintf(" --xferfile=%s\n", showstring(xferfile));
    qzxprintf(" --timeout=%d\n", logintimo);
    qzxprintf(" --database=%d\n", dbenabled);
    qzxprintf(" --dbfile=%s\n", showstring(dbfile));
    if (dbdir && *dbdir)
        qzxprintf("   (db directory=[%s])\n", dbdir);
    qzxprintf(" IQSD conf=%s\n\n", showstring(iqsdconf));
    return 0;
}

int shoserver()
{
    // The index is the low two bits of a function's setting: bit value 1 allows local use and 2
    // remote use. A setting of 2 gives "Remote only" and 3 gives "Enabled". The mask with 3 keeps
    // the index inside these four names.
    static const char *nm[] = {"Disabled", "Local only", "Remote only", "Enabled"};
    // Mail, print, host commands and who are never served to a service client.
    int svc = inserver ? 0 : -1;
    // The table is not static, so it is filled anew on each call with the current settings. With
    // inserver set, svc is 0 and the four entries that test it get 0, which shows as Disabled
    // whatever their own variables hold.
    const struct {
        const char *name;
        int val;
    } fns[] = {
        {"GET               ", en_get}, {"SEND              ", en_sen},
        {"MAIL              ", svc < 0 ? en_mai : 0}, {"PRINT             ", svc < 0 ? en_pri : 0},
        {"REMOTE ASSIGN     ", en_asg}, {"REMOTE CD/CWD     ", en_cwd},
        {"REMOTE COPY       ", en_cpy}, {"REMOTE DELETE     ", en_del},
        {"REMOTE DIRECTORY  ", en_dir}, {"REMOTE HOST       ", svc < 0 ? en_hos : 0},
        {"REMOTE QUERY      ", en_que}, {"REMOTE MKDIR      ", en_mkd},
        {"REMOTE RMDIR      ", en_rmd}, {"REMOTE RENAME     ", en_ren},
        {"REMOTE SET        ", en_set}, {"REMOTE SPACE      ", en_spa},
        {"REMOTE TYPE       ", en_typ}, {"REMOTE WHO        ", svc < 0 ? en_who : 0},
        {"BYE               ", en_bye}, {"FINISH            ", en_fin},
        {"EXIT              ", en_xit}, {"ENABLE            ", en_ena},
    };
    qzxprintf("Function:          Status:\n");
    for (const auto &f : fns)
        qzxprintf(" %s %s\n", f.name, nm[f.val & 3]);
    // The heading and the 22 rows of the table are already on the screen. This start value must
    // change along with the number of rows in fns, or the more prompt comes at the wrong place.
    int n = 23;
    qzxprintf("Server timeout:      %d\n", srvtim);
    // n is passed by address so that the count carries on from one call to the next. A result of 0
    // ends the display.
    if (!shomore(&n))
        return 0;
    qzxprintf("Server idle-timeout: %d\n", srvidl);
    if (!shomore(&n))
        return 0;
    qzxprintf("Server keepalive     %s\n", showoff(srvping));
    if (!shomore(&n))
        return 0;
    qzxprintf("Server cd-message    %s\n", showoff(srvcdmsg));
    if (!shomore(&n))
        return 0;
    // The message text gets a line of its own only when the feature is on and the text is not
    // empty.
    if (srvcdmsg && cdmsgstr && *cdmsgstr) {
        qzxprintf("Server cd-message    %s\n", cdmsgstr);
        if (!shomore(&n))
            return 0;
    }
    qzxprintf("Server display:      %s\n", showoff(srvdis));
    if (!shomore(&n))
        return 0;
    // The password is never shown, not even its length.
    qzxprintf("Server login:        ");
    // Without a user name, a password or account is not mentioned even if one is set. With a name,
    // an empty pair of quotes stands for a missing password or account.
    if (!x_user || !*x_user)
        qzxprintf("(none)\n");
    else
        qzxprintf("\"%s\", \"%s\", \"%s\"\n", x_user, x_passwd && *x_passwd ? PWMASK : "",
                  x_acct ? x_acct : "");
    if (!shomore(&n))
        return 0;
    // No GET path can be set yet, so the server looks only where it is asked to.
    qzxprintf("Server get-path: %s\n", "    (none)");
    return 0;
}

int shoscripts()
{
    qzxprintf(" Command quoting:        %s\n", showoff(cmdgquo()));
    qzxprintf(" Take  echo:             %s\n", showoff(techo));
    // takerr and merror are indexed by cmdlvl, so the error settings shown are those of the
    // command level at which SHOW runs, not one value for the whole program.
    qzxprintf(" Take  error:            %s\n", showoff(takerr[cmdlvl]));
    qzxprintf(" Macro echo:             %s\n", showoff(mecho));
    qzxprintf(" Macro error:            %s\n", showoff(merror[cmdlvl]));
    qzxprintf(" Quiet:                  %s\n", showoff(quiet));
    qzxprintf(" Function diagnostics:   %s\n", showoff(fndiags));
    qzxprintf(" Function error:         %s\n", showoff(fnerror));
    // The first character is read without a null test, so learnfile must point to a string, empty
    // when there is no file. The name stays visible while learning is off.
    if (*learnfile)
        qzxprintf(" LEARN file:             %s (%s)\n", learnfile, learning ? "ON" : "OFF");
    else
        qzxprintf(" LEARN file:             (none)\n");
    shoinput();
    shooutput();
    qzxprintf(" Script echo:            %s\n", showoff(secho));
    qzxprintf(" Command buffer length:  %d\n", CMDBL);
    qzxprintf(" Atom buffer length:     %d\n", ATMBL);
    return 0;
}
