#!/usr/bin/env bash
# Builds everything and runs every test; ends with CTest's summary.
# Extra arguments go to CMake (for example -DBC_SANITIZE=ON); BC_BUILD_DIR
# chooses the build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BC_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh" "$build_dir" "$@"
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
