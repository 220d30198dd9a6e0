// Globals and entry points of the file-transfer protocol engine used by other subsystems.
#pragma once

extern int binary;    // transfer mode of the current file: 0 text, 1 binary
extern int qactive;   // a protocol transfer is in progress
extern int server;    // acting as a protocol server

int agnbyte();        // next byte of the array being sent, -1 at its end
