// The FTP client.
#pragma once

int ftpbye();
