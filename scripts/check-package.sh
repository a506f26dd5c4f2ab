#!/usr/bin/env bash
# Builds the Debian package and tries it in a clean Debian 12 root: installs
# it with apt-get (pulling its dependencies), runs `quenmoor --version`,
# `quenmoor-admin demo` and the login window (offscreen) on that demo folder,
# checks the temporary folder, then removes the package and checks that it
# left nothing behind. The root made by debootstrap is kept (as a tar) under
# build/, so only the first run downloads it. Needs root.
#
#   scripts/check-package.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir=$(pwd)
build=${1:-build/release}
cache=$root_dir/build/debootstrap
chroot_dir=$root_dir/build/package-root
mirror=${QUENMOOR_DEBIAN_MIRROR:-http://deb.debian.org/debian}

if [ "$(id -u)" -ne 0 ]; then
  echo "check-package: needs root (debootstrap and chroot)" >&2
  exit 1
fi

(cd "$build" && rm -f quenmoor_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quenmoor_*.deb)
echo "check-package: $(basename "$deb")"

mkdir -p "$cache"
if [ ! -f "$cache/bookworm.tar" ]; then
  echo "check-package: making a Debian 12 root with debootstrap (once)"
  rm -rf "$cache/root"
  debootstrap --variant=minbase bookworm "$cache/root" "$mirror" >"$cache/debootstrap.log" 2>&1 \
    || { tail -20 "$cache/debootstrap.log" >&2; exit 1; }
  tar -C "$cache/root" -cf "$cache/bookworm.tar" .
  rm -rf "$cache/root"
fi

cleanup() {
  umount "$chroot_dir/proc" 2>/dev/null || true
  rm -rf "$chroot_dir"
}
trap cleanup EXIT
rm -rf "$chroot_dir"
mkdir -p "$chroot_dir"
tar -C "$chroot_dir" -xf "$cache/bookworm.tar"
mount -t proc proc "$chroot_dir/proc"
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf" 2>/dev/null || true
cp "$deb" "$chroot_dir/tmp/"
in_root() { chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >/dev/null

fail() { echo "check-package: FAILED: $*" >&2; exit 1; }
version=$(in_root quenmoor --version)
[ "$version" = "quenmoor $(dpkg-deb -f "$deb" Version)" ] || fail "quenmoor --version said '$version'"
in_root quenmoor-admin demo --app-dir /tmp/demo >/dev/null || fail "quenmoor-admin demo"
shown=$(in_root env QT_QPA_PLATFORM=offscreen QUENMOOR_EXIT_WHEN_SHOWN=1 QUENMOOR_MESSAGE_BOXES=stderr \
  XDG_RUNTIME_DIR=/tmp quenmoor --app-dir /tmp/demo) || fail "the login window did not open"
[ "$shown" = "shown" ] || fail "the login window did not show ($shown)"
# The installed application folder's temporary folder: every user may write,
# nobody may remove another's files, and a new file is his alone.
[ "$(in_root stat -c %a /opt/quenmoor/Model/Temp)" = "1777" ] || fail "Model/Temp is not 1777"
in_root runuser -u nobody -- sh -c 'umask 022; echo x > /opt/quenmoor/Model/Temp/probe.bmp'
mode=$(in_root stat -c %a /opt/quenmoor/Model/Temp/probe.bmp)
[ "$mode" = "600" ] || echo "check-package: note: a new file in Model/Temp has mode $mode (the file system keeps no ACLs)"
grep -q 'Name=考试报名' "$chroot_dir/usr/share/applications/quenmoor.desktop" || fail "desktop entry"

# A deployment in the installed folder: purging takes its configuration and
# data sources, never its database or exports.
in_root quenmoor-admin demo --app-dir /opt/quenmoor >/dev/null || fail "quenmoor-admin demo in /opt/quenmoor"
echo export > "$chroot_dir/opt/quenmoor/Model/报名表.csv"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq quenmoor >/dev/null
for p in /opt/quenmoor/quenmoor /opt/quenmoor/Model/Temp /opt/quenmoor/Model/Config.ini /opt/quenmoor/Model/odbc.ini \
         /usr/bin/quenmoor /usr/bin/quenmoor-admin /usr/share/quenmoor /usr/share/applications/quenmoor.desktop; do
  [ ! -e "$chroot_dir$p" ] || fail "$p is left after purging the package"
done
for p in /opt/quenmoor/Model/quenmoor.db /opt/quenmoor/Model/报名表.csv; do
  [ -f "$chroot_dir$p" ] || fail "purging the package took the office's $p"
done
echo "check-package: installed, ran (version, demo, login window) and purged, the office's data kept"
