#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Vellora needs.
# Idempotent: the package lists are refreshed once, and only when something is missing.
set -euo pipefail

packages=(
    # toolchain
    g++ cmake ninja-build pkg-config clang-14 libclang-rt-14-dev ccache
    # libraries
    qt6-base-dev qt6-base-dev-tools libgl-dev libssl-dev libicu-dev libpoppler-qt6-dev
    libzip-dev libuchardet-dev zlib1g-dev libjpeg-dev
    # scanners (SANE with its test backend and scanimage) and text recognition with the German
    # and English language data
    libsane-dev libsane1 sane-utils libtesseract-dev tesseract-ocr tesseract-ocr-deu tesseract-ocr-eng
    # TIFF and WebP pages for text recognition
    qt6-image-formats-plugins
    # run time: a font for text layout without a desktop, file types and their icons, SVG icons,
    # the X11 platform plugin
    fonts-dejavu-core shared-mime-info adwaita-icon-theme hicolor-icon-theme libqt6svg6
    qt6-qpa-plugins
    # desktop integration and packaging: icon bitmaps rendered from SVG, the validators of
    # the menu entry and the software-centre description, dpkg-shlibdeps for the Debian
    # package's dependencies
    librsvg2-bin desktop-file-utils appstream dpkg-dev
    # tests and benchmarks: independent plist reader, digest reference, fault injection,
    # typesetting reference for the log PDF
    python3 openssl strace poppler-utils groff-base img2pdf locales
    # end-to-end tests: X server, window manager, session bus (dbus-run-session), input
    # and window control, xprop/xmessage/xev, screenshots
    xvfb xauth openbox xdotool dbus-daemon x11-utils imagemagick
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The German locale: benchmarks compare our sorted lists with `LC_ALL=de_DE.UTF-8 sort -f`.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
