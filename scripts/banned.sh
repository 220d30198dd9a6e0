#!/usr/bin/env bash
# Rejects the unbounded or unchecked C library calls the house style bans in the project's own code.
set -u
cd "$(dirname "$0")/.."
pattern='\b(strcpy|strcat|sprintf|vsprintf|gets|strtok|atoi|sscanf)[[:space:]]*\('
hits=$(grep -rnE "$pattern" --include='*.cpp' --include='*.h' \
       core sys cmd interp proto charset xfercmd settings conn net ftp tools 2>/dev/null \
       | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' )
if [ -n "$hits" ]; then
    echo "banned functions in project code:"
    echo "$hits"
    exit 1
fi
echo "no banned functions"
