#!/usr/bin/env bash
# Builds Quenmoor, makes a demo folder on the embedded SQLite database and
# starts the client in it.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./scripts/install-deps.sh

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/quenmoor-xdg.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"

# Only the two programs: the tests and benchmarks are ./test.sh's.
preset=release
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target quenmoor quenmoor-admin

demo=${QUENMOOR_DEMO_DIR:-$root/demo}
"build/$preset/tools/quenmoor-admin" demo --app-dir "$demo"

if [ -x "build/$preset/app/quenmoor" ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: set DISPLAY (or QT_QPA_PLATFORM=offscreen) to see the window." >&2
    exit 0
  fi
  exec "build/$preset/app/quenmoor" --app-dir "$demo"
fi
