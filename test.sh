#!/usr/bin/env bash
# Builds Quenmoor, starts what the tests need (a throwaway PostgreSQL server
# on loopback, a throwaway CUPS print server on a socket under /tmp), runs
# every test, and stops what it started.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./scripts/install-deps.sh

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/quenmoor-xdg.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen

preset=${QUENMOOR_PRESET:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"

# The servers run as their own unprivileged users (postgres, lp), so their
# folders live where those users may go: not under the tree, which may sit in
# a folder of root's alone (/root).
servers=$(mktemp -d /tmp/quenmoor-servers.XXXXXX)
chmod 755 "$servers"
export QUENMOOR_PG_DIR=$servers/pg
export QUENMOOR_PG_PORT=${QUENMOOR_PG_PORT:-55432}
export QUENMOOR_CUPS_DIR=${QUENMOOR_CUPS_DIR:-$servers/cups}
cleanup() {
  ./scripts/cups-test-server.sh stop || true
  rm -rf "$QUENMOOR_CUPS_DIR"
  ./scripts/pg-test-server.sh stop || true
  rm -rf "$QUENMOOR_PG_DIR" "$servers"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
./scripts/pg-test-server.sh start
./scripts/cups-test-server.sh start

# How the tests reach the print server (its default queue writes each job
# into a file), and add queues of their own.
CUPS_SERVER=$(./scripts/cups-test-server.sh socket)
export CUPS_SERVER
export QUENMOOR_TEST_CUPS_CTL="$root/scripts/cups-test-server.sh"

# How the tests reach the server, and restart or stop it for reconnection cases.
export QUENMOOR_TEST_PG="Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=$QUENMOOR_PG_PORT;Database=quenmoor_test;Uid=quenmoor;Pwd={quenmoor-test};BoolsAsChar=0"
export QUENMOOR_TEST_PG_CTL="$root/scripts/pg-test-server.sh"

ctest --test-dir "build/$preset" --output-on-failure -j "$(nproc)" --timeout 600

# The Debian package in a clean Debian 12 root (slow the first time: debootstrap).
if [ "${QUENMOOR_CHECK_PACKAGE:-0}" = "1" ]; then
  scripts/check-package.sh "build/$preset"
fi

if [ -x tests/fuzz/run-fuzzers.sh ]; then
  tests/fuzz/run-fuzzers.sh --seconds "${QUENMOOR_FUZZ_SECONDS:-20}"
fi
