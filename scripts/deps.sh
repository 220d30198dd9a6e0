#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the test servers need.
# Idempotent: a package already present is skipped, so a prepared machine costs nothing.
set -euo pipefail

pkgs=(
  cmake ninja-build g++          # the build
  libncurses-dev                 # full-screen transfer display and terminal capabilities (archives linked in)
  libcrypt-dev                   # password verification for service-mode logins (archive linked in)
  libgtest-dev libgmock-dev      # unit and end-to-end tests
  libbenchmark-dev               # benchmarks under bench/
  tcl                            # tclsh, the peer of the macro benchmark
  strace                         # counts the system calls of the script-loop benchmark
  lrzsz                          # sz and rz, the peer of the file-transfer benchmark
  curl                           # the peer of the FTP and HTTP download benchmark
  socat                          # loopback TCP peers that run a command, for connection tests
  tinyproxy-bin                  # HTTP CONNECT proxy with Basic authentication, for proxy tests
  dnsmasq-base                   # DNS server with one SRV record, for service-lookup tests
  tmux                           # a real terminal whose screen the full-screen display tests read
  lighttpd lighttpd-mod-webdav   # web server with PUT and DELETE and Basic auth, for HTTP client tests
  vsftpd                         # the FTP server the FTP client's tests log in to on loopback
  inetutils-telnetd              # a real Telnet server on loopback (run per connection by socat)
  ser2net                        # a real com-port control (RFC 2217) server over a pty
)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
