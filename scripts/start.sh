#!/usr/bin/env bash
# Installs what is missing, builds Vellora and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORA_BUILD_TESTS=OFF
cmake --build build
exec build/bin/vellora "$@"
