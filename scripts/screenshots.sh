#!/usr/bin/env bash
# Builds Vellora and writes PNG pictures of its windows, menus and alerts into build/screenshots/:
# English and German, light and dark palette, at scale 1 and 2. For review by eye.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build="${BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORA_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --target vellora_screenshots

out="$build/screenshots"
rm -rf "$out"
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

for language in en de; do
    for theme in light dark; do
        for scale in 1 2; do
            rm -rf "$home"/*
            dark=()
            [ "$theme" = dark ] && dark=(--dark)
            HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
                LANG="${language}_DE.UTF-8" LANGUAGE="$language" QT_QPA_PLATFORM=offscreen \
                QT_SCALE_FACTOR="$scale" \
                "$build/bin/vellora_screenshots" "$out" "$language-$theme-${scale}x" "${dark[@]}"
        done
    done
done
echo "Screenshots: $(ls "$out" | wc -l) pictures in $out"
