// Service-mode user verification and system-log records.
#pragma once

extern int qzxlogging;   // 1 once syslog is open
void qzsyslog(int type, int ok, const char *s1, const char *s2, const char *s3);

int zvlogout();
void zsyslog();
