// Built-in variables through nvlook: every table row resolves, abbreviations and
// ambiguity, and the values whose form the language fixes.
#include "tests/unit/interp_fixture.h"
#include "interp/functions.h"
#include "interp/loop.h"
#include "core/startup.h"
#include "settings/set.h"
#include "sys/line.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace {

class BuiltinVars : public InterpStack {
protected:
    void SetUp() override
    {
        InterpStack::SetUp();
        // With fndiags at 1 a failed lookup returns an <ERROR:...> text and prints it; at 0 it
        // returns an empty string and prints nothing.
        fndiags = 1;
        // A failed lookup clears this flag, so tests set it to 1 beforehand to be sure that a 0
        // comes from the lookup at hand.
        fnsuccess = 1;
    }
    // Returns the value and keeps whatever the lookup printed in console, which holds the output
    // of the latest call only.
    static std::string look(const char *name)
    {
        testing::internal::CaptureStdout();
        std::string v = nvlook(name);
        console = testing::internal::GetCapturedStdout();
        return v;
    }
    static inline std::string console;
};

TEST_F(BuiltinVars, EveryRowResolves)
{
    // Adding or removing a table row means changing this count, and the hidden count below if the
    // row is flagged KW_HIDDEN.
    EXPECT_EQ(nvars, 213);
    int hidden = 0;
    for (int i = 0; i < nvars; i++) {
        fnsuccess = 1;
        std::string v = look(vartab[i].kwd);
        EXPECT_EQ(v.find("<ERROR:"), std::string::npos) << vartab[i].kwd;
        EXPECT_EQ(fnsuccess, 1) << vartab[i].kwd;
        EXPECT_EQ(console, "") << vartab[i].kwd;
        if (i > 0) {
            // Only the first letters of neighbouring rows are compared, ignoring case, so the
            // order within one letter is not checked. The casts keep tolower within the range it
            // accepts.
            EXPECT_LE(std::tolower((unsigned char)vartab[i - 1].kwd[0]),
                      std::tolower((unsigned char)vartab[i].kwd[0]));
        }
        hidden += vartab[i].flgs & KW_HIDDEN ? 1 : 0;
    }
    EXPECT_EQ(hidden, 11);
}

TEST_F(BuiltinVars, FixedValues)
{
    EXPECT_EQ(qz_l_ver, 100100);
    EXPECT_EQ(look("version"), std::to_string(vernum));
    EXPECT_EQ(look("program"), "C-Quenzo");
    EXPECT_EQ(look("xprogram"), "C-Quenzo");
    EXPECT_EQ(look("system"), "UNIX");
    EXPECT_EQ(look("cmdbufsize"), "32763");
    EXPECT_EQ(look("bits"), "32");
    EXPECT_EQ(look("newline"), "\n");
    // The constant has 31 decimals, more than a double can hold, so it has to be kept as text.
    EXPECT_EQ(look("math_pi"), "3.1415926535897932384626433832795");
    EXPECT_EQ(look("authstate"), "rejected");
    EXPECT_EQ(look("authtype"), "NULL");
    EXPECT_EQ(look("secure"), "0");
    EXPECT_EQ(look("cmdsource"), "prompt");
    // Outside any macro the command level is 0 and the macro level is -1, one below the first.
    EXPECT_EQ(look("cmdlevel"), "0");
    EXPECT_EQ(look("cmdl"), "0");   // a unique abbreviation
    EXPECT_EQ(look("maclevel"), "-1");
    EXPECT_EQ(look("_line"), "0");
    EXPECT_EQ(look("pid"), std::to_string(getpid()));
}

TEST_F(BuiltinVars, UnknownAndAmbiguousNames)
{
    EXPECT_EQ(look("d$"), "<ERROR:NO_SUCH_VARIABLE:\\v(d$)>");
    EXPECT_EQ(console, "?<ERROR:NO_SUCH_VARIABLE:\\v(d$)>\n");
    EXPECT_EQ(fnsuccess, 0);
    fnsuccess = 1;
    EXPECT_EQ(look("nosuch"), "<ERROR:NO_SUCH_VARIABLE:\\v(nosuch)>");
    // A name of 100 characters is left out of the error text, unlike the short names above.
    EXPECT_EQ(look(std::string(100, 'x').c_str()), "<ERROR:NO_SUCH_VARIABLE>");
    // Turning the diagnostics off silences the text and the message, but the failure still shows
    // in fnsuccess.
    fndiags = 0;
    fnsuccess = 1;
    EXPECT_EQ(look("nosuch"), "");
    EXPECT_EQ(console, "");
    EXPECT_EQ(fnsuccess, 0);
    fndiags = 1;
}

// The variable is the inverse of the flag, in the way of exit codes: success 1 reads as 0 and
// failure as 1.
TEST_F(BuiltinVars, StatusFollowsSuccess)
{
    success = 1;
    EXPECT_EQ(look("status"), "0");
    success = 0;
    EXPECT_EQ(look("status"), "1");
    success = 1;
}

TEST_F(BuiltinVars, SerialFormat)
{
    // These globals are shared by the whole process, so they are saved here and put back at the
    // end.
    long savspeed = speed;
    int savpar = parity, savhw = hwparity, savstop = stopbits;
    speed = 9600;
    parity = 0;
    hwparity = 0;
    // With -1 the number of stop bits follows from the speed: one at 9600 and two at 110. Parity e
    // also lowers the data bits from 8 to 7. The text begins with a blank.
    stopbits = -1;
    EXPECT_EQ(look("serial"), " 8N1");
    parity = 'e';
    EXPECT_EQ(look("serial"), " 7E1");
    EXPECT_EQ(look("parity"), "even");
    parity = 0;
    speed = 110;
    EXPECT_EQ(look("serial"), " 8N2");
    speed = savspeed;
    parity = savpar;
    hwparity = savhw;
    stopbits = savstop;
}

TEST_F(BuiltinVars, DirectoriesEndInSlash)
{
    std::string d = look("directory");
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.back(), '/');
    std::string h = look("home");
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h.back(), '/');
    const char *old = std::getenv("QZ_TMP");
    // The value is copied before setenv, which may invalidate the pointer getenv returned;
    // afterwards old only tells whether the variable was set.
    std::string saved = old ? old : "";
    // The value is given without a final slash, so the slash expected below must be added by the
    // lookup.
    setenv("QZ_TMP", "/var/tmp", 1);
    EXPECT_EQ(look("tmpdir"), "/var/tmp/");
    if (old)
        setenv("QZ_TMP", saved.c_str(), 1);
    else
        unsetenv("QZ_TMP");
}

TEST_F(BuiltinVars, ClockValuesHaveTheirForms)
{
    // The clock moves between calls, so only lengths are compared. The timestamp's 17 characters
    // are an 8-character date, a blank and an 8-character time.
    EXPECT_EQ(look("ndate").size(), 8u);
    EXPECT_EQ(look("time").size(), 8u);
    EXPECT_EQ(look("date").size(), 11u);
    EXPECT_EQ(look("timestamp").size(), 17u);
    // stoi throws on text that does not start with a number, which also fails the test.
    int nday = std::stoi(look("nday"));
    EXPECT_GE(nday, 0);
    EXPECT_LE(nday, 6);
}

}   // namespace
