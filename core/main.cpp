// The program's entry point; start-up lives in startup.cpp.
#include "core/startup.h"

int main(int argc, char **argv)
{
    return qzmain(argc, argv);
}
