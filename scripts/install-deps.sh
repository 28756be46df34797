#!/usr/bin/env bash
# Installs the Debian packages that are missing: "build" for building and running Quorvik,
# "test" adds what the tests, benchmarks and fuzzers need, "windows" is what the Windows cross
# build and its tests under Wine need. Usage: install-deps.sh [build|test|windows]
set -euo pipefail
want=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)

missing=()
while read -r kind name; do
    case "$kind" in ''|\#*) continue ;; esac
    if [ "$kind" = "$want" ] || { [ "$kind" = build ] && [ "$want" = test ]; }; then
        if ! dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$name")
        fi
    fi
done < "$here/packages.txt"

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
# Wine runs 32-bit Windows programs with its i386 half, which comes from the i386 architecture.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
