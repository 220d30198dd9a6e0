// Fuzz target: URLs as typed on the command line or given to commands, taken apart into
// scheme, user, password, host, port and path. Each piece handed out is a piece of the
// text, in its place: the scheme before the first colon, a host without "/" or ":", a
// path from its "/", a password only with its user; a second text empties what the
// first left. The first input byte says where the input splits into the two texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include "core/options.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAXINPUT = 4096;
using fuzz::require;

// A piece handed out is either absent or a substring of the text.
void within(const std::string &text, const char *piece)
{
    require(!piece || text.find(piece) != std::string::npos);
}

void check(const std::string &text, const urlrec &u, int r)
{
    size_t colon = text.find(':');
    require(r == (!text.empty() && colon != std::string::npos && colon > 0 ? 1 : 0));
    if (!r) {
        require(text.empty() || (!u.url_scheme && !u.url_host && !u.url_user && !u.url_password &&
                                 !u.url_port && !u.url_path && !u.url_text));
        return;
    }
    require(u.url_scheme && text.compare(0, colon, u.url_scheme) == 0 &&
            std::strlen(u.url_scheme) == colon);
    require(u.url_text && text == u.url_text);
    for (const char *p : {u.url_host, u.url_port, u.url_path})
        within(text, p);
    // The user and password come decoded: never longer than typed, and holding no
    // control character the text did not hold as it stands.
    auto controls = [](const char *p) {
        return std::count_if(p, p + std::strlen(p),
                             [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; });
    };
    for (const char *p : {u.url_user, u.url_password})
        require(!p || (std::strlen(p) <= text.size() && controls(p) <= controls(text.c_str())));
    require(!u.url_password || (u.url_user && *u.url_password));
    require(!u.url_host || (*u.url_host && !std::strpbrk(u.url_host, "/:")));
    require(!u.url_port || (*u.url_port && !std::strchr(u.url_port, '/')));
    require(!u.url_path || *u.url_path == '/');
    require(u.url_optcount == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    int sel;
    if (!fuzz::selector(in, n, MAXINPUT, sel))
        return 0;
    // A command-line word holds no NUL: the text ends at the first.
    std::string all(reinterpret_cast<const char *>(in), strnlen(reinterpret_cast<const char *>(in), n));
    size_t cut = all.empty() ? 0 : (size_t)sel % (all.size() + 1);
    static urlrec u{};
    for (const std::string &t : {all.substr(0, cut), all.substr(cut)}) {
        int r = urlparse(t.c_str(), &u);
        check(t, u, r);
    }
    return 0;
}
