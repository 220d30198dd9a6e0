// Receiving one FTP file or listing into a file, a pipe or the screen.
#include "ftp/ftp.h"
#include "sys/console.h"
#include "xfercmd/display.h"

int ftprecvret = 0;
int out2screen = 0;

int iscanceled()
{
    if (cancelfile)
        return 1;
    int n = conchk();
    if (n <= 0)
        return 0;
    int r = 0;
    int c = coninc(0);
    switch (c) {
    case 24: case 'X': case 'x':
        cancelfile++;
        r = 1;
        break;
    case 26: case 'Z': case 'z':
        cancelgroup++;
        cancelfile++;
        r = 1;
        break;
    case 12: case 23: case 'L': case 'l':
        qz_repaint();
        break;
    default: break;
    }
    while (conchk() > 0)
        if (coninc(0) < 0)
            break;
    return r;
}
