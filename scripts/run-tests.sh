#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
#   TAMSEL_SANITIZE=1 scripts/run-tests.sh   the same with AddressSanitizer and
#                                             UndefinedBehaviorSanitizer (build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ "${TAMSEL_SANITIZE:-0}" = 1 ]; then
  export TAMSEL_BUILD_DIR=${TAMSEL_BUILD_DIR:-build-asan}
  scripts/build.sh -DTAMSEL_SANITIZE=ON
else
  scripts/build.sh
fi
build_dir=${TAMSEL_BUILD_DIR:-build}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 300
