#!/usr/bin/env bash
# Runs a command in a Unix locale that the machine need not have: the locale is made from the
# system's locale sources (Debian's "locales") into a folder of the build once, and found there
# through LOCPATH. Wine takes the Windows user locale and the ANSI code page from it.
# Usage: with-locale.sh LOCALE-FOLDER LOCALE COMMAND [ARGUMENTS...]
set -euo pipefail
folder=$1 locale=$2
shift 2
if [ ! -d "$folder/$locale" ]; then
    mkdir -p "$folder"
    # A path with a slash makes a locale folder there, not an entry in the system's archive.
    localedef -i "${locale%%.*}" -f "${locale#*.}" "$folder/$locale.tmp$$"
    mv -T "$folder/$locale.tmp$$" "$folder/$locale" 2>/dev/null || rm -rf "$folder/$locale.tmp$$"
fi
export LOCPATH=$folder
export LANG=$locale LC_ALL=$locale
exec "$@"
