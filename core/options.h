// Command-line options, extended options and the service settings.
#pragma once

extern int qzxsyslog;   // syslog level of service-mode records (0 none)
