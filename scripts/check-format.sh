#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it (the committed
# .clang-format), naming each file and line. Fix with: clang-format -i <file>
# Usage: check-format.sh [source-root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
if ! git ls-files -z -- '*.h' '*.cpp' | xargs -0 -n 40 -P 4 clang-format --dry-run -Werror; then
    echo "format: the files above differ from clang-format's layout; run clang-format -i on them" >&2
    exit 1
fi
echo "format: ok"
