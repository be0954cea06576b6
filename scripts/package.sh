#!/usr/bin/env bash
# Installs what is missing, builds a release tree and packs it as a Debian package; prints
# the package's path. Install it with: sudo apt-get install ./vellora_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLORA_BUILD_TESTS=OFF "${launcher[@]}"
cmake --build build-package
(cd build-package && cpack -G DEB) >&2
package=$(ls -t build-package/vellora_*.deb | head -n 1)
realpath "$package"
