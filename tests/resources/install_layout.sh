#!/usr/bin/env bash
# Installs the build into a throw-away prefix and checks what a package would hold: the
# programs, their data, the menu entry and the icon theme files; then runs the installed
# command-line tool, which has to find its data relative to its own location.
set -euo pipefail
build="${1:?usage: install_layout.sh BUILD_DIR}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/usr"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

expected=(
    bin/vellora-cli
    share/vellora/LocalizationDictionary.linguetdoc
    share/applications/vellora.desktop
    share/metainfo/org.halvyn.vellora.metainfo.xml
    share/icons/hicolor/scalable/apps/vellora.svg
    share/doc/vellora/LICENSE-LiberationSans.txt
)
sizes=(16 22 24 32 48 64 128 256 512)
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/vellora.png")
done
# The window program is installed whenever the build has it.
[ ! -e "$build/bin/vellora" ] || expected+=(bin/vellora)
for file in "${expected[@]}"; do
    [ -s "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/vellora-cli" ] || fail "bin/vellora-cli is not executable"

# Each bitmap icon is a PNG of the size its folder names.
for size in "${sizes[@]}"; do
    python3 - "$prefix/share/icons/hicolor/${size}x${size}/apps/vellora.png" "$size" <<'EOF' ||
import struct, sys
data = open(sys.argv[1], "rb").read(24)
size = int(sys.argv[2])
ok = data[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", data[16:24]) == (size, size)
sys.exit(0 if ok else 1)
EOF
        fail "the ${size} px icon is not a ${size}x${size} PNG"
done

# Only the package's own files: nothing of the build (libraries, tests) is installed.
unexpected=$(find "$prefix" -type f -printf '%P\n' |
    grep -v -E '^(bin/vellora(-cli)?|share/(vellora|applications|metainfo|icons/hicolor|doc/vellora)/.*)$' || true)
[ -z "$unexpected" ] || fail "unexpected files installed: $unexpected"

# The installed tool finds the installed dictionary: without it, the verdict of a check
# would be printed as its bare lookup key.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
"$prefix/bin/vellora-cli" new "$work/probe.vlrdoc" --title Probe >/dev/null
"$prefix/bin/vellora-cli" info "$work/probe.vlrdoc" | grep -q Probe ||
    fail "the installed tool cannot read the archive it made"
verdict=$("$prefix/bin/vellora-cli" verify "$work/probe.vlrdoc")
case "$verdict" in
*INTEGRITY_STRING*) fail "the installed tool did not find its dictionary: $verdict" ;;
esac
echo "installed layout complete (${#expected[@]} files); the installed tool says: $verdict"
