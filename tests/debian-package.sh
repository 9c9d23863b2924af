#!/usr/bin/env bash
# The Debian package: built with dpkg-buildpackage in a copy of the tree (the work tree stays
# clean), checked by lintian (any error or warning fails), installed with apt, tried, and
# removed again with nothing left behind. Installing needs root or sudo; without either the
# package is built and checked only. Needs debhelper and lintian (scripts/setup-deps --ci).
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/getorde-deb.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail=0
ok() { echo "ok: $1"; }
bad() { echo "FAIL: $1"; fail=1; }

# The tracked and new files as they are now, without build folders or other ignored files.
mkdir "$work/getorde"
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf -) | tar -xf - -C "$work/getorde"

version="$(sed -n 's/^project(getorde VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")"
setting() { sed -n "s/^set($1 \"\\(.*\\)\")$/\\1/p" "$src/CMakeLists.txt"; }
contact="$(setting GETORDE_CONTACT)"
app_id="$(setting GETORDE_APP_ID)"
desktop="/usr/share/applications/$app_id.desktop" metainfo="/usr/share/metainfo/$app_id.metainfo.xml"
for f in debian/control debian/copyright; do
  if grep -qF "<$contact>" "$src/$f"; then ok "$f names $contact"; else bad "$f does not name $contact"; fi
done
changelog="$(cd "$work/getorde" && dpkg-parsechangelog -S Version)"
if [ "$changelog" = "$version" ]; then
  ok "debian/changelog is at the project's version $version"
else
  bad "debian/changelog says $changelog, CMakeLists.txt $version"
fi

echo "== dpkg-buildpackage -us -uc -b"
if ! (cd "$work/getorde" && dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  echo "FAIL: the package does not build"
  exit 1
fi
deb="$(ls "$work"/getorde_*.deb)"
ok "built $(basename "$deb")"

echo "== lintian (all tags shown; errors and warnings fail)"
status=0
lintian --info --pedantic --fail-on error,warning "$work"/getorde_*.changes >"$work/lintian.log" 2>&1 ||
  status=$?
grep -v "^running with root privileges" "$work/lintian.log" || true
if [ $status -eq 0 ]; then ok "lintian: no errors or warnings"; else bad "lintian: status $status"; fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo=(sudo -n)
else
  echo "SKIPPED: installing the package needs root or sudo"
  exit $fail
fi
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q)

# The metadata as the package holds it, checked by this release's validators.
mkdir "$work/contents"
dpkg-deb -x "$deb" "$work/contents"
if appstreamcli validate --no-net "$work/contents$metainfo"; then ok "appstreamcli validate"; else bad "appstreamcli validate"; fi
if desktop-file-validate "$work/contents$desktop"; then ok "desktop-file-validate"; else bad "desktop-file-validate"; fi

echo "== apt-get install $(basename "$deb")"
"${apt[@]}" install "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
files="$(dpkg -L getorde)"

game=/usr/games/getorde
if [ "$("$game" --version | head -n 1)" = "getorde $version" ]; then
  ok "$game --version"
else
  bad "$game --version gave '$("$game" --version | head -n 1)'"
fi
if "$game" --help | grep -q -- "--solve"; then
  if solution="$(echo "1 2 3 4 5 6 7 0 8" | "$game" --solve)" && [ -n "$solution" ]; then
    ok "$game --solve on a 3x3 board: $(echo "$solution" | head -n 1)"
  else
    bad "$game --solve failed on '1 2 3 4 5 6 7 0 8'"
  fi
else
  echo "skipped: no --solve in this version"
fi
page="$(man -w getorde 2>/dev/null || true)"
if [ "$page" = /usr/share/man/man6/getorde.6.gz ]; then ok "man -w getorde: $page"; else bad "man -w getorde gave '$page'"; fi
# The manual page and the About box name the paths the package installs.
docs=/usr/share/doc/getorde
for named in "$game" "$docs/README.md"; do
  if zcat "$page" | grep -qF "$named" && [ -e "$named" ]; then
    ok "the manual page names $named, which is installed"
  else
    bad "the manual page does not name $named, or it is not installed"
  fi
done
for f in README.md NEWS; do
  if [ -f "$docs/$f" ]; then ok "$docs/$f installed"; else bad "$docs/$f missing"; fi
done
# The About box and the metadata give the contact that debian/control names.
if grep -aqF "$contact" "$game" && grep -qF "<update_contact>$contact<" "$metainfo"; then
  ok "the About box and the metadata name $contact"
else
  bad "the About box or the metadata do not name $contact"
fi
for f in "$desktop" "$metainfo"; do
  if [ -f "$f" ]; then ok "$f installed"; else bad "$f missing"; fi
done
grep -qx "Terminal=true" "$desktop" || bad "the desktop entry does not open a terminal"

echo "== apt-get remove --purge getorde"
"${apt[@]}" remove --purge getorde >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
if dpkg-query -W -f='${db:Status-Status}' getorde 2>/dev/null | grep -q installed; then
  bad "getorde is still installed"
fi
left=0
while IFS= read -r f; do
  # Shared folders such as /usr/share stay; the package's own files and folders go.
  if [ -f "$f" ] || { [ -d "$f" ] && [[ "$f" == */getorde ]]; }; then echo "left behind: $f"; left=1; fi
done <<<"$files"
if [ $left -eq 0 ]; then ok "removed without a trace"; else bad "files left after removal"; fi

exit $fail
