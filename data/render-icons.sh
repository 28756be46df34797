#!/usr/bin/env bash
# Renders the menu icon's PNG sizes from its SVG; run after changing the SVG, commit the result.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick.
set -euo pipefail
icons=$(cd "$(dirname "$0")" && pwd)/icons/hicolor
for size in 16 32 48 64 128 256; do
    folder=$icons/${size}x${size}/apps
    mkdir -p "$folder"
    rsvg-convert --width "$size" --height "$size" "$icons/scalable/apps/quorvik.svg" --output "$folder/quorvik.png"
    # No time stamps or other chunks: the same SVG always gives the same bytes.
    convert "$folder/quorvik.png" -strip "PNG32:$folder/quorvik.png"
done
