#!/usr/bin/env bash
# Installs the Debian packages that are missing: "build" for building and running Quorvik,
# "test" adds what the tests, benchmarks and fuzzers need. Usage: install-deps.sh [build|test]
set -euo pipefail
want=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)

missing=()
while read -r kind name; do
    case "$kind" in ''|\#*) continue ;; esac
    if [ "$kind" = build ] || [ "$want" = test ]; then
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
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
