#!/usr/bin/env bash
# Sets up, builds and runs the demo game. Without a display it runs headless for
# 300 frames and writes the last screen to build/demo.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build_dir=${TAMSEL_BUILD_DIR:-build}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build_dir/tamsel" "$build_dir/demo-game" "$@"
fi
echo "run-demo: no display; running headless, snapshot in $build_dir/demo.png"
exec "$build_dir/tamsel" --headless --frames 300 --snapshot "$build_dir/demo.png" "$build_dir/demo-game" "$@"
