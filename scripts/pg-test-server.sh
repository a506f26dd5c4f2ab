#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, on a loopback port, under its
# own data folder, run as an unprivileged user (PostgreSQL refuses root).
#
#   pg-test-server.sh start|stop|restart|status
#
# Settings (environment): QUENMOOR_PG_DIR (data folder parent, default
# build/pg), QUENMOOR_PG_PORT (default 55432), QUENMOOR_PG_MAX_CONNECTIONS
# (default 200; taken when the data folder is made).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${QUENMOOR_PG_DIR:-$here/build/pg}")
port=${QUENMOOR_PG_PORT:-55432}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
data=$dir/data
log=$dir/server.log
user=postgres

as_user() {
  # From / : the current folder may be one the user cannot enter (/root).
  if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u "$user" -- "$@"); else "$@"; fi
}

init() {
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown "$user" "$dir"; fi
  if [ "$(id -u)" -eq 0 ] && ! as_user test -w "$dir"; then
    echo "pg-test-server.sh: the user $user cannot reach $dir (a folder above it is closed to others); set QUENMOOR_PG_DIR to a folder under /tmp" >&2
    exit 1
  fi
  if [ ! -f "$data/PG_VERSION" ]; then
    if ! as_user "$bindir/initdb" -D "$data" -U postgres --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
      echo "pg-test-server.sh: initdb failed:" >&2
      cat "$dir/initdb.log" >&2
      exit 1
    fi
    cat >>"$data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = ${QUENMOOR_PG_MAX_CONNECTIONS:-200}
CONF
  fi
}

start() {
  init
  if ! as_user "$bindir/pg_ctl" -D "$data" -l "$log" -w -t 60 start >/dev/null; then
    echo "pg-test-server.sh: the server did not start; its log:" >&2
    tail -n 20 "$log" >&2 || true
    exit 1
  fi
  # The tests connect as an ordinary role with a password, as a deployment
  # would; it makes the roles and logins of the least-privilege tests.
  as_user "$bindir/psql" -h "$dir" -p "$port" -U postgres -d postgres -qtA \
    -c "DO \$\$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname='quenmoor') THEN CREATE ROLE quenmoor LOGIN CREATEDB CREATEROLE PASSWORD 'quenmoor-test'; END IF; END\$\$;" \
    -c "ALTER ROLE quenmoor CREATEROLE" >/dev/null
  if ! as_user "$bindir/psql" -h "$dir" -p "$port" -U postgres -d postgres -qtA -c "SELECT 1 FROM pg_database WHERE datname='quenmoor_test'" | grep -q 1; then
    as_user "$bindir/createdb" -h "$dir" -p "$port" -U postgres -O quenmoor quenmoor_test
  fi
}

stop() {
  if [ -f "$data/postmaster.pid" ]; then
    as_user "$bindir/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null || true
  fi
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  restart) as_user "$bindir/pg_ctl" -D "$data" -l "$log" -m fast -w -t 60 restart >/dev/null ;;
  status) as_user "$bindir/pg_ctl" -D "$data" status >/dev/null ;;
  *) echo "usage: $0 start|stop|restart|status" >&2; exit 2 ;;
esac
