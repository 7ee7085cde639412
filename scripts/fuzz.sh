#!/usr/bin/env bash
# Runs the fuzz targets (fuzz/fuzz_targets.cmake) with libFuzzer, ASan and UBSan.
#   scripts/fuzz.sh [--runs N] [SECONDS] [TARGET...]
#                                           each target (all by default) for SECONDS
#                                           (default 60), one after the other; with
#                                           --runs, a target also ends after N inputs
#   scripts/fuzz.sh --seeds                 rewrites the seed files the targets' own
#                                           writers make in fuzz/corpus/
# Builds build-fuzz/ first (clang; $TAMSEL_FUZZ_BUILD_DIR names another folder).
# New inputs are kept in build-fuzz/corpus/TARGET, findings (crash-*, timeout-*,
# leak-*, oom-*) and the log in build-fuzz/findings/TARGET/. Prints executions,
# coverage and findings per target; the status is 1 when a target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TAMSEL_FUZZ_BUILD_DIR:-build-fuzz}

if [ ! -f "$build/CMakeCache.txt" ]; then
  launchers=()
  if command -v ccache >/dev/null; then
    launchers=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  generator=()
  if command -v ninja >/dev/null; then generator=(-G Ninja); fi
  CC=clang CXX=clang++ cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAMSEL_BUILD_FUZZ=ON -DTAMSEL_SANITIZE=ON -DTAMSEL_BUILD_TESTS=OFF "${launchers[@]}" >/dev/null
fi
cmake --build "$build" --target tamsel_fuzz -j "$(nproc)" >/dev/null

if [ "${1:-}" = --seeds ]; then
  exec "$build/fuzz/write_seeds_fuzzer" fuzz/corpus
fi

runs=()
if [ "${1:-}" = --runs ]; then
  if ! [[ ${2:-} =~ ^[0-9]+$ ]]; then
    echo "--runs takes a number of inputs" >&2
    exit 2
  fi
  runs=(-runs="$2")
  shift 2
fi
seconds=60
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^  \([a-z_0-9]*\)$/\1/p' fuzz/fuzz_targets.cmake)
fi
# The targets write their game folders per input: a memory file system is faster.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

printf '%-24s %14s %8s %8s  %s\n' target executions cov features findings
found=0
for target in "${targets[@]}"; do
  program="$build/fuzz/${target}_fuzzer"
  if [ ! -x "$program" ]; then
    echo "no fuzz target $target" >&2
    exit 2
  fi
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  seeds=()
  if [ -d "fuzz/corpus/$target" ]; then seeds=("fuzz/corpus/$target"); fi
  options=()
  if [ -f "fuzz/dictionaries/$target.dict" ]; then options=(-dict="fuzz/dictionaries/$target.dict"); fi
  log="$findings/log.txt"
  "$program" -max_total_time="$seconds" -timeout=20 -close_fd_mask=3 -print_final_stats=1 "${runs[@]}" "${options[@]}" \
    -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$log" 2>&1 || true
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  count=$(find "$findings" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' -o -name 'leak-*' -o -name 'oom-*' \) | wc -l)
  if [ "$count" -gt 0 ]; then found=1; fi
  printf '%-24s %14s %8s %8s  %s\n' "$target" "${executions:-?}" "${coverage:-?}" "${features:-?}" \
    "$([ "$count" -gt 0 ] && echo "$count in $findings" || echo none)"
done
exit "$found"
