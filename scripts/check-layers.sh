#!/usr/bin/env bash
# Fails when a logic folder (src/settings, src/address, src/update, src/tray, src/app) or a file
# directly in src/platform (the interfaces, and the code that every backend shares) includes
# anything but the C++ standard library, the interfaces in src/platform and other logic folders: no
# backend header, no Qt, libcurl, libsodium, QtKeychain, POSIX or Windows header. The logic must
# compile unchanged on every platform.
# Usage: check-layers.sh [source-root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

files=$(find src/settings src/address src/update src/tray src/app -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \)
        find src/platform -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \))

# shellcheck disable=SC2086
awk '
BEGIN {
    n = split("algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat " \
              "charconv chrono cinttypes climits clocale cmath compare complex concepts " \
              "condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib " \
              "cstring ctime cuchar cwchar cwctype deque exception execution filesystem format " \
              "forward_list fstream functional future initializer_list iomanip ios iosfwd iostream " \
              "istream iterator latch limits list locale map memory memory_resource mutex new " \
              "numbers numeric optional ostream queue random ranges ratio regex scoped_allocator " \
              "semaphore set shared_mutex source_location span sstream stack stdexcept stop_token " \
              "streambuf string string_view syncstream system_error thread tuple type_traits " \
              "typeindex typeinfo unordered_map unordered_set utility valarray variant vector version",
              names, " ")
    for (i = 1; i <= n; ++i) standard[names[i]] = 1
    bad = 0
}
match($0, /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]+[>"]/) {
    text = substr($0, RSTART, RLENGTH)
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", text)
    name = substr(text, 2, length(text) - 2)
    ok = 0
    if (substr(text, 1, 1) == "<") {
        ok = (name in standard)
    } else if (name ~ /^platform\/[^\/]+$/) {
        ok = 1 # an interface; the backends live in platform/<backend>/
    } else if (name ~ /^(settings|address|update|tray|app)\/[^\/]+$/) {
        ok = 1
    }
    if (!ok) {
        printf "%s:%d: includes %s; the logic and the platform interfaces may include only the C++ standard library, src/platform/*.h and the logic folders\n", FILENAME, FNR, text > "/dev/stderr"
        bad = 1
    }
}
END { exit bad }
' $files && echo "layers: ok"
