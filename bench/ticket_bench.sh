#!/usr/bin/env bash
# The ticket print benchmark: starts a private CUPS server (as ./test.sh
# does) under the build folder, runs bench/ticket_bench on its default queue
# and stops the server.
#
#   bench/ticket_bench.sh [build folder] [repetitions]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
reps=${2:-15}

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/quenmoor-xdg.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QUENMOOR_CUPS_DIR=$here/build/bench-cups-$$
cleanup() {
  "$here/scripts/cups-test-server.sh" stop || true
  rm -rf "$QUENMOOR_CUPS_DIR"
}
trap cleanup EXIT
"$here/scripts/cups-test-server.sh" start
CUPS_SERVER=$("$here/scripts/cups-test-server.sh" socket)
export CUPS_SERVER
unset PRINTER LPDEST
export QUENMOOR_BENCH_JOBS=$QUENMOOR_CUPS_DIR/jobs/quenmoor-test
"$build/bench/ticket_bench" "$reps"
