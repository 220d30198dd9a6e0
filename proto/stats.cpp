// Transfer statistics: the time and rate of each file and of the transaction, and
// the summary of the verbose transaction log.
#include "core/logs.h"
#include "core/startup.h"
#include "proto/protocol.h"
#include "sys/timers.h"

int64_t ffc = 0;
int64_t tfc = 0;
double fpxfsecs = 0.0;
int xfsecs = 0;
int filcps = 0;
int tsecs = 0;
double fptsecs = 0.0;
int tfcps = 0;

namespace {

constexpr double MINSECS = 0.005;   // what the fine timer counts as no time at all

// A rate as an int, held at the largest int.
int rate(double r)
{
    return r > 2147483647.0 ? 2147483647 : static_cast<int>(r);
}

bool verbose()
{
    return tralog && tlogfmt == 1;
}

} // namespace

void fstats()
{
    tfc += ffc;
    if (!discard && !cxseen && !czseen && what && !epktmsg[0] && verbose())
        dotlog(5, " complete, size", "", ffc);
}

void fcps()
{
    fpxfsecs = gftimer() - fpfsecs;
    if (fpxfsecs <= MINSECS)
        fpxfsecs = MINSECS;
    filcps = rate(static_cast<double>(ffc) / fpxfsecs);
    xfsecs = static_cast<int>(fpxfsecs);
}

void tstats()
{
    if (filcnt == 1) {
        tsecs = xfsecs;
        fptsecs = fpxfsecs;
    } else {
        tsecs = gtimer();
        fptsecs = gftimer();
    }
    if (fptsecs <= MINSECS)
        fptsecs = MINSECS;
    double r = static_cast<double>(tfc) / fptsecs;
    tfcps = rate(r);
    if (!verbose())
        return;
    char *now = nullptr;
    ztime(&now);
    dotlog(4, "", "", 0);
    dotlog(6, "Transaction complete", now ? now : "", 0);
    if (filcnt <= 0)
        return;
    if (filcnt > 1) {
        dotlog(5, " files transferred       ", "", filcnt - filrej);
        dotlog(5, " total file characters   ", "", tfc);
        dotlog(5, " communication line in   ", "", tlci);
        dotlog(5, " communication line out  ", "", tlco);
    }
    if (filcnt - 1 == filrej) {
        dotlog(5, " elapsed time (seconds)  ", "", static_cast<int64_t>(fpxfsecs));
        dotlog(5, " effective data rate     ", "", filcps);
    } else {
        dotlog(5, " elapsed time (seconds)  ", "", static_cast<int64_t>(fptsecs));
        dotlog(5, " effective data rate     ", "", rate(r));
    }
    dotlog(4, "", "", 0);
}
