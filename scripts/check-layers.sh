#!/usr/bin/env bash
# Fails when a logic folder (src/settings, src/address, src/update, src/tray, src/app) or a file
# directly in src/platform (the interfaces, and the code that every backend shares) includes
# anything but the C++ standard library, the interfaces in src/platform, src/http and other logic
# folders: no backend header, no Qt, libcurl, libsodium, QtKeychain, POSIX or Windows header. The
# logic must compile unchanged on every platform. The one library beyond the standard one is
# nlohmann/json, header-only and built for both platforms, and only the providers' messages in
# src/update/protocols may include it.
# src/http (reading HTTP replies and URLs, apart from any transport) sits below the logic: it
# includes only the C++ standard library and the interfaces in src/platform, so that every layer
# and every backend may include it.
# Also fails when a backend (src/platform/<backend>/, its sub-folders included) includes another
# backend's or a logic folder's header that its CMake library does not link: a backend includes the
# interfaces in src/platform, src/http, its own folder and only what the table below allows, so
# win32 and posix never include each other.
# Usage: check-layers.sh [source-root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

status=0
files=$(find src/http src/settings src/address src/update src/tray src/app -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \)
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
        ok = (name in standard) || (name == "nlohmann/json.hpp" && FILENAME ~ /^src\/update\/protocols\//)
    } else if (name ~ /^platform\/[^\/]+$/) {
        ok = 1 # an interface; the backends live in platform/<backend>/
    } else if (name ~ /^http\/[^\/]+$/) {
        ok = 1 # the transport-neutral HTTP reading
    } else if (name ~ /^(settings|address|update|tray|app)\/([^\/]+\/)*[^\/]+$/) {
        ok = FILENAME !~ /^src\/http\// # a logic folder, or a folder of its own inside one
    }
    if (!ok) {
        if (FILENAME ~ /^src\/http\//) {
            printf "%s:%d: includes %s; src/http may include only the C++ standard library and src/platform/*.h\n", FILENAME, FNR, text > "/dev/stderr"
        } else {
            printf "%s:%d: includes %s; the logic and the platform interfaces may include only the C++ standard library, src/platform/*.h, src/http and the logic folders\n", FILENAME, FNR, text > "/dev/stderr"
        }
        bad = 1
    }
}
END { exit bad }
' $files || status=1

# Any backend may include src/http, its library then linking quorvik_http. What each backend's
# library links besides (src/platform/*/CMakeLists.txt): the crypto backend's key file uses posix's
# descriptors, file writing and environment, the Qt change notifier waits on posix's interface and
# host-file watches.
backend_files=$(find src/platform -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \))
# shellcheck disable=SC2086
awk '
BEGIN {
    allowed["qt"] = "platform/posix"
    allowed["posix"] = ""
    allowed["curl"] = ""
    allowed["crypto"] = "platform/posix"
    allowed["win32"] = ""
    bad = 0
}
FNR == 1 {
    split(FILENAME, parts, "/")
    backend = parts[3]
    if (!(backend in allowed)) {
        printf "%s: a backend folder that the layering check does not know; add it to its table\n", FILENAME > "/dev/stderr"
        bad = 1
    }
}
match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]+"/) {
    text = substr($0, RSTART, RLENGTH)
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", text)
    name = substr(text, 2, length(text) - 2)
    if (name !~ /^(platform|http|settings|address|update|tray|app)\//) next
    ok = (name ~ /^(platform|http)\/[^\/]+$/) || index(name, "platform/" backend "/") == 1
    n = split(allowed[backend], others, " ")
    for (i = 1; i <= n && !ok; ++i) {
        folder = others[i]
        ok = index(name, folder "/") == 1 && (folder ~ /^platform\// || substr(name, length(folder) + 2) !~ /\//)
    }
    if (!ok) {
        printf "%s:%d: includes %s; the %s backend may include only src/platform/*.h, src/http, its own folder%s\n", FILENAME, FNR, text, backend, (allowed[backend] == "" ? "" : " and " allowed[backend]) > "/dev/stderr"
        bad = 1
    }
}
END { exit bad }
' $backend_files || status=1

[ "$status" -eq 0 ] && echo "layers: ok"
exit "$status"
