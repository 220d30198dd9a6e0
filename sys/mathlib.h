// The C maths library, loaded when a floating-point function is first called. Most
// runs compute nothing in floating point, and loading and binding the library at start
// was about 4% of the time from exec to the end of a one-line command file.
// Each function is the library's own: same results, same errno, same exception flags.
#pragma once

namespace qzmath {
double pow(double x, double y);
double exp(double x);
double log(double x);
double log10(double x);
double sqrt(double x);
double sin(double x);
double cos(double x);
double tan(double x);
double fmod(double x, double y);
double trunc(double x);
int feclearexcept(int excepts);
int fetestexcept(int excepts);
}  // namespace qzmath
