#!/bin/sh
# Runs a test program with openbox managing the windows of the current X display
# (started by xvfb-run). Exit 77 (skipped) when openbox is not installed.
set -eu
if ! command -v openbox >/dev/null 2>&1 || ! command -v xprop >/dev/null 2>&1; then
  echo "openbox or xprop is not installed: skipped"
  exit 77
fi
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null || true' EXIT
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ]; then
    echo "openbox did not start" >&2
    exit 1
  fi
  sleep 0.1
done
TAMSEL_TEST_WINDOW_MANAGER=1 "$@"
