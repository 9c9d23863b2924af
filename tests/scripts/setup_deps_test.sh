#!/usr/bin/env bash
# scripts/setup-deps on a Debian system where packages are missing, with fake id, dpkg-query,
# apt-get and sudo first in PATH: as root it installs; a user with sudo that needs no password
# installs through sudo -n; a user without sudo, or whose sudo wants a password, gets the
# apt-get command to run as root (and is asked for no password); a failed apt-get gives it too.
# shellcheck disable=SC2016  # the fakes expand their variables when they run
set -u
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/setup-deps"
dir="$(mktemp -d "${TMPDIR:-/tmp}/getorde-setup-deps.XXXXXX")"
trap 'rm -rf "$dir"' EXIT
passed=0 failed=0
check() {
  if [ "$2" = "$3" ]; then passed=$((passed + 1)); else
    echo "FAIL: $1: got '$2', expected '$3'"
    failed=$((failed + 1))
  fi
}

# fakes CASE: a bin folder for one case. FAKE_UID is the user id, FAKE_SUDO what sudo does
# (none: no sudo at all; nopasswd; password: it would prompt), FAKE_APT whether apt-get works.
fakes() {
  local bin="$dir/$1"
  mkdir -p "$bin"
  printf '#!/bin/sh\n[ "$1" = -u ] && echo "$FAKE_UID" || /usr/bin/id "$@"\n' >"$bin/id"
  # Nothing is installed but g++.
  printf '#!/bin/sh\nfor a; do p=$a; done\n[ "$p" = g++ ] && printf installed\nexit 0\n' >"$bin/dpkg-query"
  printf '#!/bin/sh\necho "apt-get $*" >>"%s/log"\n[ "$FAKE_APT" = ok ]\n' "$dir" >"$bin/apt-get"
  if [ "$FAKE_SUDO" != none ]; then
    # The real sudo with a password prompts on the terminal; with -n it fails at once.
    cat >"$bin/sudo" <<EOS
#!/bin/sh
echo "sudo \$*" >>"$dir/log"
if [ "\$1" != -n ] || [ "$FAKE_SUDO" = password ]; then
  [ "\$1" = -n ] && { echo "sudo: a password is required" >&2; exit 1; }
  echo "PROMPTED" >>"$dir/log"; exit 1
fi
shift
exec "\$@"
EOS
  fi
  chmod +x "$bin"/*
  echo "$bin"
}

# Each case: name | uid | sudo | apt-get | exit status | what the log must show | hint shown
cases=(
  "root installs|0|none|ok|0|apt-get install|no"
  "user, sudo without a password|1000|nopasswd|ok|0|sudo -n env DEBIAN_FRONTEND=noninteractive apt-get install|no"
  "user without sudo|1000|none|ok|1|-|yes"
  "user whose sudo wants a password|1000|password|ok|1|sudo -n true|yes"
  "root, apt-get fails|0|none|fail|1|apt-get update|yes"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name uid sudo apt status logged hint <<<"$case"
  rm -f "$dir/log"
  bin="$(FAKE_SUDO=$sudo fakes "case$((passed + failed))")"
  got=0
  FAKE_UID=$uid FAKE_SUDO=$sudo FAKE_APT=$apt PATH="$bin:/usr/bin:/bin" sh "$script" \
    >"$dir/out" 2>"$dir/err" </dev/null || got=$?
  check "$name: exit status" "$got" "$status"
  log="$(cat "$dir/log" 2>/dev/null)"
  if [ "$logged" = - ]; then check "$name: nothing run" "$log" ""; else
    check "$name: ran '$logged'" "$(grep -c -F -- "$logged" <<<"$log")" 1; fi
  check "$name: no password prompt" "$(grep -c PROMPTED <<<"$log")" 0
  shown=no
  grep -q "^setup-deps: as root run: apt-get install cmake ninja-build" "$dir/err" && shown=yes
  check "$name: the root hint" "$shown" "$hint"
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
