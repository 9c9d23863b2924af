#!/usr/bin/env bash
# A user's machine: a minimal Debian (debootstrap --variant=minbase, the release this machine
# runs, from the mirror its apt uses), a clone of this repository in it, and the README's test
# command run there as it stands, so that a step the README leaves out fails here. Needs root,
# debootstrap and the Debian mirror; without root or debootstrap it says so and skips. What is
# tested is the repository's last commit (a clone), not uncommitted changes.
#
# The minimal system is kept as a tarball in ${GETORDE_DEBOOTSTRAP_CACHE:-/var/cache/getorde}
# and unpacked from there on later runs.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: a fresh Debian needs root (debootstrap and chroot)"
  exit 0
fi
if ! command -v debootstrap >/dev/null; then
  echo "SKIPPED: debootstrap is not installed (scripts/setup-deps --ci installs it)"
  exit 0
fi

# shellcheck source=/dev/null
release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
arch="$(dpkg --print-architecture)"
# The first mirror that apt's configuration gives for this release.
mirror="$(
  {
    cat /etc/apt/sources.list.d/*.sources | awk -v r="$release" '
      /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == r) ok = 1 }
      /^$/ { if (ok && uri) { print uri; exit } ok = 0; uri = "" }
      END { if (ok && uri) print uri }'
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
      awk -v r="$release" '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/) break;
        if ($(i + 1) == r) print $i }'
  } 2>/dev/null | head -n 1 || true
)"
if [ -z "$release" ] || [ -z "$mirror" ]; then
  echo "FAIL: no Debian release in /etc/os-release or no mirror for it in apt's sources"
  exit 1
fi
command="$("$src/scripts/readme-command" test)"
echo "release $release ($arch), the README's test command: $command"

work="$(mktemp -d "${TMPDIR:-/tmp}/getorde-debian.XXXXXX")"
root="$work/fs"
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  for m in dev/pts dev proc; do
    if mountpoint -q "$root/$m"; then umount "$root/$m" || umount -l "$root/$m"; fi
  done
  # Nothing is removed while anything is still mounted below the folder.
  if ! grep -qF " $work/" /proc/mounts; then rm -rf --one-file-system "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

cache="${GETORDE_DEBOOTSTRAP_CACHE:-/var/cache/getorde}"
tarball="$cache/debootstrap-$release-$arch-minbase.tgz"
start=$SECONDS
if [ ! -s "$tarball" ]; then
  mkdir -p "$cache"
  echo "== debootstrap --make-tarball (once, kept in $cache)"
  debootstrap --variant=minbase --arch="$arch" --make-tarball="$tarball.part" \
    "$release" "$work/tarball" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log"; echo "FAIL: debootstrap --make-tarball"; exit 1; }
  mv "$tarball.part" "$tarball"
  rm -rf "$work/tarball"
fi
echo "== debootstrap --variant=minbase $release"
debootstrap --variant=minbase --arch="$arch" --unpack-tarball="$tarball" \
  "$release" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 30 "$work/debootstrap.log"; echo "FAIL: debootstrap"; exit 1; }
echo "minimal Debian ready in $((SECONDS - start)) s"

cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
git clone -q "$src" "$root/root/getorde"

echo "== in the fresh Debian: $command"
start=$SECONDS
status=0
# A login's environment, and the build's parallelism if the caller limits it.
chroot "$root" /usr/bin/env -i HOME=/root TERM=xterm-256color LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
  /bin/bash -c "cd /root/getorde && $command" </dev/null || status=$?
echo "the README's test command took $((SECONDS - start)) s in the fresh Debian, status $status"
exit $status
