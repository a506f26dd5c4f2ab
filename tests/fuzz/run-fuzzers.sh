#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, ASan, UBSan) and runs each
# for a bounded time. Exits non-zero when a target crashes, hangs, or reports.
#
#   tests/fuzz/run-fuzzers.sh [--seconds N] [--jobs J] [TARGET...]
#
# Corpora persist in build/fuzz/corpus/<target>, so later runs go on from where
# earlier ones stopped; crash inputs land in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

seconds=20
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target quenmoor_fuzzers

bindir=$root/build/fuzz/tests/fuzz
if [ ${#targets[@]} -eq 0 ]; then
  for src in tests/fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi

# Every report stops the run, UBSan's included.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}

# One job runs in-process; more run as libFuzzer jobs with a fuzz-N.log each.
parallel=()
if [ "$jobs" -gt 1 ]; then
  parallel=(-jobs="$jobs" -workers="$jobs")
fi

status=0
for t in "${targets[@]}"; do
  corpus=$root/build/fuzz/corpus/$t
  artifacts=$root/build/fuzz/artifacts/$t
  mkdir -p "$corpus" "$artifacts"
  echo "run-fuzzers: $t for ${seconds}s"
  log=$root/build/fuzz/$t.log
  # With --jobs, libFuzzer writes a fuzz-N.log per job into the working folder.
  if (cd "$root/build/fuzz" && "$bindir/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=100000 \
       "${parallel[@]}" -print_final_stats=1 \
       -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1); then
    grep -E '^(stat::number_of_executed_units|Done)' "$log" | tail -1 || true
  else
    echo "run-fuzzers: $t FAILED (log: $log, inputs: $artifacts/)" >&2
    tail -40 "$log" >&2
    status=1
  fi
done
exit $status
