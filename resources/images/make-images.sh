#!/bin/sh
# Renders the application's own images from their SVG sources beside this script
# (drawn for this application). Needs rsvg-convert (Debian package librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for name in Error defaultFileIcon attachment_table_Template; do
    rsvg-convert --width 512 --height 512 --format png --output "$name.png" "$name.svg"
done
