#!/usr/bin/env bash
# Builds Quorvik's Debian package from a fresh build tree with a plain configuration (one that
# must not need the test packages), then checks the package as Debian's tools see it: control
# fields, the files it installs, that the unpacked binary finds every library, and lintian.
# Usage: package_test.sh SOURCE_DIR VERSION. Exit status 0 passed, 1 failed, 77 skipped.
set -euo pipefail
source=$1
version=$2

for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# The test packages are declared missing: a plain build that still looked for them would fail here.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$source" -B "$work/build" "${launcher[@]}" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "a plain configuration needs more than the run-time packages"; }
cmake --build "$work/build" -j4 >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "the build failed"; }
if [[ -e $work/build/tests || -e $work/build/bench ]]; then
    fail "a plain build builds tests or benchmarks"
fi
(cd "$work/build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }

arch=$(dpkg --print-architecture)
deb=$work/build/quorvik_${version}_${arch}.deb
[[ -f $deb ]] || fail "no $(basename "$deb"); cpack made: $(cd "$work/build" && ls ./*.deb 2>/dev/null)"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quorvik ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)'"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == net ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is no name with an address"
[[ -n $(field Description) ]] || fail "no Description"
# What the program links and so needs at run time.
depends=$(field Depends)
for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libcurl4 libsodium23 libqt6keychain1 libxcb1; do
    [[ ",$depends," =~ [,\ ]$package[\ ,\(] ]] || fail "Depends lacks $package: $depends"
done

# Exactly what cmake --install lays out under /usr, and the documents Debian asks for.
expected=$(
    printf '%s\n' ./usr/bin/quorvik ./usr/share/applications/quorvik.desktop \
        ./usr/share/doc/quorvik/changelog.gz ./usr/share/doc/quorvik/copyright \
        ./usr/share/doc/quorvik/README.md.gz ./usr/share/doc/quorvik/user-guide.md.gz \
        ./usr/share/man/man1/quorvik.1.gz ./usr/share/icons/hicolor/scalable/apps/quorvik.svg
    for size in 16 32 48 64 128 256; do
        echo "./usr/share/icons/hicolor/${size}x${size}/apps/quorvik.png"
    done | sort
)
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[[ $files == "$(sort <<<"$expected")" ]] || fail "the package holds:
$files
not:
$expected"

dpkg-deb -x "$deb" "$work/unpacked"
binary=$work/unpacked/usr/bin/quorvik
[[ -x $binary ]] || fail "the unpacked binary is not executable"
missing=$(ldd "$binary" | grep 'not found' || true)
[[ -z $missing ]] || fail "the binary does not find: $missing"

if command -v lintian >/dev/null; then
    # lintian warns when it runs as root; only its findings count.
    lintian --fail-on error "$deb" 2>"$work/lintian.err" | tee "$work/lintian.log" ||
        fail "lintian reports errors"
else
    echo "lintian is not installed: not run"
fi
echo "PASS: $(basename "$deb"): Depends: $depends"
