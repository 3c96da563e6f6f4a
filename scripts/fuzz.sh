#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 in build-fuzz and runs each for SECONDS on a
# copy of its seed corpus (fuzz/corpus/<target>), one after another; name targets after
# SECONDS to run only those. Exits non-zero when a target finds a crash, a sanitizer
# report, a broken promise or a timeout; the reproducer is kept in fuzz-corpus-work/artifacts.
set -euo pipefail

seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
work="$root/fuzz-corpus-work"
targets=(fuzz_buttonfile fuzz_optionsfile fuzz_design_export fuzz_captiontable fuzz_picturedecoder
  fuzz_commandline)
if (($# > 0)); then
  targets=("$@")
fi

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja \
  -DTESSALY_BUILD_GUI=OFF -DTESSALY_BUILD_TESTS=OFF -DTESSALY_BUILD_BENCH=OFF \
  -DTESSALY_FUZZ=ON >/dev/null
mkdir -p "$work"
if ! cmake --build "$build" -j2 --target "${targets[@]}" >"$work/build.log" 2>&1; then
  echo "fuzz.sh: building the targets failed:" >&2
  grep -E -B2 -A8 'error|FAILED' "$work/build.log" | head -n 60 >&2
  exit 1
fi

# The design target loads the real fonts: fontconfig's configuration parsing leaks, which
# the suppressions name by fontconfig's set-up function; reaching it needs the allocation
# stacks unwound in full.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS="fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# The design target's font matches stay in the work folder, not in the real home.
export XDG_CACHE_HOME="$work/xdg-cache"

status=0
mkdir -p "$work/artifacts"
for target in "${targets[@]}"; do
  rm -rf "${work:?}/$target"
  mkdir -p "$work/$target"
  cp "$root/fuzz/corpus/$target/"* "$work/$target/"
  log="$work/$target.log"
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/$target-" \
      "$work/$target" >"$log" 2>&1; then
    echo "fuzz.sh: $target: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no findings"
  else
    echo "fuzz.sh: $target FAILED; log $log, reproducer in $work/artifacts" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
done
exit $status
