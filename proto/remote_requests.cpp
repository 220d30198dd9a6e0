// Requests to a server: the GET request packets, GET options and server commands.
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include "proto/packets.h"
#include "proto/protocol.h"

// Builds and sends requests to a server: a plain GET in one packet, an extended GET as O-packets,
// and single-packet commands. For the extended form srinit fills a shared queue of fields, which
// sopkt drains over one or more calls, so srinit has to run first. Failures come back negative,
// usually with the reason in srimsg.
char *srimsg = nullptr;

namespace {

// The O-packet fields still to go, each already letter, length and value.
std::list<std::string> opkthead;
int opktcnt = 0;

int srfail(const char *msg)
{
    srimsg = const_cast<char *>(msg);
    return -1;
}

// One O-packet field: letter, printable length (or 22 and two digits base 95), value.
std::string ofield(char letter, const std::string &value)
{
    std::string f(1, letter);
    size_t n = value.size();
    if (n <= 94) {
        f.push_back(static_cast<char>(tochar(static_cast<int>(n))));
    } else {
        // A 200-byte value has 200 / 95 = 2 and 200 % 95 = 10, so tochar(2) and tochar(10) follow
        // the 22.
        f.push_back(static_cast<char>(22));
        f.push_back(static_cast<char>(tochar(static_cast<int>(n / 95))));
        f.push_back(static_cast<char>(tochar(static_cast<int>(n % 95))));
    }
    return f + value;
}

} // namespace

int srinit(int reget, int retrieve, int opkt)
{
    srimsg = nullptr;
    opktcnt = 0;
    opkthead.clear();
    if (!cmarg || !*cmarg)
        return srfail("GET with no filename");
    if (!opkt) {
        int n = enchdr(cmarg);
        if (n < 0)
            return srfail("GET Packet Too Long for Server");
        // Recursion outranks reget: with both set and no retrieve, the type is 'V', not 'J'.
        int type = retrieve ? (recursive ? 'W' : 'H') : recursive ? 'V' : reget ? 'J' : 'R';
        int x = spack(type, pktnum, n, data);
        if (x < 0) {
            srimsg = const_cast<char *>("Send Packet Failure");
            return x;
        }
        return 0;
    }
    if (static_cast<int>(strlen(cmarg)) > spsiz - 4)
        return srfail("GET Packet Too Long for Server");
    if (oopts >= 0)
        opkthead.push_back(ofield('O', std::to_string(oopts)));
    if (omode >= 0)
        opkthead.push_back(ofield('M', std::to_string(omode)));
    opkthead.push_back(ofield('F', cmarg));
    return sopkt();
}

// Returns 1 while the '@' end field is still to be sent, 0 once it has gone, -1 on failure.
int sopkt()
{
    if (opkthead.empty())
        return srfail("GET Packet Internal Error 1");
    unsigned char *savdata = data;
    int savsiz = spsiz;
    int len = 0;
    bool ended = false, tried = false, leftbehind = false;
    for (auto it = opkthead.begin(); it != opkthead.end();) {
        int n = encstr(it->c_str());
        if (n >= 0) {
            tried = true;
            bool end = (*it)[0] == '@';
            data += n;
            spsiz -= n;
            len += n;
            it = opkthead.erase(it);
            if (end) {
                ended = true;
                break;
            }
            // The end field is queued only when nothing was skipped, so it cannot overtake a
            // waiting field.
            if (opkthead.empty() && !leftbehind) {
                opkthead.push_back(std::string("@") + static_cast<char>(tochar(0)));
                it = opkthead.begin();
            }
            continue;
        }
        // A field that does not fit even an empty packet never will, so the whole request is
        // dropped.
        if (!tried) {
            opkthead.clear();
            data = savdata;
            spsiz = savsiz;
            return srfail("GET Packet Too Long for Server");
        }
        // Skipped fields stay queued for the next call, while shorter ones behind them may still
        // fill this packet.
        leftbehind = true;
        ++it;
    }
    data = savdata;
    spsiz = savsiz;
    // The first packet uses the current number; each later one must advance it first.
    if (opktcnt++ > 0 && nxtpkt() < 0)
        return srfail("GET Packet Internal Error 9");
    if (spack('O', pktnum, len, data) < 0)
        return srfail("Send Packet Failure");
    return ended ? 0 : 1;
}

int scmd(int t, const char *dat)
{
    int n = enchdr(dat);
    if (n < 0)
        return srfail("String too long");
    return spack(t, pktnum, n, data);
}
