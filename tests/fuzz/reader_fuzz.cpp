// Fuzz target: an init or command file as the command loop reads it, logical line by
// logical line (continuations, blocks in braces, comments, lines too long, NULs, a last
// line without its end), each line then split into words as a command is parsed. A line
// stays within its buffer, a word within the field buffer, and the words of a line (and
// the lines of the file) run out before the characters do. The first input byte picks
// how words end and group.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "cmd/parser.h"
#include "core/limits.h"
#include "core/startup.h"
#include "interp/loop.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAXINPUT = 12000;
using fuzz::require;

void words(int sel)
{
    size_t len = std::strlen(cmdbuf);
    cmres();
    cmfldflgs = (sel >> 2) & 1;
    static const int modes[] = {0, 1, 4};
    int mode = modes[(sel & 3) % 3];
    for (size_t k = 0;; k++) {
        int x = gtword(mode);
        require(std::strlen(atmbuf) <= (size_t)ATMBL);
        if (x < 0 || x == 1)
            break;
        require(x >= 0 && x <= 4);
        require(k <= len + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    static bool ready = [] {
        require(cmsetup() == 0);
        xcmdsrc = CMD_TF;   // the line is all there is: nothing is read from the keyboard
        tt_bell = 0;
        quiet = 1;
        return true;
    }();
    require(ready);
    int sel;
    if (!fuzz::selector(in, n, MAXINPUT, sel))
        return 0;
    FILE *f = fmemopen(const_cast<uint8_t *>(in), n ? n : 1, "r");
    require(f != nullptr);
    if (n == 0)
        std::fgetc(f);   // an empty file
    // Bit 7: the lines of a directory file, one physical line each; bit 3: a short
    // buffer, for lines too long.
    int dirflag = (sel >> 7) & 1;
    int room = (sel & 8) ? 256 : CMDBL;
    for (size_t k = 0;; k++) {
        cmini(0);
        int rc = getnct(cmdbuf, room, f, dirflag);
        require(rc == 0 || rc == -1 || rc == -3 || rc == -4);
        if (rc < 0)
            break;
        // Each line takes at least a byte of the file (not always a whole LF-ended line:
        // a CR, VT or FF where a long line is cut ends one too).
        require(k < n && std::strlen(cmdbuf) < (size_t)room);
        words(sel);
    }
    std::fclose(f);
    return 0;
}
