#!/usr/bin/env bash
# Start-up benchmark: builds the bare Qt Widgets baseline (bench/bare_window.cpp)
# and runs bench/startup_bench from the given build folder (default
# build/release), several repetitions, reporting medians.
#
#   bench/startup_bench.sh [build folder] [repetitions]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
reps=${2:-9}

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/quenmoor-xdg.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi

bare="$build/bench/bare_window"
if [ ! -x "$bare" ] || [ "$here/bench/bare_window.cpp" -nt "$bare" ]; then
  # The same optimisation as the release build; -fPIC as Qt requires.
  c++ -std=c++20 -O2 -fPIC $(pkg-config --cflags Qt6Widgets) "$here/bench/bare_window.cpp" \
    -o "$bare" $(pkg-config --libs Qt6Widgets)
fi
export QUENMOOR_BARE_WINDOW=$bare

exec "$build/bench/startup_bench" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true
