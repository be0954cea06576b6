#!/usr/bin/env bash
# Installs what is missing, builds a release tree in build-package/ and packs it as a Debian
# package. Progress goes to standard error; standard output is the package's path alone.
# Install the package with: sudo apt-get install ./build-package/vellora_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."

{
    scripts/install-deps.sh
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLORA_BUILD_TESTS=OFF \
        "${launcher[@]}"
    cmake --build build-package
    rm -f build-package/vellora_*.deb
    (cd build-package && cpack -G DEB)
} >&2
realpath build-package/vellora_*.deb
