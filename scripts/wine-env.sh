# The one Wine environment of the Windows tests and benchmarks, sourced by wine-boot.sh and
# wine-run.sh (everything else runs Wine through them): a 32-bit prefix, no debug channels, and
# neither the .NET nor the HTML engine, whose installers a fresh prefix would otherwise offer.
# WINEPREFIX is the caller's; the build's tests set it to the build's booted prefix.
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-quorvik}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
