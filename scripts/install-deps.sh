#!/usr/bin/env bash
# Installs the Debian packages Quenmoor needs to build, test and run.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-odbc libqt6sql6-sqlite
  unixodbc unixodbc-dev odbc-postgresql libsqliteodbc tdsodbc
  postgresql
  libsodium-dev
  libxlsxwriter-dev libcsv-dev
  python3 python3-openpyxl
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev libfuzzer-14-dev
  fonts-noto-cjk qt6-translations-l10n libfontconfig-dev
  libcups2-dev cups-daemon cups-client poppler-utils
  sqlite3
  pgbouncer
  dpkg-dev debootstrap acl
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}" >&2
  echo "install-deps: run as root, or install them with apt-get" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
