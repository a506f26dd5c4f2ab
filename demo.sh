#!/usr/bin/env bash
# Builds Quenmoor, makes a demo folder on the embedded SQLite database and
# starts the client in it.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./scripts/install-deps.sh

preset=release
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"

demo=${QUENMOOR_DEMO_DIR:-$root/demo}
"build/$preset/tools/quenmoor-admin" demo --app-dir "$demo"
echo "Demo folder ready: $demo"

if [ -x "build/$preset/app/quenmoor" ]; then
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/quenmoor-xdg.XXXXXX)}
  chmod 700 "$XDG_RUNTIME_DIR"
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: set DISPLAY (or QT_QPA_PLATFORM=offscreen) to see the window." >&2
    exit 0
  fi
  exec "build/$preset/app/quenmoor" --app-dir "$demo"
fi
