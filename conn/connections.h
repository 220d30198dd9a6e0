// Connections: opening and closing lines and hosts, and the connection log.
#pragma once

extern int local;     // the program drives the line (local mode)
extern int network;   // the open connection is a network one
extern int nettype;   // network type of SET HOST; 1 TCP/IP

int dologend();       // ends the current connection-log record
