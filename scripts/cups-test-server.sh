#!/usr/bin/env bash
# A throwaway CUPS print server for the tests: its own configuration, spool
# and socket under one folder, run as an unprivileged user (lp when started
# as root), no printer of the system touched. Every queue writes each job it
# receives, unchanged, into the file jobs/QUEUE/job-<id> (under a temporary
# name until the job is complete).
#
#   cups-test-server.sh start          starts it, with the queues
#                                      quenmoor-test (the default) and
#                                      quenmoor-refusing (refuses every job)
#   cups-test-server.sh stop
#   cups-test-server.sh status
#   cups-test-server.sh socket         prints the socket (the CUPS_SERVER value)
#   cups-test-server.sh add-queue Q    adds the queue Q and prints its job folder
#   cups-test-server.sh remove-queue Q removes it with its job folder
#
# Settings (environment): QUENMOOR_CUPS_DIR (the folder, default build/cups).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${QUENMOOR_CUPS_DIR:-$here/build/cups}")
socket=$dir/cups.sock
pidfile=$dir/cupsd.pid
user=lp

as_user() {
  # From / : the current folder may be one the user cannot enter (/root).
  if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u "$user" -- "$@"); else "$@"; fi
}

# Client tools talk to this server only.
client() { CUPS_SERVER=$socket "$@"; }

configure() {
  # A Unix socket's path holds at most 107 bytes.
  if [ "${#socket}" -gt 100 ]; then
    echo "cups-test-server: the socket path $socket is too long; set QUENMOOR_CUPS_DIR to a shorter folder" >&2
    exit 1
  fi
  mkdir -p "$dir"/{bin/backend,spool/temp,cache,state,log,jobs}
  # The server's own programs come from the system; only the backend is ours.
  for sub in daemon notifier filter; do
    if [ -d "/usr/lib/cups/$sub" ] && [ ! -e "$dir/bin/$sub" ]; then
      ln -s "/usr/lib/cups/$sub" "$dir/bin/$sub"
    fi
  done
  cat >"$dir/bin/backend/jobfile" <<'BACKEND'
#!/bin/sh
# jobfile:/FOLDER - writes the job's data into FOLDER/job-<id>.
if [ $# -eq 0 ]; then
  echo 'direct jobfile "Unknown" "Job files of the test server"'
  exit 0
fi
umask 022
folder=${DEVICE_URI#jobfile:}
mkdir -p "$folder" || exit 1
part="$folder/.job-$1.part"
if [ $# -ge 6 ]; then cat "$6" >"$part"; else cat >"$part"; fi || exit 1
mv "$part" "$folder/job-$1"
BACKEND
  chmod 0755 "$dir/bin/backend/jobfile"

  cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
ServerBin $dir/bin
DataDir /usr/share/cups
CacheDir $dir/cache
StateDir $dir/state
RequestRoot $dir/spool
TempDir $dir/spool/temp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
CONF
  cat >"$dir/cupsd.conf" <<CONF
Listen $socket
Browsing No
LogLevel warn
MaxLogSize 0
WebInterface No
PreserveJobHistory No
PreserveJobFiles No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  if [ "$(id -u)" -eq 0 ]; then
    chown -R "$user" "$dir"
    if ! as_user test -w "$dir"; then
      echo "cups-test-server: the user $user cannot reach $dir (a folder above it is closed to others); set QUENMOOR_CUPS_DIR to a folder under /tmp" >&2
      exit 1
    fi
  fi
}

running() {
  [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

start() {
  configure
  if running; then return 0; fi
  # In the foreground of a shell that leaves its pid behind and becomes the
  # server, so that stop ends exactly this process.
  as_user sh -c 'echo $$ >"$1"; exec /usr/sbin/cupsd -f -c "$2" -s "$3"' sh \
    "$pidfile" "$dir/cupsd.conf" "$dir/cups-files.conf" </dev/null >>"$dir/log/cupsd.out" 2>&1 &
  for _ in $(seq 1 100); do
    if [ -S "$socket" ] && client lpstat -r >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  if ! client lpstat -r >/dev/null 2>&1; then
    echo "cups-test-server: the server did not start; see $dir/log/error_log" >&2
    exit 1
  fi
  add_queue quenmoor-test >/dev/null
  client lpadmin -d quenmoor-test
  add_queue quenmoor-refusing >/dev/null
  client cupsreject -r "The queue takes no jobs." quenmoor-refusing
}

add_queue() {
  case "$1" in
    ''|*[!A-Za-z0-9_-]*) echo "cups-test-server: a queue name is letters, digits, - and _" >&2; exit 2 ;;
  esac
  client lpadmin -p "$1" -v "jobfile:$dir/jobs/$1" -D "Quenmoor test queue $1" -E
  echo "$dir/jobs/$1"
}

remove_queue() {
  case "$1" in
    ''|*[!A-Za-z0-9_-]*) echo "cups-test-server: a queue name is letters, digits, - and _" >&2; exit 2 ;;
  esac
  client lpadmin -x "$1" || true
  as_user rm -rf "$dir/jobs/$1"
}

stop() {
  if running; then
    local pid
    pid=$(cat "$pidfile")
    kill "$pid"
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status) running ;;
  socket) echo "$socket" ;;
  add-queue) add_queue "${2:-}" ;;
  remove-queue) remove_queue "${2:-}" ;;
  *) echo "usage: $0 start|stop|status|socket|add-queue QUEUE|remove-queue QUEUE" >&2; exit 2 ;;
esac
