#!/usr/bin/env bash
# Makes the icon files from the traffic light's description (src/platform/TrafficLight.h): writes
# the executable's icon (icons/quorvik.ico) and the menu's SVG with tools/icon-files, then renders
# the menu icon's PNG sizes from the SVG. Run after changing the description, commit the result.
# Needs a C++20 compiler, rsvg-convert (librsvg2-bin) and ImageMagick.
set -euo pipefail
data=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$data")
icons=$data/icons/hicolor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"${CXX:-c++}" -std=c++20 -I"$root/src" "$root"/tools/icon-files/*.cpp -o "$work/write_icon_files"
"$work/write_icon_files" "$data"
for size in 16 32 48 64 128 256; do
    folder=$icons/${size}x${size}/apps
    mkdir -p "$folder"
    rsvg-convert --width "$size" --height "$size" "$icons/scalable/apps/quorvik.svg" --output "$folder/quorvik.png"
    # No time stamps or other chunks: the same SVG always gives the same bytes.
    convert "$folder/quorvik.png" -strip "PNG32:$folder/quorvik.png"
done
