#!/usr/bin/env bash
# The load runs of the README: a PostgreSQL server of its own (room for 1,000
# connections and pgbench's), pgbouncer in transaction pooling in front of
# it, quenmoor-load against pgbench for 10, 100 and 1,000 applicants, and
# 5,000 applicants through pgbouncer. Everything on 127.0.0.1; both servers
# are stopped at the end.
#
#   bench/load/run-load.sh [build folder] [seconds] [rounds]
#
# Settings (environment): QUENMOOR_LOAD_PG_PORT (default 55470),
# QUENMOOR_LOAD_BOUNCER_PORT (default 55471), QUENMOOR_LOAD_SIZES (default
# "10 100 1000"), QUENMOOR_LOAD_POOLED (default 5000; 0 skips it),
# QUENMOOR_LOAD_RESTART (default 100 applicants whose server is restarted a
# third into the run; 0 skips it).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${1:-build/release}
seconds=${2:-10}
rounds=${3:-5}
pg_port=${QUENMOOR_LOAD_PG_PORT:-55470}
bouncer_port=${QUENMOOR_LOAD_BOUNCER_PORT:-55471}
sizes=${QUENMOOR_LOAD_SIZES:-10 100 1000}
pooled=${QUENMOOR_LOAD_POOLED:-5000}
restart=${QUENMOOR_LOAD_RESTART:-100}
out=$root/build/load
mkdir -p "$out"

export QUENMOOR_PG_DIR=$out/pg QUENMOOR_PG_PORT=$pg_port QUENMOOR_PG_MAX_CONNECTIONS=1200
export PGPASSWORD=quenmoor-test
bouncer_dir=$out/pgbouncer
cleanup() {
  if [ -f "$bouncer_dir/pgbouncer.pid" ]; then
    kill "$(cat "$bouncer_dir/pgbouncer.pid")" 2>/dev/null || true
  fi
  scripts/pg-test-server.sh stop || true
  # Thousands of photo updates leave tens of gigabytes of dead rows behind.
  rm -rf "$QUENMOOR_PG_DIR"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Every applicant holds a socket, and so does every pgbench client.
ulimit -n "$(ulimit -Hn)"
scripts/pg-test-server.sh start

as_user() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

mkdir -p "$bouncer_dir"
cat >"$bouncer_dir/pgbouncer.ini" <<INI
[databases]
quenmoor_test = host=127.0.0.1 port=$pg_port dbname=quenmoor_test

[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $bouncer_port
unix_socket_dir =
auth_type = md5
auth_file = $bouncer_dir/userlist.txt
pool_mode = transaction
default_pool_size = 40
max_client_conn = 6000
max_db_connections = 40
pkt_buf = 65536
logfile = $bouncer_dir/pgbouncer.log
pidfile = $bouncer_dir/pgbouncer.pid
INI
printf '"quenmoor" "quenmoor-test"\n' >"$bouncer_dir/userlist.txt"
if [ "$(id -u)" -eq 0 ]; then chown -R postgres "$bouncer_dir"; fi
as_user bash -c "ulimit -n \$(ulimit -Hn); pgbouncer -d '$bouncer_dir/pgbouncer.ini'"

load=$build/bench/load/quenmoor-load
# In the field each client is a process of its own, and one process of
# thousands of connections waits on the ODBC driver manager's process-wide
# handle lists. Up to 100 applicants each has his own process; above that
# ten share one (a worker takes some 18 MB, so 5,000 fit in 500 processes).
processes_for() {
  if [ "$1" -le 100 ]; then echo "$1"; else echo $(( ($1 + 9) / 10 )); fi
}
for n in $sizes; do
  p=$(processes_for "$n")
  echo "== $n applicants in $p processes, direct, $rounds rounds of $seconds s, against pgbench"
  "$load" --port "$pg_port" --schema public --applicants "$n" --processes "$p" --seconds "$seconds" --rounds "$rounds" \
    --pgbench --json "$out/direct-$n.json"
done
if [ "$pooled" -gt 0 ]; then
  p=$(processes_for "$pooled")
  echo "== $pooled applicants in $p processes through pgbouncer (transaction pooling), against pgbench"
  "$load" --port "$pg_port" --schema public --pooler-port "$bouncer_port" --odbc-extra "UseServerSidePrepare=0" \
    --applicants "$pooled" --processes "$p" --seconds "$seconds" --rounds "$rounds" --pgbench --json "$out/pooled-$pooled.json"
fi
if [ "$restart" -gt 0 ]; then
  echo "== $restart applicants, the server restarted (pg_ctl restart -m fast) $((seconds / 3)) s into the run"
  "$load" --port "$pg_port" --schema public --applicants "$restart" --seconds "$seconds" \
    --restart-at $((seconds / 3)) --restart-command "$root/scripts/pg-test-server.sh restart" --json "$out/restart-$restart.json"
fi
