// The transfer display and the keys that steer a transfer.
#pragma once
#include <cstdint>

extern int fdispla;   // display style: 0 none, 1 serial, 2 fullscreen, 3 crt, 4 brief

int qzscreen(int object, int c, int64_t n, const char *text);
int chkint();         // negative when the user asked to stop the transfer

extern int ft_win;    // the full-screen transfer window is open
extern int repaint;   // the full-screen display redraws itself at its next call
enum { SCR_CW = 15 }; // display object: close the window

// Settings kept here for their later consumers.
extern int ftp_dis;        // display style of FTP transfers
extern int thermometer;    // the full-screen display shows a thermometer
int fxdinit(int xdispla);  // prepares the full-screen display
int screenc(int object, int c, int64_t n, const char *text);    // the full-screen style
int qz_repaint();          // the full-screen form is redrawn at its next call

extern int cps, oldcps, peakcps;   // current, previous and peak characters per second
void showpkt(int c);   // progress of the line displays: 0 a data packet, 'Z' end of file

void ermsg(const char *msg);   // an error reported by the other side
void intmsg(long n);           // the interruption-key hint before file n
const char *gskreason(int n);   // why a file was skipped
