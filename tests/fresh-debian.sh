#!/usr/bin/env bash
# A user's machine: for each Debian release named (default: bookworm and trixie, Debian 12 and
# 13), a minimal Debian (debootstrap --variant=minbase, from the mirror this machine's apt
# uses), a clone of this repository in it, and there, each step timed:
#   1. the README's first command as it stands (set up, build, start the game), on a terminal
#      (a tmux pane of this machine's): it passes when the game's screen shows, and Alt+X then
#      ends it with status 0;
#   2. the README's second command (set up, build, run every test), with no terminal, and
#      each file compiled on its own with that release's g++ (scripts/check-includes);
#   3. the Debian package built the Debian way in a fresh clone, by the README's command for it
#      (apt-get build-dep ./, then dpkg-buildpackage -us -uc -b);
#   4. that release's lintian on it (--fail-on error,warning), appstreamcli validate and
#      desktop-file-validate on its metadata;
#   5. the package installed by the README's command for it, run (--version, --solve, the
#      manual page), purged, and nothing of it left behind.
# A step the README leaves out fails here. Needs root, debootstrap, tmux and the Debian mirror;
# without root or debootstrap it says so and skips. What is tested is the repository's last
# commit (a clone), not uncommitted changes.
#
#   tests/fresh-debian.sh [RELEASE...]    e.g. tests/fresh-debian.sh trixie
#
# Each minimal system is kept as a tarball in ${GETORDE_DEBOOTSTRAP_CACHE:-/var/cache/getorde}
# and unpacked from there on later runs.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
releases=("$@")
((${#releases[@]})) || releases=(bookworm trixie)

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: a fresh Debian needs root (debootstrap and chroot)"
  exit 0
fi
if ! command -v debootstrap >/dev/null; then
  echo "SKIPPED: debootstrap is not installed (scripts/setup-deps --ci installs it)"
  exit 0
fi
command -v tmux >/dev/null || { echo "FAIL: tmux is needed for the game's terminal"; exit 1; }

# shellcheck source=/dev/null
host_release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
arch="$(dpkg --print-architecture)"
# The first mirror that apt's configuration gives for this machine's release; the other
# releases come from the same archive.
mirror="$(
  {
    cat /etc/apt/sources.list.d/*.sources | awk -v r="$host_release" '
      /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == r) ok = 1 }
      /^$/ { if (ok && uri) { print uri; exit } ok = 0; uri = "" }
      END { if (ok && uri) print uri }'
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
      awk -v r="$host_release" '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/) break;
        if ($(i + 1) == r) print $i }'
  } 2>/dev/null | head -n 1 || true
)"
if [ -z "$host_release" ] || [ -z "$mirror" ]; then
  echo "FAIL: no Debian release in /etc/os-release or no mirror for it in apt's sources"
  exit 1
fi
play="$("$src/scripts/readme-command" play)"
test_command="$("$src/scripts/readme-command" test)"
package_command="$("$src/scripts/readme-command" package)"
install_command="$("$src/scripts/readme-command" install)"
echo "releases ${releases[*]} ($arch) from $mirror"
echo "the README's first command:  $play"
echo "the README's second command: $test_command"
echo "the README's package commands: $package_command; $install_command"

work="$(mktemp -d "${TMPDIR:-/tmp}/getorde-debian.XXXXXX")"
tmux_socket="$work/tmux.sock"
mounted=()
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  tmux -S "$tmux_socket" kill-server >/dev/null 2>&1 || true
  local m
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    m="${mounted[i]}"
    if mountpoint -q "$m"; then umount "$m" || umount -l "$m"; fi
  done
  # Nothing is removed while anything is still mounted below the folder.
  if ! grep -qF " $work/" /proc/mounts; then rm -rf --one-file-system "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

cache="${GETORDE_DEBOOTSTRAP_CACHE:-/var/cache/getorde}"
times=()
failed=()
step_start=0 step_name=""
step() {
  [ -n "$step_name" ] &&
    times+=("$(printf '%5d s  %-8s %s' $((SECONDS - step_start)) "$release" "$step_name")")
  step_name="$1" step_start=$SECONDS
  [ -n "$step_name" ] && echo "== $release: $step_name"
  return 0
}
fail() {
  echo "FAIL ($release): $1"
  failed+=("$release: $1")
}

# in_root SCRIPT: runs SCRIPT with bash in the fresh system, as a login would, without a
# terminal; the build's parallelism is passed on if the caller limits it.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=xterm-256color LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive \
    ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
    /bin/bash -c "$1" </dev/null
}

# The files of the system outside the sources, /tmp and the package tools' own records.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./root \
    -o -path ./var/log -o -path ./var/cache -o -path ./var/lib/apt -o -path ./var/lib/dpkg \) \
    -prune -o -print | sort)
}

# The game on a terminal: the README's first command in a tmux pane running in the fresh
# system; the screen must show the game within the time a first build on two cores takes.
play_game() {
  local log="$work/$release-play.txt" status_file="$root/tmp/play-status" limit=2400 t=0
  rm -f "$status_file"
  tmux -S "$tmux_socket" -f /dev/null new-session -d -s "play-$release" -x 80 -y 25 \
    "chroot '$root' /usr/bin/env -i HOME=/root TERM=screen LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
      /bin/bash -c 'cd /root/getorde && $play; echo \$? >/tmp/play-status';
      sleep 1000"
  tmux -S "$tmux_socket" set-option -t "play-$release" status off >/dev/null
  # Everything the pane is sent, the build's output among it, is kept for the warning check.
  : >"$work/$release-play-output.txt"
  tmux -S "$tmux_socket" pipe-pane -t "play-$release" "cat >>'$work/$release-play-output.txt'"
  # The pane shows what the command prints; the game is up once its menu bar and status line
  # are on the screen.
  while ((t < limit)) && [ ! -e "$status_file" ]; do
    if tmux -S "$tmux_socket" capture-pane -p -t "play-$release" >"$log" 2>/dev/null &&
      grep -q "Getallenordenaar" "$log" && grep -q "Alt+X Afsluiten" "$log"; then
      break
    fi
    sleep 2
    t=$((t + 2))
  done
  if [ -e "$status_file" ]; then
    tmux -S "$tmux_socket" capture-pane -p -S -40 -t "play-$release" | grep -v '^$' | tail -n 30
    fail "the README's first command ended (status $(cat "$status_file")) without the game"
    return
  elif ((t >= limit)); then
    tail -n 30 "$log"
    fail "the README's first command showed no game within $limit s"
    return
  fi
  echo "the game is on the screen:"
  sed -n '1p;25p' "$log"
  tmux -S "$tmux_socket" send-keys -t "play-$release" M-x
  for ((t = 0; t < 20; t++)); do
    [ -e "$status_file" ] && break
    sleep 1
  done
  if [ "$(cat "$status_file" 2>/dev/null)" = 0 ]; then
    echo "ok: Alt+X ended the game with status 0"
  else
    fail "Alt+X did not end the game with status 0 ($(cat "$status_file" 2>/dev/null || echo running))"
  fi
  tmux -S "$tmux_socket" kill-session -t "play-$release" >/dev/null 2>&1 || true
}

for release in "${releases[@]}"; do
  root="$work/$release"
  tarball="$cache/debootstrap-$release-$arch-minbase.tgz"
  step "debootstrap --variant=minbase $release"
  if [ ! -s "$tarball" ]; then
    mkdir -p "$cache"
    echo "debootstrap --make-tarball (once, kept in $cache)"
    debootstrap --variant=minbase --arch="$arch" --make-tarball="$tarball.part" \
      "$release" "$work/tarball" "$mirror" >"$work/debootstrap.log" 2>&1 ||
      { tail -n 30 "$work/debootstrap.log"; fail "debootstrap --make-tarball"; continue; }
    mv "$tarball.part" "$tarball"
    rm -rf "$work/tarball"
  fi
  debootstrap --variant=minbase --arch="$arch" --unpack-tarball="$tarball" \
    "$release" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log"; fail "debootstrap"; continue; }
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  mount --bind /dev "$root/dev" && mounted+=("$root/dev")
  mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")
  git clone -q "$src" "$root/root/getorde"
  git clone -q "$src" "$root/root/package/getorde"
  # shellcheck source=/dev/null
  echo "$(. "$root/etc/os-release" && echo "$PRETTY_NAME") ready"

  step "the README's first command (builds and starts the game)"
  play_game

  # The first command built everything: the build goes on past a warning, but CI makes every
  # warning an error, so a warning that only this release's compiler gives must be seen here.
  if grep -a -E ": warning: " "$work/$release-play-output.txt" >"$work/$release-warnings.txt"; then
    head -n 20 "$work/$release-warnings.txt"
    fail "the build warns with this release's compiler"
  else
    echo "ok: the build gave no warning"
  fi

  step "the README's second command (builds and runs every test)"
  status=0
  in_root "cd /root/getorde && $test_command" || status=$?
  ((status == 0)) || fail "the README's second command: status $status"

  step "every file compiled on its own with this release's g++ (scripts/check-includes)"
  in_root "cd /root/getorde && CHECK_CXX=g++ scripts/check-includes build" ||
    fail "scripts/check-includes with g++"

  step "the README's package command: $package_command"
  if ! in_root "cd /root/package/getorde && $package_command" >"$work/$release-package.log" 2>&1; then
    tail -n 40 "$work/$release-package.log"
    fail "the package does not build"
    step ""
    continue
  fi
  deb="$(cd "$root/root/package" && ls getorde_*.deb)"
  echo "built $deb"

  step "lintian, appstreamcli validate, desktop-file-validate"
  in_root "apt-get install -y -q --no-install-recommends lintian appstream desktop-file-utils" \
    >"$work/$release-tools.log" 2>&1 || { tail -n 20 "$work/$release-tools.log"; fail "tools"; }
  in_root "lintian --version"
  if in_root "cd /root/package && lintian --info --pedantic --fail-on error,warning getorde_*.changes" \
    >"$work/$release-lintian.log" 2>&1; then
    echo "ok: lintian: no errors or warnings"
  else
    fail "lintian found errors or warnings"
  fi
  grep -v "^running with root privileges" "$work/$release-lintian.log" || true
  in_root "mkdir -p /tmp/deb && dpkg-deb -x /root/package/$deb /tmp/deb"
  if in_root "appstreamcli validate --no-net /tmp/deb/usr/share/metainfo/*.metainfo.xml"; then
    echo "ok: appstreamcli validate"
  else
    fail "appstreamcli validate"
  fi
  if in_root "desktop-file-validate /tmp/deb/usr/share/applications/*.desktop"; then
    echo "ok: desktop-file-validate"
  else
    fail "desktop-file-validate"
  fi

  step "install, run, purge"
  snapshot >"$work/$release-before"
  if in_root "cd /root/package/getorde && $install_command" >"$work/$release-install.log" 2>&1; then
    version="$(in_root "/usr/games/getorde --version" | head -n 1)" || true
    if [ "$version" = "getorde $(sed -n 's/^project(getorde VERSION \([0-9.]*\).*/\1/p' \
      "$src/CMakeLists.txt")" ]; then
      echo "ok: getorde --version: $version"
    else
      fail "getorde --version gave '$version'"
    fi
    # As a user would: the solver's tables go to that user's cache, not the package's folders.
    answer="$(in_root "echo 1 2 3 4 5 6 0 7 8 | HOME=/tmp/user /usr/games/getorde --solve")" || true
    if [ "$answer" = "2 LL" ]; then echo "ok: getorde --solve: $answer"; else fail "--solve gave '$answer'"; fi
    if in_root "man -w getorde" | grep -q "/usr/share/man/man6/getorde.6"; then
      echo "ok: man -w getorde"
    else
      fail "man -w getorde"
    fi
    files="$(in_root "dpkg -L getorde")"
    in_root "apt-get purge -y -q getorde" >>"$work/$release-install.log" 2>&1 ||
      fail "apt-get purge getorde"
    if in_root "dpkg-query -W -f='\${db:Status-Status}' getorde 2>/dev/null" | grep -q installed; then
      fail "getorde is still installed after the purge"
    fi
    left="$(while IFS= read -r f; do
      [ -e "$root$f" ] && [ ! -d "$root$f" ] && echo "$f"
      [ -d "$root$f" ] && [[ "$f" == */getorde ]] && echo "$f"
    done <<<"$files"; diff <(cat "$work/$release-before") <(snapshot) | sed -n 's/^> //p')"
    if [ -z "$left" ]; then
      echo "ok: purged without a trace"
    else
      printf 'left behind: %s\n' "$left"
      fail "files left after the purge"
    fi
  else
    tail -n 20 "$work/$release-install.log"
    fail "apt-get install of the package"
  fi
  step ""
  for m in "$root/dev/pts" "$root/dev" "$root/proc"; do
    if mountpoint -q "$m"; then umount "$m" || umount -l "$m"; fi
  done
  rm -rf --one-file-system "$root"
done

echo "== times"
printf '%s\n' "${times[@]}"
if ((${#failed[@]})); then
  printf 'FAIL: %s\n' "${failed[@]}"
  exit 1
fi
echo "ok: ${releases[*]}: the README's commands, the package, lintian, install and purge"
