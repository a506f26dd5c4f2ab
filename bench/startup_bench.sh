#!/usr/bin/env bash
# Start-up benchmark: builds the client and the baseline (bench/bare_window)
# in the given build folder (default build/release) and runs
# bench/startup_bench there, the two programs interleaved for the given
# number of rounds (default 21).
#
#   bench/startup_bench.sh [build folder] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
rounds=${2:-21}

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/quenmoor-xdg.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi

cmake --build "$build" --target startup_bench >/dev/null
exec "$build/bench/startup_bench" "$rounds"
